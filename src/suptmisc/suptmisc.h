/*
 * suptmisc.h - support utilities, grouped by family.
 */
#ifndef ZKVQAT_SUPTMISC_H
#define ZKVQAT_SUPTMISC_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup suptmisc Support utilities: the registry, products and paths, keys, file locks, the PCI
 * table
 *
 * `#include <zkvqat/suptmisc.h>`: the registry file /etc/qmreg.cfg and the
 * suite's products, the install-path cache and the paths made from it, the
 * 32-digit keys of names, the library's version, file locks, reference
 * ticks, a record that notices a file's changes, separated-value lists and
 * the PCI device table reader.
 *
 * Results handed out (values, names, paths, lists) come from malloc and are
 * released by the caller with free.  Nothing keeps state between calls
 * except the install-path cache, guarded by its own mutex, and the records
 * and handles the caller holds.
 * @{
 */

/**
 * @brief The 32-digit key of a name: the upper-case hexadecimal digits of
 * the MD5 digest of its bytes together with the terminating zero byte.
 *
 * The bytes are taken as they stand (no folding of case, encoding or
 * separators), so the key of the empty string is the digest of the one
 * byte 0.  Named cross-process objects are named after such keys.
 * @param[in] str the name.
 * @param[out] key 33 bytes or more: the digits and a terminator.
 * @param[in,out] size the capacity of key on entry; 33 on return (also with
 *   #SM_STATUS_BUFFER_TOO_SMALL).
 * @retval SM_STATUS_SUCCESS the key is in key.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the capacity is below 33; key is
 *   untouched.
 * @retval SM_STATUS_INVALID_PARAMETER a null argument.
 */
ZKVQAT_API int32_t SUPTMiscGetUTF8MD5KeyFromStr(const char* str, char* key, uint32_t* size);

/**
 * @name The registry file, products and path trimming
 * @{
 */

/**
 * @brief The value of a key in a file of key=value lines, such as the
 * registry /etc/qmreg.cfg.
 *
 * The value is the text after the first equals sign of the first line whose
 * text before it (leading blanks skipped) is exactly the key, without the
 * blanks around it and the line feed.  Lines whose first character other
 * than a blank is a semicolon or a number sign are comments; lines are read
 * in pieces of at most 8450 characters.
 * @param[in] pFileName the file.
 * @param[in] pKey the key.
 * @param[in] pDefault the value for a missing key, a null key or file name,
 *   or a file that cannot be opened; may be null.
 * @return a copy of the value (or of the default) from malloc, released
 *   with free; null when the default applies and is null, or when memory
 *   runs out (also for opening the file: the default does not apply then).
 */
ZKVQAT_API char* SUPTMiscIPCGetConfigUTF8Value(const char* pFileName, const char* pKey,
                                               const char* pDefault);

/** @brief One row of the product table (#pGKnownProductIDS). */
typedef struct SUPTMiscKnownProductID {
  const char* pName; /**< The product's name, as the registry's keys spell it. */
  int32_t productID; /**< The product's ID. */
} SUPTMiscKnownProductID;

/** The number of rows of #pGKnownProductIDS. */
#define SUPTMISC_KNOWN_PRODUCT_COUNT 6

/** @brief The suite's products, in this order: nyro -1 (the suite as a
 *  whole), kesh 33, Velocore 34, mivo 44, plovik 45 (this library),
 *  Halvorsk 35.  Constant. */
ZKVQAT_API extern const SUPTMiscKnownProductID pGKnownProductIDS[SUPTMISC_KNOWN_PRODUCT_COUNT];

/**
 * @brief The ID of a product named in any case (ASCII).
 * @param[in] pProductSID the name.
 * @return the ID; 0 for a null or unknown name.
 */
ZKVQAT_API int32_t SUPTMiscProductSIDToID(const char* pProductSID);

/**
 * @brief The name of a product, spelled as in the table.
 * @param[in] productID the ID.
 * @return a copy from malloc, released with free; null for an unknown ID or
 *   when memory runs out.
 */
ZKVQAT_API char* SUPTMiscProductIDToSID(int32_t productID);

/**
 * @brief Removes one trailing slash from a path, in place.
 * @param[in,out] pPath the path; a null or empty path, or one that does not
 *   end in a slash, stays as it is.
 * @param[out] pSize when not null and a slash was removed: the new length +
 *   1.
 */
ZKVQAT_API void SUPTMiscRemoveTrailingPathSeparator(char* pPath, uint32_t* pSize);

/**
 * @brief Cuts a path at its last slash, in place, unless that is its first
 * character (or there is none).
 *
 * A path ending in a slash loses only the empty component after it.
 * @param[in,out] pPath the path; may be null.
 * @param[out] pSize when the path was cut: the new length + 1; may be null.
 */
ZKVQAT_API void SUPTMiscRemoveSubDir(char* pPath, uint32_t* pSize);

/** @} */

/**
 * @name The install-path cache and per-product path names
 *
 * The cache holds, for each product, the directories that the environment
 * variable nameinstallpath (lower case tried first, then upper case) or
 * the registry gives.  A lookup that misses rescans it once, under the
 * cache's mutex (without one before InstallPathCacheAttach()).  The host
 * attaches the cache after OSSyncInfoAttach() and detaches it before.
 * @{
 */

/**
 * @brief The directories of one product as the cache holds them.
 *
 * A var-data, log or config-tool path the registry does not give is a copy
 * of the install path.
 */
typedef struct InstallPathEntry {
  char* pInstallPath;          /**< The install path (malloc'ed, owned by the cache), or null. */
  char* pVarDataPath;          /**< The var-data path, or null. */
  char* pLogPath;              /**< The log path, or null. */
  char* pConfigToolPath;       /**< The config-tool path, or null. */
  uint32_t installPathSize;    /**< The install path's length + 1; 0 when absent. */
  uint32_t varDataPathSize;    /**< The var-data path's length + 1; 0 when absent. */
  uint32_t logPathSize;        /**< The log path's length + 1; 0 when absent. */
  uint32_t configToolPathSize; /**< The config-tool path's length + 1; 0 when absent. */
  int32_t productID;           /**< The product's ID. */
} InstallPathEntry;

struct OSSyncInfo;
/** @brief The cache: one entry per row of #pGKnownProductIDS, in its order;
 *  null while no cache exists. */
ZKVQAT_API extern InstallPathEntry* pGInstallPathList;
/** @brief The number of entries of #pGInstallPathList. */
ZKVQAT_API extern uint32_t gInstallPathListCount;
/** @brief The unnamed mutex that guards lookups and rescans; null before
 *  InstallPathCacheAttach() and after InstallPathCacheDetach(). */
ZKVQAT_API extern struct OSSyncInfo* pGInstallPathListLock;

/* The path types of the lookups. */
#define SUPTMISC_PATH_TYPE_INSTALL 2u      /**< The install directory. */
#define SUPTMISC_PATH_TYPE_VARDATA 4u      /**< The variable-data directory. */
#define SUPTMISC_PATH_TYPE_LOG 8u          /**< The log directory. */
#define SUPTMISC_PATH_TYPE_CONFIGTOOL 16u  /**< The config-tool directory. */
#define SUPTMISC_PATH_TYPE_INSTALL_LOG 32u /**< The install path followed by /log. */
#define SUPTMISC_PATH_TYPE_INSTALL_INI 64u /**< The install path followed by /ini. */

/**
 * @brief Creates the cache's mutex and builds the cache.  Called by the host
 * once per InstallPathCacheDetach().
 * @return 1, or 0 when either fails.
 */
ZKVQAT_API int32_t InstallPathCacheAttach(void);

/** @brief Forgets the mutex, releases the cache and destroys the mutex.  Not
 *  while lookups run. */
ZKVQAT_API void InstallPathCacheDetach(void);

/**
 * @brief Builds the cache, when none exists.
 * @return 1; 0 when a cache exists already or memory runs out.
 */
ZKVQAT_API int32_t InstallPathCacheCreate(void);

/**
 * @brief Copies a cached directory of a product.
 *
 * The paths composed for #SUPTMISC_PATH_TYPE_INSTALL_LOG and
 * #SUPTMISC_PATH_TYPE_INSTALL_INI are handed out whole, however long.
 * @param[in] productID the product.
 * @param[in] pathType one of the SUPTMISC_PATH_TYPE_ values.
 * @param[out] pPath the buffer, or null to ask for the size; made empty
 *   first when the capacity is at least 1.
 * @param[in,out] pSize the capacity on entry; the path's length + 1 on
 *   return.
 * @retval SM_STATUS_SUCCESS copied.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the path does not fit; *pSize holds
 *   the size needed.
 * @retval SM_STATUS_NOT_FOUND no cache, no entry for the product, or no
 *   such path (size 0).
 * @retval SM_STATUS_BAD_OBJECT the path does not exist on disk (size 0).
 * @retval SM_STATUS_INVALID_PARAMETER another path type (size unchanged),
 *   or a null pSize (nothing written).
 * @retval SM_STATUS_NO_MEMORY a long composed path cannot be built (size
 *   0).
 */
ZKVQAT_API int32_t MiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType, char* pPath,
                                                 uint32_t* pSize);

