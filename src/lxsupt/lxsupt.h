/*
 * lxsupt.h - Linux operating-system services: threads, libraries, critical
 * sections, process services.
 *
 * Handles are pointers to records the library allocates; the matching Stop,
 * UnLoad or Delete call releases them.  A null handle always means failure.
 */
#ifndef ZKVQAT_LXSUPT_H
#define ZKVQAT_LXSUPT_H

#include <pthread.h>

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* ---- Threads ------------------------------------------------------------ */

/* The routine a started thread runs. */
typedef void* (*OSThreadStartFN)(void* pArg);

/*
 * The record behind a thread handle, allocated by OSThreadStart and freed by
 * exactly one OSThreadStop or OSThreadKill.
 */
typedef struct OSThreadInfo {
  OSThreadStartFN pfnStart; /* the routine the thread runs */
  void* pArg;               /* its argument */
  pthread_t threadID;       /* the started thread */
  uint32_t* pExportContext; /* the export context captured by the starter */
} OSThreadInfo;

/*
 * Starts a thread that runs pfnStart(pArg) under the caller's export context.
 * Returns its handle, or null when pfnStart is null or nothing could be
 * allocated or started.
 */
ZKVQAT_API OSThreadInfo* OSThreadStart(OSThreadStartFN pfnStart, void* pArg);

/*
 * Waits without limit for the thread to end and frees its handle.  Returns
 * 0, or SM_STATUS_INVALID_PARAMETER for a null handle.
 */
ZKVQAT_API int32_t OSThreadStop(OSThreadInfo* pThreadInfo);

/*
 * Sends SIGKILL to the thread and frees its handle.  The signal ends the
 * whole process, the caller included.  Returns 0, or
 * SM_STATUS_INVALID_PARAMETER for a null handle.
 */
ZKVQAT_API int32_t OSThreadKill(OSThreadInfo* pThreadInfo);

/* Gives up the processor; returns 0, or -1 when the yield failed. */
ZKVQAT_API int32_t OSThreadYield(void);

/*
 * The identifier of the calling thread: its pthread_t, 32 bits on the 32-bit
 * product.  It keeps the width of pthread_t elsewhere, so that it still
 * equals the threadID of the thread's record instead of a truncated copy.
 */
ZKVQAT_API unsigned long OSThreadGetID(void);

/*
 * The body of every started thread; pThreadInfo is its OSThreadInfo.  Runs
 * the routine between applying and undoing the export context and returns
 * null.  It never frees the record.
 */
ZKVQAT_API void* OSThreadStub(void* pThreadInfo);

/* ---- Dynamic libraries -------------------------------------------------- */

/*
 * The record behind a library handle: one allocation holding the record and,
 * right after it, the file name it was loaded from.
 */
typedef struct OSLibInfo {
  uint32_t libType; /* 0 for every handle of OSLibLoad; others are refused */
  char* pName;      /* the copy of the file name that follows the record */
  void* hLib;       /* the dynamic loader's handle */
} OSLibInfo;

/*
 * Loads a shared library with every symbol bound at once and none added to
 * the global scope.  A name without a slash is searched along the loader's
 * path.  Returns its handle, or null.
 */
ZKVQAT_API OSLibInfo* OSLibLoad(const char* pFileName);

/*
 * Unloads the library and frees its handle.  Returns 0;
 * SM_STATUS_INVALID_PARAMETER for a null handle; SM_STATUS_BAD_OBJECT for a
 * handle that is not of the right type or not loaded; SM_STATUS_UNSUCCESSFUL
 * when the loader refuses, in which case the handle stays valid.
 */
ZKVQAT_API int32_t OSLibUnLoad(OSLibInfo* pLibInfo);

/* The address of an exported symbol of the library, or null. */
ZKVQAT_API void* OSLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/*
 * Pairs a successful OSLibLinkToExportFN; releases nothing (the address stays
 * usable until the library is unloaded).  Returns 0;
 * SM_STATUS_INVALID_PARAMETER for a null handle or symbol name;
 * SM_STATUS_BAD_OBJECT for a handle that is not of the right type or not loaded.
 */
ZKVQAT_API int32_t OSLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/* ---- Critical sections -------------------------------------------------- */

/*
 * An in-process, non-recursive mutex in its own heap block.  The thread that
 * enters must be the one that exits.  Enter, Exit and Delete ignore a null
 * handle.
 */
ZKVQAT_API pthread_mutex_t* OSInitCriticalSection(void);
ZKVQAT_API void OSEnterCriticalSection(pthread_mutex_t* pCriticalSection);
ZKVQAT_API void OSExitCriticalSection(pthread_mutex_t* pCriticalSection);
ZKVQAT_API void OSDeleteCriticalSection(pthread_mutex_t* pCriticalSection);

/* ---- Process services --------------------------------------------------- */

/* 1 when a byte waits on standard input, else 0; never blocks, reads nothing. */
ZKVQAT_API int32_t OSkbhit(void);

/*
 * Starts the system's shutdown in the background: restart for mode 1, halt
 * for any other mode.  The first argument is not used.  Returns 1.
 */
ZKVQAT_API int32_t OSShutdown(int32_t reserved, int16_t mode);

/* Linux names need no switch: both do nothing and return 0. */
ZKVQAT_API int32_t OSLongFileNamesEnable(void);
ZKVQAT_API int32_t OSLongFileNamesDisable(void);

/*
 * Wall-clock milliseconds since 1970-01-01 UTC, or all ones when the clock
 * cannot be read.  Moves when the system clock is set.
 */
ZKVQAT_API uint64_t OSRefTicksGet(void);

/* ---- Install paths by registry key -------------------------------------- */

/*
 * Copies the value of pKeyName in the registry file "/etc/qmreg.cfg" into
 * pPath.  *pSize is the capacity of pPath on entry and the value's length + 1
 * on return (also with SM_STATUS_BUFFER_TOO_SMALL, pPath then untouched).
 * SM_STATUS_INVALID_PARAMETER for a null pPath or pSize, SM_STATUS_NOT_FOUND
 * (*pSize unchanged) when pKeyName is null or not defined, the file cannot be
 * read or memory runs out.
 */
ZKVQAT_API int32_t OSInitInstallPathByKeyName(const char* pKeyName, char* pPath, uint32_t* pSize);

/*
 * Copies the directory of product productID (a row of pGKnownProductIDS) for
 * pathType, 2 (install path), 4 (variable data), 8 (logs) or 16 (config
 * tool), from the registry key "<name>.<installpath|vardatapath|logpath|
 * configtool>", without a trailing "/".  For product -1 a failed lookup falls
 * back to "nyro.installpath", then to the parent directory of
 * "Velocore.installpath" and of "Halvorsk.installpath".  *pSize as with
 * OSInitInstallPathByKeyName; after SM_STATUS_BUFFER_TOO_SMALL it is the size
 * of the path as the registry holds it.  SM_STATUS_INVALID_PARAMETER for a
 * null pPath or pSize, an unknown product or another path type;
 * SM_STATUS_NOT_FOUND when no candidate key is defined.  For product -1 the
 * status is that of the last candidate tried, each given the caller's
 * capacity: an earlier candidate too long for pPath followed by a missing one
 * gives SM_STATUS_NOT_FOUND.  A failed call leaves pPath untouched.
 */
ZKVQAT_API int32_t OSInitProductInstallPath(int32_t productID, uint32_t pathType, char* pPath,
                                            uint32_t* pSize);

/* ---- IPC directory, sync-object records and mutexes ---------------------- */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSUPT_H */
