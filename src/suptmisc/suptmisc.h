/*
 * suptmisc.h - support utilities, grouped by family.
 */
#ifndef ZKVQAT_SUPTMISC_H
#define ZKVQAT_SUPTMISC_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * Turns a zero-terminated string into the 32 upper-case hexadecimal digits of
 * the MD5 digest of its bytes together with the terminating zero byte.  *size
 * is the capacity of key on entry and 33 on success.  Returns
 * SM_STATUS_INVALID_PARAMETER for a null argument, SM_STATUS_BUFFER_TOO_SMALL
 * with *size set to 33 (key untouched) for a capacity below 33.
 */
ZKVQAT_API int32_t SUPTMiscGetUTF8MD5KeyFromStr(const char* str, char* key, uint32_t* size);

/* ---- Registry configuration file, products, path trimming --------------- */

/*
 * Reads a file of key=value lines (such as the registry "/etc/qmreg.cfg") and
 * returns a malloc'ed copy of the value of pKey: the text after the first "="
 * of the first line whose text before that "=" (leading blanks skipped) is
 * exactly pKey, without the blanks around it and the line feed.  Lines whose
 * first non-blank is ";" or "#" are comments; lines are read in pieces of at
 * most 8450 characters.  A missing key, a null key, a null file name or a
 * file that cannot be opened give a malloc'ed copy of pDefault, or null when
 * pDefault is null.  Null when memory runs out.  The caller frees the result.
 */
ZKVQAT_API char* SUPTMiscIPCGetConfigUTF8Value(const char* pFileName, const char* pKey,
                                               const char* pDefault);

/* One row of the product table: the product's name and its ID. */
typedef struct SUPTMiscKnownProductID {
  const char* pName;
  int32_t productID;
} SUPTMiscKnownProductID;

#define SUPTMISC_KNOWN_PRODUCT_COUNT 6

/*
 * The suite's products, in this order: "nyro" -1 (the suite as a whole),
 * "kesh" 33, "Velocore" 34, "mivo" 44, "plovik" 45 (this library),
 * "Halvorsk" 35.  Constant.
 */
ZKVQAT_API extern const SUPTMiscKnownProductID pGKnownProductIDS[SUPTMISC_KNOWN_PRODUCT_COUNT];

/* The ID of the product named pProductSID (ASCII case ignored); 0 for a null
 * or unknown name. */
ZKVQAT_API int32_t SUPTMiscProductSIDToID(const char* pProductSID);
/* A malloc'ed copy of the name of product productID, spelled as in the table;
 * null for an unknown ID or when memory runs out.  The caller frees it. */
ZKVQAT_API char* SUPTMiscProductIDToSID(int32_t productID);

/* Removes one trailing "/" from pPath in place and, when pSize is not null,
 * sets *pSize to the new length + 1.  A null or empty path, or one that does
 * not end in "/", stays as it is, and so does *pSize. */
ZKVQAT_API void SUPTMiscRemoveTrailingPathSeparator(char* pPath, uint32_t* pSize);
/* Cuts pPath in place at its last "/" unless that is its first character (or
 * there is none) and sets *pSize to the new length + 1.  A path ending in "/"
 * loses only the empty component after it.  Nothing changes otherwise, *pSize
 * included; a null pPath or pSize is allowed. */
ZKVQAT_API void SUPTMiscRemoveSubDir(char* pPath, uint32_t* pSize);

/* ---- Install-path cache and per-product path names ---------------------- */

/*
 * The directories of one product as the cache holds them: owned (malloc'ed)
 * copies, null when absent, each with its length + 1 (0 when absent).  A
 * var-data, log or config-tool path the registry does not give is a copy of
 * the install path.
 */
typedef struct InstallPathEntry {
  char* pInstallPath;
  char* pVarDataPath;
  char* pLogPath;
  char* pConfigToolPath;
  uint32_t installPathSize;
  uint32_t varDataPathSize;
  uint32_t logPathSize;
  uint32_t configToolPathSize;
  int32_t productID;
} InstallPathEntry;

/*
 * The cache: one entry per row of pGKnownProductIDS, in its order (null while
 * no cache exists), the number of entries built, and the unnamed mutex that
 * guards lookups and rescans (null before InstallPathCacheAttach).
 */
struct OSSyncInfo;
ZKVQAT_API extern InstallPathEntry* pGInstallPathList;
ZKVQAT_API extern uint32_t gInstallPathListCount;
ZKVQAT_API extern struct OSSyncInfo* pGInstallPathListLock;

/* Lookup path types beyond those of OSInitProductInstallPath: the install
 * path followed by "/log", and by "/ini". */
#define SUPTMISC_PATH_TYPE_INSTALL 2u
#define SUPTMISC_PATH_TYPE_VARDATA 4u
#define SUPTMISC_PATH_TYPE_LOG 8u
#define SUPTMISC_PATH_TYPE_CONFIGTOOL 16u
#define SUPTMISC_PATH_TYPE_INSTALL_LOG 32u
#define SUPTMISC_PATH_TYPE_INSTALL_INI 64u