/**
 * @brief MiscGetPathByProductIDandType(), with one rescan: after
 * #SM_STATUS_NOT_FOUND the cache is built again and the lookup repeated
 * with the caller's capacity, so a product installed since is found.
 * @param[in] productID the product.
 * @param[in] pathType one of the SUPTMISC_PATH_TYPE_ values.
 * @param[out] pPath the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity on entry; the path's length + 1 on
 *   return.
 * @return as MiscGetPathByProductIDandType().
 */
ZKVQAT_API int32_t SUPTMiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType,
                                                     char* pPath, uint32_t* pSize);

/**
 * @brief Copies a text with its first @@qminstallpath@@ (in any case)
 * replaced by the suite's install path (product -1, path type 2).
 * @param[in] pSource the text.
 * @param[out] pDest the buffer.
 * @param[in,out] pSize the capacity on entry; the result's length + 1 on
 *   return.
 * @retval SM_STATUS_SUCCESS copied.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the result does not fit; *pSize holds
 *   the size needed.
 * @retval SM_STATUS_INVALID_PARAMETER a null source (size 0), a null pDest
 *   with room enough (size 0), or a null pSize (nothing written).
 * @retval SM_STATUS_UNSUCCESSFUL a source of 255 characters or more.
 * @return otherwise the status of the lookup when the suite's directory
 *   cannot be found.
 */
