/*
 * lxsupt.h - Linux operating-system services: threads, libraries, critical
 * sections, process services, and mutexes, semaphores, events and shared
 * memory that can be named and shared between processes.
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
 * SM_STATUS_NOT_FOUND when no candidate key is defined; SM_STATUS_NO_MEMORY
 * when memory runs out (no further candidate is tried).  For product -1 the
 * status is that of the last candidate tried, each given the caller's
 * capacity: an earlier candidate too long for pPath followed by a missing one
 * gives SM_STATUS_NOT_FOUND.  A failed call leaves pPath untouched.
 */
ZKVQAT_API int32_t OSInitProductInstallPath(int32_t productID, uint32_t pathType, char* pPath,
                                            uint32_t* pSize);

/* ---- IPC directory, sync-object records and mutexes ---------------------- */

/*
 * Named objects live in the IPC directory: the configured variable-data
 * path, a slash and ".ipc".  OSSyncInfoAttach sets up the names below from
 * the registry file; they are null until then and again after
 * OSSyncInfoDetach.  Attach and detach run while no other thread uses named
 * objects.
 */
ZKVQAT_API extern char* p_gIPCPathName;        /* the IPC directory */
ZKVQAT_API extern char* p_gIPCINIPathFileName; /* its ".lxsuptIPCini": the name-to-key registry */
ZKVQAT_API extern char* p_gIPCINISemLockName;  /* the registry name and "Sem": its lock name */

/* Kinds of sync-object records (the first field of every record). */
#define OSSYNC_MUTEX 1
#define OSSYNC_SEMAPHORE 2
#define OSSYNC_SHAREDMEM 3
#define OSSYNC_EVENT 4
#define OSSYNC_RWLOCK 5

/*
 * The record of the shared IPC file ".sharedipc" that stands in for the lock
 * file of a named mutex this process may not open.  Every such mutex, whatever
 * its name, shares it.
 */
#define IPC_SHARED_LOCK_RECORD 300000

/* Fields of a mutex record (kind OSSYNC_MUTEX). */
typedef struct OSSyncMutexFields {
  /*
   * Named: the descriptor of the open lock file, or IPC_SHARED_LOCK_RECORD
   * when the lock file may not be opened.  Unnamed: the address of the
   * in-process mutex, which is why the field is as wide as a pointer.
   */
  intptr_t lockFD;
  pthread_mutex_t* pLocalMutex; /* named: serialises this process's threads; unnamed: null */
} OSSyncMutexFields;

/* Fields of a counting semaphore record (kind OSSYNC_SEMAPHORE). */
typedef struct OSSyncSemaphoreFields {
  int32_t semID;      /* the System V semaphore set (of one semaphore) */
  uint16_t isCreator; /* 1 from OSSemaphoreCreate: its Destroy removes the semaphore */
} OSSyncSemaphoreFields;

/* Fields of an event record (kind OSSYNC_EVENT). */
typedef struct OSSyncEventFields {
  int32_t semID;          /* the System V semaphore set; signalled while its value is above 0 */
  uint16_t isCreator;     /* 1 from OSEventCreate: its Destroy removes the semaphore */
  uint16_t isManualReset; /* 1: a wait leaves the event signalled */
} OSSyncEventFields;

/* Fields of a shared-memory record (kind OSSYNC_SHAREDMEM). */
typedef struct OSSyncSharedMemFields {
  void* pAddress;   /* where the segment is attached here; null after OSSharedMemFree */
  int32_t semID;    /* the guard semaphore (same key as the segment) */
  int32_t shmID;    /* the System V segment, -1 once removed */
  uint16_t isOwner; /* 1 when this handle made the segment: its Free removes segment and guard */
} OSSyncSharedMemFields;

/*
 * The record behind every mutex, semaphore, event, shared-memory and
 * reader/writer-lock handle: one heap block holding the record and, right
 * after it, the derived name of a named object.  Every kind starts with
 * syncType and pName; its own fields follow in the union, one member per
 * kind (reader/writer locks have none).  Records are allocated with
 * sizeof(OSSyncInfo), so every member fits.
 */
typedef struct OSSyncInfo {
  uint32_t syncType; /* OSSYNC_MUTEX ... OSSYNC_RWLOCK */
  char* pName;       /* the derived name after the record, or null when unnamed */
  union {
    OSSyncMutexFields mutex;
    OSSyncSemaphoreFields sem;
    OSSyncEventFields event;
    OSSyncSharedMemFields shm;
  } u;
} OSSyncInfo;