/* Creates the cache mutex and builds the cache: 1, or 0 when either fails. */
ZKVQAT_API int32_t InstallPathCacheAttach(void);
/* Forgets the mutex, releases the cache and destroys the mutex.  Not while
 * lookups run. */
ZKVQAT_API void InstallPathCacheDetach(void);
/*
 * Builds the cache: for each product the install path from the environment
 * variable "<name>installpath" (lower case tried first, then upper case) or
 * the registry, and the other directories from the registry.  1; 0 when a
 * cache exists or memory runs out.  A lookup that misses rebuilds the cache
 * (under the mutex, or without one before InstallPathCacheAttach).
 */
ZKVQAT_API int32_t InstallPathCacheCreate(void);

/*
 * Copies the cached directory of productID for pathType (2, 4, 8, 16, 32 or
 * 64) into pPath (may be null to ask for the size).  *pSize is the capacity
 * on entry and the path's length + 1 on return.  pPath is made empty first
 * when the capacity is at least 1.  The paths composed for 32 and 64 are
 * handed out whole, however long.
 * SM_STATUS_NOT_FOUND (size 0) without a cache, an entry or the path;
 * SM_STATUS_BAD_OBJECT (size 0) when the path does not exist on disk;
 * SM_STATUS_BUFFER_TOO_SMALL with the size needed;
 * SM_STATUS_INVALID_PARAMETER for another path type (size unchanged) and,
 * with nothing written, for a null pSize; SM_STATUS_NO_MEMORY (size 0) when
 * a long composed path cannot be built.
 */
ZKVQAT_API int32_t MiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType, char* pPath,
                                                 uint32_t* pSize);
/* MiscGetPathByProductIDandType; after SM_STATUS_NOT_FOUND the cache is
 * rescanned once and the lookup repeated with the caller's capacity. */
ZKVQAT_API int32_t SUPTMiscGetPathByProductIDandType(uint32_t productID, uint32_t pathType,
                                                     char* pPath, uint32_t* pSize);
/*
 * Copies pSource into pDest with its first "@qminstallpath@" (any case)
 * replaced by the suite's install path (product -1, path type 2).  *pSize is
 * the capacity on entry and the result's length + 1 on return.
 * SM_STATUS_INVALID_PARAMETER for a null source (size 0), a null pDest with
 * room enough (size 0) or, with nothing written, a null pSize; -1 for a
 * source of 255 characters or more;
 * SM_STATUS_BUFFER_TOO_SMALL with the size needed; the lookup's status when
 * the suite's directory cannot be found.
 */
ZKVQAT_API int32_t SUPTMiscExpandQmInstallPathString(const char* pSource, char* pDest,
                                                     uint32_t* pSize);
/*
 * The first existing file of "<base>/<dir1>/<ll/CC>/<dir2>/<file>",
 * "<base>/<dir1>/<ll>/<dir2>/<file>" (only for a locale with "_") and
 * "<base>/<dir1>/<dir2>/<file>", where the locale "ll_CC" is pLocaleName or
 * the process's locale (GetOSLocaleName); pBaseDir null means ".".  A
 * candidate longer than 255 characters is passed over.  A malloc'ed 256-byte
 * block the caller frees, or null (none exists, a null pDir1, pDir2 or
 * pFileName, a locale name of 9 characters or more, no memory).
 */
ZKVQAT_API char* GetLocalizedPathFileName(const char* pBaseDir, const char* pDir1,
                                          const char* pLocaleName, const char* pDir2,
                                          const char* pFileName);
/* A malloc'ed "<install path of productID>[/<pSubDir>]/<pFileName>" the
 * caller frees; null for a null file name, a product without an install path
 * or when memory runs out. */
ZKVQAT_API char* MakePathFileNameByPID(int32_t productID, const char* pSubDir,
                                       const char* pFileName);

/* ---- Versions, file locks, reference ticks, file properties, lists ------- */

/* The library's version: major 5 (the one in the shared object's name), minor
 * 3, revision 0. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);

/*
 * File locks: named mutexes (lxsupt.h) named after the protected file's path.
 * They bind only code that locks the same path text (so "/a/b" and "/a//b"
 * are two locks) and exclude other processes and other threads of this
 * process.  All creates of one path text in a process share one handle,
 * counted: each create is paired with a destroy, and the last destroy
 * closes the lock.  Locking twice from one thread without unlocking is not
 * supported.
 *
 * SUPTMiscFileLockCreate returns the handle, or null for a null path or when
 * the mutex cannot be made.  SUPTMiscFileLock returns 1 when the caller now
 * holds the lock, else 0; wait flag 1 waits without limit, any other value
 * tries once.  Null handles are ignored (SUPTMiscFileLock returns 0).
 */
struct OSSyncInfo;
ZKVQAT_API struct OSSyncInfo* SUPTMiscFileLockCreate(const char* pPathFileName);
ZKVQAT_API uint16_t SUPTMiscFileLock(struct OSSyncInfo* pFileLock, uint16_t waitFlag);
ZKVQAT_API void SUPTMiscFileUnLock(struct OSSyncInfo* pFileLock);
ZKVQAT_API void SUPTMiscFileLockDestroy(struct OSSyncInfo* pFileLock);