ZKVQAT_API int32_t SUPTMiscExpandQmInstallPathString(const char* pSource, char* pDest,
                                                     uint32_t* pSize);

/**
 * @brief The first existing file among the localized candidates.
 *
 * The candidates, where the locale ll_CC is pLocaleName or the process's
 * locale (GetOSLocaleName()): base/dir1/ll_CC/dir2/file, then
 * base/dir1/ll/dir2/file (only for a locale with an underscore), then
 * base/dir1/dir2/file.  A candidate longer than 255 characters is passed
 * over.
 * @param[in] pBaseDir the base directory; null means the current one.
 * @param[in] pDir1 the first directory.
 * @param[in] pLocaleName the locale name, or null for the process's.
 * @param[in] pDir2 the second directory.
 * @param[in] pFileName the file's name.
 * @return a 256-byte block from malloc holding the path, released with
 *   free; null when none exists, for a null pDir1, pDir2 or pFileName, a
 *   locale name of 9 characters or more, or no memory.
 */
ZKVQAT_API char* GetLocalizedPathFileName(const char* pBaseDir, const char* pDir1,
                                          const char* pLocaleName, const char* pDir2,
                                          const char* pFileName);

/**
 * @brief A path under a product's install directory:
 * install/subdir/file, or install/file without a subdirectory.
 * @param[in] productID the product.
 * @param[in] pSubDir the subdirectory; may be null.
 * @param[in] pFileName the file's name.
 * @return the path from malloc, released with free; null for a null file
 *   name, a product without an install path, or no memory.
 */
ZKVQAT_API char* MakePathFileNameByPID(int32_t productID, const char* pSubDir,
                                       const char* pFileName);

/** @} */

/**
 * @name The library's version
 *
 * Major 5 (the one in the shared object's name), minor 3, revision 0.
 * @{
 */
/** @brief The major version. @return 5. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
/** @brief The minor version. @return 3. */
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
/** @brief The revision. @return 0. */
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);
/** @} */

/**
 * @name File locks
 *
 * A file lock is a named mutex named after the protected file's path.  It
 * binds only code that locks the same path text (so /a/b and /a//b are two
 * locks) and excludes other processes and other threads of this process.
 * All creates of one path text in a process share one handle, counted:
 * each create is paired with a destroy, and the last destroy closes the
 * lock.  Locking twice from one thread without unlocking is not supported.
 * Null handles are ignored.
 * @{
 */