/*
 * Reads "plovik.vardatapath" (or else "mivo.vardatapath") from the registry
 * file and builds the IPC names from it.  Creates no directory or file: the
 * IPC directory and its ".sharedipc" belong to the installation.  Returns 1
 * when the names were set up, else 0 (named objects then cannot be made,
 * unnamed ones still work).  Call once per OSSyncInfoDetach.
 */
ZKVQAT_API int32_t OSSyncInfoAttach(void);
/* Closes ".sharedipc" (dropping this process's record locks) and frees the names. */
ZKVQAT_API void OSSyncInfoDetach(void);
/* The work behind them: SUPTIPCAttach returns 1 or 0, SUPTIPCDetach always 1. */
ZKVQAT_API int32_t SUPTIPCAttach(void);
ZKVQAT_API int32_t SUPTIPCDetach(void);

/*
 * Allocates a record of recordSize bytes of the given kind, followed by the
 * object's derived name when pName is non-null: for a mutex the IPC
 * directory, "/.", "zksupmtx" and the 32 upper-case hex digits of the MD5 key
 * of pName (the path of its lock file); for the other kinds their prefix
 * ("zksupsmp", "zksupshm", "zksupevt", "zksuprwl") and the key.  The derived
 * name may take at most 256 bytes with its terminator.  Sets syncType and
 * pName only.  Returns null for an empty name, an unknown kind with a name,
 * a mutex name while not attached, a name too long, a recordSize smaller
 * than syncType and pName together, or no memory.
 */
ZKVQAT_API OSSyncInfo* OSSyncInfoAlloc(const char* pName, size_t recordSize, uint32_t syncType);

/*
 * The shared IPC record-lock file ".sharedipc".  Record R is the byte at
 * offset R; locking it takes an exclusive record lock on that byte.  Record
 * locks belong to the process: they exclude other processes only, and every
 * one of them goes when the file is closed.  OpenIPCFile returns 0 when the
 * file is open (it never creates it), else -1; CloseIPCFile always 0.
 * Timeouts are as for OSMutexLock.  LockIPCFileRecord returns 0, or
 * SM_STATUS_TIMEOUT, or -1 on failure (the file missing among them);
 * UnlockIPCFileRecord 0 or -1.
 */
ZKVQAT_API int32_t OpenIPCFile(void);
ZKVQAT_API int32_t CloseIPCFile(void);
ZKVQAT_API int32_t LockIPCFileRecord(uint32_t record, uint32_t timeout);
ZKVQAT_API int32_t UnlockIPCFileRecord(uint32_t record);

/*
 * In-process mutexes: default (non-recursive) POSIX mutexes on the heap.
 * WaitForLocalMutex returns 0, SM_STATUS_TIMEOUT, or -1 on failure or for a
 * null mutex; ReleaseLocalMutex 0, or -1 for a null mutex or a failed unlock.
 */
ZKVQAT_API pthread_mutex_t* CreateLocalMutex(void);
ZKVQAT_API void DestroyLocalMutex(pthread_mutex_t* pMutex);
ZKVQAT_API int32_t WaitForLocalMutex(pthread_mutex_t* pMutex, uint32_t timeout);
ZKVQAT_API int32_t ReleaseLocalMutex(pthread_mutex_t* pMutex);

/*
 * Mutexes.  A null name makes an in-process mutex.  A named mutex adds to
 * its in-process mutex a whole-file lock on its lock file in the IPC
 * directory (created 0660 by OSMutexCreate, only opened by OSMutexOpen, never
 * removed), or record IPC_SHARED_LOCK_RECORD of ".sharedipc" when this
 * process may not open the lock file.  Threads sharing a handle exclude each
 * other; the file lock excludes other processes.  Two handles of one name in
 * one process do not exclude each other, and destroying one drops a file
 * lock held through the other.  The mutexes are not recursive.
 *
 * Timeouts: SM_WAIT_INFINITE waits without limit; any other value T tries
 * once, then pauses 1000 microseconds per retry, each counting 4, until the
 * count reaches T (T = 0 is a single try).  A named lock waits up to T for
 * each of its two stages.
 *
 * OSMutexLock returns 0, SM_STATUS_TIMEOUT, -1 on failure,
 * SM_STATUS_BAD_OBJECT for a handle of another kind and
 * SM_STATUS_INVALID_PARAMETER for a null one; nothing is held unless it
 * returned 0.  OSMutexUnLock returns 0, -1 (the handle then stays locked),
 * SM_STATUS_BAD_OBJECT or SM_STATUS_INVALID_PARAMETER.  OSMutexDestroy
 * ignores a null handle or one of another kind.
 */