/*
 * Reference ticks: milliseconds as OSRefTicksGet returns them; the value with
 * all 64 bits set is invalid (as a timeout: no timeout).
 */
#define SUPTMISC_REFTICKS_INVALID UINT64_MAX

/* 0 for the invalid value, 1 for any other. */
ZKVQAT_API uint16_t SUPTMiscRefTicksIsValid(uint64_t ticks);
/* end - start when that is above zero as a signed 64-bit value, else 0. */
ZKVQAT_API uint64_t SUPTMiscRefTicksDiff(uint64_t startTicks, uint64_t endTicks);
/*
 * Measures end - start (as SUPTMiscRefTicksDiff) against a timeout.  With a
 * valid timeout both flags are 1 when the elapsed ticks exceed it (compared as
 * signed 64-bit values); with the invalid one (no timeout) timePassed is 1
 * when any time passed and expired is 0.  Each output may be null.  Returns
 * 1, or 0 without touching the outputs when start or end is invalid.
 */
ZKVQAT_API int16_t SUPTMiscRefTicksDiffCheckTimer(uint64_t startTicks, uint64_t endTicks,
                                                  uint64_t timeoutTicks, uint64_t* pElapsedTicks,
                                                  uint16_t* pTimePassed, uint16_t* pExpired);

/*
 * A record that notices when a file was modified: a copy of its path and its
 * modification time (seconds since 1970-01-01 UTC) as last seen.  One record
 * must not be used by two threads at once.
 */
typedef struct FileProp {
  char* pPathFileName; /* owned copy of the path */
  int64_t modTime;     /* modification time as last seen */
} FileProp;

/* A new record for an existing file (symbolic links followed), or null. */
ZKVQAT_API FileProp* FilePropAlloc(const char* pPathFileName);
/* 1 when the modification time differs from the one last seen (and records
 * the new one), else 0; 0 as well for a null record or a file that cannot be
 * examined. */
ZKVQAT_API uint16_t FilePropIsModified(FileProp* pFileProp);
/* Frees the record and its path; ignores null. */
ZKVQAT_API void FilePropFree(FileProp* pFileProp);

/*
 * Separated-value lists.  An NSV list is a run of non-empty zero-terminated
 * strings closed by one more zero byte; an XSV list is one string whose
 * items are separated by the byte X.  The results come from malloc and are
 * freed by the caller; *pCount and *pSize may be null.
 *
 * UTF8ConvertNSVToYSV joins the strings with Y and ends the text with its
 * terminator and one more zero byte: *pCount is the number of separators
 * (strings - 1), *pSize the joined text's length + 1.  A null or empty list
 * gives null.
 *
 * UTF8ConvertXSVToYSV splits at X, trims every item of spaces, tabs, CR and
 * LF, drops empty items and writes each remaining one followed by Y, then a
 * zero byte (so Y = 0 makes an NSV list): *pCount is the number of items,
 * *pSize the bytes written.  X = 0 reads the list as NSV.  A null list gives
 * null.
 *
 * On null results *pCount and *pSize are 0.
 */
ZKVQAT_API char* UTF8ConvertNSVToYSV(const char* pNSVList, char ySeparator, uint32_t* pCount,
                                     uint32_t* pSize);
ZKVQAT_API char* UTF8ConvertXSVToYSV(const char* pXSVList, char xSeparator, char ySeparator,
                                     uint32_t* pCount, uint32_t* pSize);

/* ---- PCI device table ---------------------------------------------------- */

/*
 * The longest line the PCI device table reader takes at once; a longer line
 * is read in pieces of this many characters, each taken as a line.  A name
 * buffer of SUPTMISC_PCI_LINE_MAX + 1 bytes holds every name it can deliver.
 */
#define SUPTMISC_PCI_LINE_MAX 8449

/*
 * Looks up a PCI device in the table file at pPath: lines of tab-separated
 * fields "type, hexadecimal ID, name", a ";" starting a comment, types "V"
 * vendor, "D" device of the vendor above, "O" subsystem vendor of the device
 * above, "S" subsystem device of the subsystem vendor above (any case).
 * Delivers the vendor's name and the most specific name of the device (the
 * device's, replaced by a matching subsystem vendor's, replaced by a matching
 * subsystem device's), zero-terminated, and their lengths without the
 * terminator (0 for nothing found).  The buffers carry no capacity: each must
 * hold SUPTMISC_PCI_LINE_MAX + 1 bytes.
 * Returns 0 when vendor and device were found; SM_STATUS_FILE_CREATE_FAILED
 * when the file cannot be opened or the vendor or the device is not in it
 * (the vendor's name stays valid if it was found); SM_STATUS_INVALID_PARAMETER
 * for a null pointer or an empty path; SM_STATUS_NO_MEMORY.
 */
ZKVQAT_API uint32_t SuptMISCReadPCIDevFile(uint16_t vendorID, uint16_t deviceID,
                                           uint16_t subVendorID, uint16_t subDeviceID,
                                           const char* pPath, char* pVendorName,
                                           uint32_t* pVendorNameLen, char* pDeviceName,
                                           uint32_t* pDeviceNameLen);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