/**
 * @brief Creates (or shares) the lock of a file.
 * @param[in] pPathFileName the path of the file to protect.
 * @return the handle, released with SUPTMiscFileLockDestroy(); null for a
 *   null path or when the mutex cannot be made.
 */
ZKVQAT_API struct OSSyncInfo* SUPTMiscFileLockCreate(const char* pPathFileName);

/**
 * @brief Takes a file lock.
 * @param[in] pFileLock the handle.
 * @param[in] waitFlag 1: wait without limit; any other value: try once.
 * @return 1 when the caller now holds the lock, else 0 (also for a null
 *   handle).
 */
ZKVQAT_API uint16_t SUPTMiscFileLock(struct OSSyncInfo* pFileLock, uint16_t waitFlag);

/**
 * @brief Releases a file lock taken with SUPTMiscFileLock().
 * @param[in] pFileLock the handle.
 */
ZKVQAT_API void SUPTMiscFileUnLock(struct OSSyncInfo* pFileLock);

/**
 * @brief Destroys a handle of SUPTMiscFileLockCreate(); the last one of a
 * path closes the lock.  The handle is invalid afterwards.
 * @param[in] pFileLock the handle.
 */
ZKVQAT_API void SUPTMiscFileLockDestroy(struct OSSyncInfo* pFileLock);

/** @} */

/**
 * @name Reference ticks
 *
 * Milliseconds as OSRefTicksGet() returns them; the value with all 64 bits
 * set is invalid (as a timeout: no timeout).
 * @{
 */

#define SUPTMISC_REFTICKS_INVALID UINT64_MAX /**< The invalid reference tick count. */

/**
 * @brief Whether a tick count is valid.
 * @param[in] ticks the count.
 * @return 0 for #SUPTMISC_REFTICKS_INVALID, 1 for any other.
 */
ZKVQAT_API uint16_t SUPTMiscRefTicksIsValid(uint64_t ticks);

/**
 * @brief The ticks from start to end.
 * @param[in] startTicks the start.
 * @param[in] endTicks the end.
 * @return end - start when that is above zero as a signed 64-bit value,
 *   else 0.
 */
ZKVQAT_API uint64_t SUPTMiscRefTicksDiff(uint64_t startTicks, uint64_t endTicks);

/**
 * @brief Measures the ticks from start to end against a timeout.
 *
 * With a valid timeout both flags are 1 when the elapsed ticks exceed it
 * (compared as signed 64-bit values); with #SUPTMISC_REFTICKS_INVALID (no
 * timeout) the time-passed flag is 1 when any time passed and the expired
 * flag 0.
 * @param[in] startTicks the start.
 * @param[in] endTicks the end.
 * @param[in] timeoutTicks the timeout, or #SUPTMISC_REFTICKS_INVALID.
 * @param[out] pElapsedTicks the ticks elapsed (SUPTMiscRefTicksDiff()); may
 *   be null.
 * @param[out] pTimePassed the time-passed flag; may be null.
 * @param[out] pExpired the expired flag; may be null.
 * @return 1; 0 without touching the outputs when the start or the end is
 *   invalid.
 */
ZKVQAT_API int16_t SUPTMiscRefTicksDiffCheckTimer(uint64_t startTicks, uint64_t endTicks,
                                                  uint64_t timeoutTicks, uint64_t* pElapsedTicks,
                                                  uint16_t* pTimePassed, uint16_t* pExpired);

/** @} */

/**
 * @name File modification records
 * @{
 */

/**
 * @brief A record that notices when a file was modified.
 *
 * Made by FilePropAlloc(), released by FilePropFree(); one record must not
 * be used by two threads at once.
 */
typedef struct FileProp {
  char* pPathFileName; /**< An owned copy of the file's path. */
  int64_t modTime;     /**< The modification time as last seen, in seconds since 1970-01-01 UTC. */
} FileProp;

/**
 * @brief Makes the record of an existing file (symbolic links followed).
 * @param[in] pPathFileName the file's path.
 * @return the record, released with FilePropFree(); null for a null path, a
 *   file that cannot be examined, or no memory.
 */
ZKVQAT_API FileProp* FilePropAlloc(const char* pPathFileName);

/**
 * @brief Whether the file was modified since last seen; records the new
 * time when it was.
 * @param[in,out] pFileProp the record.
 * @return 1 when the modification time differs from the one last seen,
 *   else 0 (also for a null record or a file that cannot be examined).
 */
ZKVQAT_API uint16_t FilePropIsModified(FileProp* pFileProp);

