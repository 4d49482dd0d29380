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

#if defined(ZKVQAT_BUILDING_LIBRARY)
#define ZKVQAT_API __attribute__((visibility("default")))
#else
#define ZKVQAT_API
#endif

#ifdef __cplusplus
#define ZKVQAT_BEGIN_DECLS extern "C" {
#define ZKVQAT_END_DECLS }
#else
#define ZKVQAT_BEGIN_DECLS
#define ZKVQAT_END_DECLS
#endif

/*
 * Status codes.  Every operation that reports success or failure returns one
 * of these as a 32-bit integer; 0 is success, everything else a failure.
 */
#define SM_STATUS_SUCCESS 0
#define SM_STATUS_UNSUCCESSFUL (-1)
#define SM_STATUS_NOT_SUPPORTED 1
#define SM_STATUS_BAD_ARGUMENT 2
#define SM_STATUS_TIMEOUT 3
#define SM_STATUS_FILE_CREATE_FAILED 7
#define SM_STATUS_LOCK_FAILED 11
#define SM_STATUS_DATA_TRUNCATED 15
#define SM_STATUS_BUFFER_TOO_SMALL 16
#define SM_STATUS_NOT_READY 17
#define SM_STATUS_FILE_WRITE_FAILED 19
#define SM_STATUS_NOT_FOUND 256
#define SM_STATUS_BAD_OBJECT 257
#define SM_STATUS_ALREADY_EXISTS 258
#define SM_STATUS_FILE_OPEN_FAILED 260
#define SM_STATUS_FILE_READ_FAILED 261
#define SM_STATUS_END_OF_FILE 262
#define SM_STATUS_KEY_NOT_FOUND 263
#define SM_STATUS_BAD_DATA_SIZE 264
#define SM_STATUS_FILE_DELETE_FAILED 270
#define SM_STATUS_INVALID_PARAMETER 271
#define SM_STATUS_NO_MEMORY 272
#define SM_STATUS_VALUE_TOO_LARGE 290
#define SM_STATUS_VALUE_TOO_SMALL 291

/* Timeout that waits without limit. */
#define SM_WAIT_INFINITE 0xFFFFFFFFu

ZKVQAT_BEGIN_DECLS

/*
 * Operating-system support attach.  The host calls OSSuptAttach once after
 * loading (it may be repeated harmlessly) and OSSuptDetach before unloading.
 */

/* The export context that OSSuptAttach captured; always 0 on Linux. */
ZKVQAT_API extern uint32_t g_origECI;

/* Fills g_origECI with the current export context; returns 1. */
ZKVQAT_API uint32_t OSSuptAttach(void);

/* Does nothing: the facility holds nothing to release. */
ZKVQAT_API void OSSuptDetach(void);

/*
 * The export context: a 32-bit per-thread value that code running on behalf
 * of another thread applies with OSSetExportContext on a local block and
 * undoes with OSResetExportContext on the same block.  On Linux it carries
 * nothing: Get stores 0, Set and Reset leave the block alone.
 */
ZKVQAT_API void OSGetExportContext(uint32_t* pContext);
ZKVQAT_API void OSSetExportContext(uint32_t* pContextBlock, uint32_t context);
ZKVQAT_API void OSResetExportContext(uint32_t* pContextBlock);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATSUPTMOD_H */