ZKVQAT_API OSSyncInfo* OSMutexCreate(const char* pName);
ZKVQAT_API OSSyncInfo* OSMutexOpen(const char* pName);
ZKVQAT_API int32_t OSMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t OSMutexUnLock(OSSyncInfo* pSyncInfo);
ZKVQAT_API void OSMutexDestroy(OSSyncInfo* pSyncInfo);

/*
 * Reader/writer locks are records of kind OSSYNC_RWLOCK with a derived name
 * ("zksuprwl" and the key) and no lock behind them.  OSRWLCreate returns what
 * OSSyncInfoAlloc returns; OSRWLDestroy frees a record of that kind and
 * ignores anything else.
 */
ZKVQAT_API OSSyncInfo* OSRWLCreate(const char* pName, size_t recordSize);
ZKVQAT_API void OSRWLDestroy(OSSyncInfo* pSyncInfo);

/* ---- Name-to-key registry and System V semaphores ------------------------ */

/*
 * The name-to-key registry p_gIPCINIPathFileName gives every derived object
 * name a System V key, the same in every process and across restarts.  Its
 * section "Unique String Name Key Section" maps the name to its key
 * (unsigned decimal), "Unique Numeric Value Key Section" the key's decimal
 * text back to the name.  Keys start at 300001 and are never reused or
 * removed; a name's semaphore and segment share its key.
 *
 * GetUniqueKeyFromStr returns the key of pName, registering it with a key
 * above every key of both sections when it is new, or 0 when the registry
 * cannot be locked, read or written (a key that could not be recorded is
 * never handed out).  Lookups are serialised between processes by the file
 * lock p_gIPCINISemLockName and between the threads of a process as well.
 */
ZKVQAT_API int32_t GetUniqueKeyFromStr(const char* pName);

/*
 * Sets of one System V semaphore, with permission bits 0660.  Identifiers
 * are never 0: 0 means none or failure.  OpenSemaphore finds the set of a
 * key.  CreateSemaphore makes it with the value given (key 0: a private
 * set), or returns the existing set of the key with its value unchanged.
 * DestroySemaphore removes a set for every process (0 is ignored).
 *
 * WaitForSemaphore takes 1 from the value: 0, SM_STATUS_TIMEOUT, or -1 on
 * failure (identifier 0, a removed set: a bounded wait gives up at once
 * when the set is gone, and only a value of 0 or an interrupted try counts
 * as busy).  Timeouts as for OSMutexLock.  WaitForSemaphoreUndo takes it so
 * that the system gives it back when the process ends.  ReleaseSemaphore
 * adds 1 (0 or -1; -1 also when the value would pass 32767).
 * ResetSemaphore sets the value to 0 and returns 0 (-1 for identifier 0).
 */
ZKVQAT_API int32_t OpenSemaphore(int32_t key);
ZKVQAT_API int32_t CreateSemaphore(int32_t key, int32_t value);
ZKVQAT_API void DestroySemaphore(int32_t semID);
ZKVQAT_API int32_t WaitForSemaphore(int32_t semID, uint32_t timeout);
ZKVQAT_API int32_t WaitForSemaphoreUndo(int32_t semID, uint32_t timeout);
ZKVQAT_API int32_t ReleaseSemaphore(int32_t semID);
ZKVQAT_API int32_t ResetSemaphore(int32_t semID);

/* ---- Counting semaphores -------------------------------------------------- */

/* The largest value of a semaphore. */
#define OS_SEMAPHORE_MAX_COUNT 32767

/*
 * A named semaphore is the System V semaphore of its name's key, shared by
 * every process that names it; a null name makes a private one, usable only
 * through its handle.  OSSemaphoreCreate gives null for a count above 32767
 * (a negative count starts the semaphore at 0); a name whose semaphore
 * exists gives a creator handle on it, its value unchanged.  OSSemaphoreOpen
 * needs the semaphore to exist (the name is registered all the same).
 * Destroying a creator handle removes the semaphore for every process; an
 * opened handle leaves it.
 *
 * OSSemaphoreAcquireWait takes 1: 0, SM_STATUS_TIMEOUT or -1.
 * OSSemaphoreRelease adds count (negative counts take away, never waiting)
 * in one operation; when pPrevCount is not null it first receives the value
 * before.  0; SM_STATUS_BUFFER_TOO_SMALL when the value would pass 32767
 * (nothing changes); -1 when the system refuses (a negative count larger
 * than the value); SM_STATUS_INVALID_PARAMETER for a count above 32767.
 * Both give SM_STATUS_INVALID_PARAMETER for a null handle and
 * SM_STATUS_BAD_OBJECT for a handle of another kind; Destroy ignores both.
 */