/**
 * @brief Frees the record and its path.
 * @param[in] pFileProp the record; null is ignored.
 */
ZKVQAT_API void FilePropFree(FileProp* pFileProp);

/** @} */

/**
 * @name Separated-value lists
 *
 * An NSV list is a run of non-empty zero-terminated strings closed by one
 * more zero byte; an XSV list is one string whose items are separated by
 * the byte X.  On a null result *pCount and *pSize are 0.
 * @{
 */

/**
 * @brief Joins the strings of an NSV list with a separator.
 *
 * The result ends with its terminator and one more zero byte.
 * @param[in] pNSVList the list.
 * @param[in] ySeparator the separator Y.
 * @param[out] pCount when not null: the number of separators (strings - 1).
 * @param[out] pSize when not null: the joined text's length + 1.
 * @return the text from malloc, released with free; null for a null or
 *   empty list or no memory.
 */
ZKVQAT_API char* UTF8ConvertNSVToYSV(const char* pNSVList, char ySeparator, uint32_t* pCount,
                                     uint32_t* pSize);

/**
 * @brief Splits an XSV list at X and writes its items each followed by Y.
 *
 * Every item is trimmed of spaces, tabs, carriage returns and line feeds;
 * empty items are dropped; a zero byte ends the result (so Y = 0 makes an
 * NSV list).
 * @param[in] pXSVList the list.
 * @param[in] xSeparator the separator X; 0 reads the list as NSV
 *   (UTF8ConvertNSVToYSV()).
 * @param[in] ySeparator the separator Y.
 * @param[out] pCount when not null: the number of items written.
 * @param[out] pSize when not null: the bytes written, the final zero
 *   included.
 * @return the text from malloc, released with free; null for a null list or
 *   no memory.
 */
ZKVQAT_API char* UTF8ConvertXSVToYSV(const char* pXSVList, char xSeparator, char ySeparator,
                                     uint32_t* pCount, uint32_t* pSize);

/** @} */

/**
 * @name The PCI device table
 *
 * A PCI device table holds lines of three tab-separated fields (the type, a
 * hexadecimal ID, a name); a semicolon starts a comment.  The types, in any
 * case: V a vendor, D a device of the vendor above, O a subsystem vendor of
 * the device above, S a subsystem device of the subsystem vendor above.
 * tools/pciids-to-table of the source tree makes one from a pci.ids file.
 * @{
 */

/**
 * The longest line the reader takes at once; a longer line is read in
 * pieces of this many characters, each taken as a line.  A name buffer of
 * SUPTMISC_PCI_LINE_MAX + 1 bytes holds every name it can deliver.
 */
#define SUPTMISC_PCI_LINE_MAX 8449

/**
 * @brief Looks a PCI device up in a table file.
 *
 * Delivers the vendor's name and the most specific name of the device (the
 * device's, replaced by a matching subsystem vendor's, replaced by a
 * matching subsystem device's).  Subsystem IDs of FFFF ask for no
 * subsystem.
 * @param[in] vendorID the vendor.
 * @param[in] deviceID the device.
 * @param[in] subVendorID the subsystem vendor.
 * @param[in] subDeviceID the subsystem device.
 * @param[in] pPath the table file.
 * @param[out] pVendorName the vendor's name, zero-terminated; the buffer
 *   carries no capacity and must hold SUPTMISC_PCI_LINE_MAX + 1 bytes.
 * @param[out] pVendorNameLen the name's length without the terminator; 0
 *   when not found.
 * @param[out] pDeviceName the device's name, as pVendorName.
 * @param[out] pDeviceNameLen its length; 0 when not found.
 * @retval SM_STATUS_SUCCESS vendor and device were found.
 * @retval SM_STATUS_FILE_CREATE_FAILED the file cannot be opened, or the
 *   vendor or the device is not in it (the vendor's name stays valid when it
 *   was found).
 * @retval SM_STATUS_INVALID_PARAMETER a null pointer or an empty path.
 * @retval SM_STATUS_NO_MEMORY no memory for reading.
 */
ZKVQAT_API uint32_t SuptMISCReadPCIDevFile(uint16_t vendorID, uint16_t deviceID,
                                           uint16_t subVendorID, uint16_t subDeviceID,
                                           const char* pPath, char* pVendorName,
                                           uint32_t* pVendorNameLen, char* pDeviceName,
                                           uint32_t* pDeviceNameLen);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
