/*
 * vqatsuptmod.h - the base of every public header of libzkvqat32.
 *
 * Status codes, the export marker and the declarations of the operating-system
 * support facility (its attach pair and the export context).  Every other
 * public header includes this one.
 */
#ifndef ZKVQAT_VQATSUPTMOD_H
#define ZKVQAT_VQATSUPTMOD_H

#include <stddef.h>
#include <stdint.h>

/**
 * @defgroup vqatsuptmod Status codes and the operating-system support
 *
 * `#include <zkvqat/vqatsuptmod.h>` (every public header includes it): the
 * status codes every operation reports, the marker of exported names, the
 * attach pair of the operating-system support and the export context.
 *
 * A status is a signed 32-bit integer returned by value: 0
 * (#SM_STATUS_SUCCESS) is success, everything else a failure.  A missing
 * argument is #SM_STATUS_BAD_ARGUMENT (2) in the persistent store, the
 * event logs and the address conversions and #SM_STATUS_INVALID_PARAMETER
 * (271) in the operating-system services, the registry, the tree, the XML
 * buffer, the log size table and most conversions; each function says
 * which.
 * @{
 */

#if defined(ZKVQAT_BUILDING_LIBRARY)
#define ZKVQAT_API __attribute__((visibility("default")))
#else
/** Marks a name the shared object exports (default visibility while the
 *  library is built; nothing for its users). */
#define ZKVQAT_API
#endif

#ifdef __cplusplus
#define ZKVQAT_BEGIN_DECLS extern "C" {
#define ZKVQAT_END_DECLS }
#else
/** Opens the C linkage of a header's declarations (for C++ users). */
#define ZKVQAT_BEGIN_DECLS
/** Closes what #ZKVQAT_BEGIN_DECLS opened. */
#define ZKVQAT_END_DECLS
#endif

/**
 * @name Status codes
 * @{
 */
#define SM_STATUS_SUCCESS 0 /**< Success. */
/** A generic failure: an operating-system call failed (a lock, a semaphore
 *  operation, a library unload, a rename, a locale conversion), or a
 *  working buffer cannot be had where no finer code is defined; the event
 *  logs also report with it a category outside 1 to 6 and a log file or
 *  directory that cannot be made or opened. */
#define SM_STATUS_UNSUCCESSFUL (-1)
/** The request does not apply to the object named: the system log has no
 *  file path and cannot be cleared. */
#define SM_STATUS_NOT_SUPPORTED 1
/** A required argument is missing (a null pointer, an empty path, a zero
 *  size) or selects nothing the library supports (an unsupported value
 *  type). */
#define SM_STATUS_BAD_ARGUMENT 2
/** A bounded wait for a lock, mutex, semaphore, event or IPC file record ran
 *  out. */
#define SM_STATUS_TIMEOUT 3
/** A file cannot be opened for writing or appending; the PCI device table
 *  reader also reports with it that the vendor or the device has no entry. */
#define SM_STATUS_FILE_CREATE_FAILED 7
/** The cross-process lock that guards a file (an INI file, a log file)
 *  cannot be taken. */
#define SM_STATUS_LOCK_FAILED 11
/** The result was cut to fit the caller's buffer; the full size is
 *  returned. */
#define SM_STATUS_DATA_TRUNCATED 15
/** The result does not fit the caller's buffer (where the function has a
 *  size argument, the size needed is returned in it), or a semaphore's
 *  value would pass its limit. */
#define SM_STATUS_BUFFER_TOO_SMALL 16
/** The facility has not been attached (network identity before
 *  IPSuptAttach()); the INI engine also reports a failed file repositioning
 *  with it. */
#define SM_STATUS_NOT_READY 17
#define SM_STATUS_FILE_WRITE_FAILED 19 /**< Writing to a file failed. */
/** The entry, key, product path, directory or tree key asked for does not
 *  exist. */
#define SM_STATUS_NOT_FOUND 256
/** The object given or found is not of the kind needed or not usable: a
 *  handle of another kind, a library handle that is not loaded, a
 *  directory that is not empty, a configured product path missing on disk,
 *  an XML log file that is not an event log, malformed character data, a
 *  code point the target form cannot hold. */
#define SM_STATUS_BAD_OBJECT 257
/** The entry exists already (a duplicate key in a tree), no free temporary
 *  file name could be made, or a replacement file cannot be moved into
 *  place. */
#define SM_STATUS_ALREADY_EXISTS 258
/** A file cannot be opened for reading (for instance because it does not
 *  exist). */
#define SM_STATUS_FILE_OPEN_FAILED 260
/** A file cannot be read to its end, or an INI section header has no
 *  closing bracket. */
#define SM_STATUS_FILE_READ_FAILED 261
/** The end of an INI file came before the section asked for: the section
 *  is absent. */
#define SM_STATUS_END_OF_FILE 262
/** The INI section exists but holds no such key (or no key at all). */
#define SM_STATUS_KEY_NOT_FOUND 263
/** A value is missing or its size does not suit its type. */
#define SM_STATUS_BAD_DATA_SIZE 264
/** A file was replaced but its backup copy cannot be deleted. */
#define SM_STATUS_FILE_DELETE_FAILED 270
/** An invalid argument: a null handle or pointer, an empty name, a count,
 *  size or selector out of range. */
#define SM_STATUS_INVALID_PARAMETER 271
#define SM_STATUS_NO_MEMORY 272 /**< Memory cannot be allocated. */
/** Text read as a typed value is above the type's largest value. */
#define SM_STATUS_VALUE_TOO_LARGE 290
/** Text read as a typed value is below the type's smallest value. */
#define SM_STATUS_VALUE_TOO_SMALL 291
/** @} */

/** A timeout that waits without limit. */
#define SM_WAIT_INFINITE 0xFFFFFFFFu

ZKVQAT_BEGIN_DECLS

/**
 * @name Operating-system support attach
 *
 * The host calls OSSuptAttach() once after loading the library (calling it
 * again does no harm) and OSSuptDetach() before unloading it.
 * @{
 */

/** @brief The export context that OSSuptAttach() captured; always 0 on
 *  Linux. */
ZKVQAT_API extern uint32_t g_origECI;

/**
 * @brief Captures the export context into #g_origECI.
 * @return 1, always.
 */
ZKVQAT_API uint32_t OSSuptAttach(void);

/** @brief Does nothing: the facility holds nothing to release. */
ZKVQAT_API void OSSuptDetach(void);

/** @} */

/**
 * @name The export context
 *
 * The export context is a 32-bit per-thread value: code that runs on behalf
 * of another thread applies the other thread's value with
 * OSSetExportContext() on a block of its own and undoes it with
 * OSResetExportContext() on the same block.  On Linux it carries nothing.
 * @{
 */

/**
 * @brief Reads the calling thread's export context.
 * @param[out] pContext where the context goes: 0 on Linux, whatever it held.
 */
ZKVQAT_API void OSGetExportContext(uint32_t* pContext);

/**
 * @brief Applies an export context; on Linux it does nothing.
 * @param[in,out] pContextBlock the caller's block that OSResetExportContext()
 *   takes afterwards; left as it is.
 * @param[in] context the value to apply.
 */
ZKVQAT_API void OSSetExportContext(uint32_t* pContextBlock, uint32_t context);

/**
 * @brief Undoes OSSetExportContext(); on Linux it does nothing.
 * @param[in,out] pContextBlock the block given to OSSetExportContext(); left
 *   as it is.
 */
ZKVQAT_API void OSResetExportContext(uint32_t* pContextBlock);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATSUPTMOD_H */