ZKVQAT_API OSSyncInfo* OSSemaphoreCreate(const char* pName, int32_t initialCount);
ZKVQAT_API OSSyncInfo* OSSemaphoreOpen(const char* pName);
ZKVQAT_API int32_t OSSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t OSSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount);
ZKVQAT_API void OSSemaphoreDestroy(OSSyncInfo* pSyncInfo);

/* ---- Events ----------------------------------------------------------------- */

/*
 * An event is a System V semaphore of value 1 (signalled) or 0.  Waiting on
 * an automatic-reset event takes the signal; on a manual-reset event it
 * leaves the event signalled until OSEventReset.  OSEventSet and
 * OSEventPulse signal it (several sets before one wait release one
 * waiter).  The manual-reset property is shared through a lock, held by the
 * creating process, on record semID of ".sharedipc": OSEventOpen sees it
 * (and the creating process knows its own), so an event whose creator ended
 * opens as automatic-reset.  A manual-reset create fails when ".sharedipc"
 * cannot be used.  Names, creator handles and Destroy as for semaphores;
 * destroying the creating process's last manual-reset creator handle of an
 * event releases its marker.
 *
 * OSEventWait returns 0, SM_STATUS_TIMEOUT or -1; OSEventSet, OSEventReset
 * and OSEventPulse 0 or -1; all SM_STATUS_INVALID_PARAMETER for a null
 * handle and SM_STATUS_BAD_OBJECT for a handle of another kind.
 */
ZKVQAT_API OSSyncInfo* OSEventCreate(const char* pName, uint16_t manualReset,
                                     uint16_t initialState);
ZKVQAT_API OSSyncInfo* OSEventOpen(const char* pName);
ZKVQAT_API int32_t OSEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t OSEventSet(OSSyncInfo* pSyncInfo);
ZKVQAT_API int32_t OSEventReset(OSSyncInfo* pSyncInfo);
ZKVQAT_API int32_t OSEventPulse(OSSyncInfo* pSyncInfo);
ZKVQAT_API void OSEventDestroy(OSSyncInfo* pSyncInfo);

/* ---- Named shared memory ---------------------------------------------------- */

/*
 * A named area is the System V segment of its name's key, with a guard: the
 * semaphore of the same key, which the creating process holds (0) and the
 * system gives back (1) when that process ends.  Segments are made with
 * permission bits 0660; there is no unnamed shared memory.
 *
 * OSSharedMemCreate makes and attaches a zero-filled segment of size bytes
 * and takes the guard.  It gives null while a live creator holds the guard;
 * an area whose creator ended (orphaned) is taken over with its contents
 * when it holds at least size bytes (the handle is then no owner).
 * OSSharedMemOpen attaches the segment of a live creator (the size is known
 * by agreement); null for no segment or an orphaned one.  OSSharedMemFree
 * detaches; an owner handle also removes the segment (the system destroys
 * it after the last detach) and the guard.  The memory itself is not
 * synchronised.  OSSharedMemGetAddressPtr returns the address, or null for
 * a null handle or one of another kind.
 */
ZKVQAT_API OSSyncInfo* OSSharedMemCreate(const char* pName, uint32_t size);
ZKVQAT_API OSSyncInfo* OSSharedMemOpen(const char* pName);
ZKVQAT_API void* OSSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo);
ZKVQAT_API void OSSharedMemFree(OSSyncInfo* pSyncInfo);

/* ---- System log --------------------------------------------------------- */

/*
 * Sends an event to the system log: "<category> EventID: <ID>  <description>"
 * (every carriage return made a blank, at most 2047 bytes: a longer
 * description is cut at a character boundary; a null one is empty) with the
 * facility LOG_DAEMON, LOG_ERR for event type 1, LOG_WARNING for 2 and
 * LOG_INFO for any other, under the identity pSource (the program's name when
 * null).  The message is the one openlog(pSource, LOG_NDELAY, LOG_DAEMON),
 * syslog and closelog would send, and the process's log mask applies, but
 * the process's openlog settings are neither used nor changed, so calls from
 * several threads never mix their identities.  The data is not used.  0
 * (also when no system logger listens); -1 for a category outside 1 to 6.
 */
ZKVQAT_API int32_t OSAppendToSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                                    const char* pSource, const char* pDescription,
                                    const void* pData, uint32_t dataLen);
/* Replaces every carriage return of the text by a blank (null is ignored). */
ZKVQAT_API void RemoveCarriageReturns(char* pText);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSUPT_H */
