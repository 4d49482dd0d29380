/*
 * lxsupt.h - Linux operating-system services: threads, libraries, critical
 * sections, process services, install paths, and mutexes, semaphores, events
 * and shared memory that can be named and shared between processes.
 */
#ifndef ZKVQAT_LXSUPT_H
#define ZKVQAT_LXSUPT_H

#include <pthread.h>

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup lxsupt The Linux operating-system services
 *
 * `#include <zkvqat/lxsupt.h>`: threads, dynamic libraries, critical
 * sections, process services, install paths from the registry file, the
 * IPC directory, and mutexes, semaphores, events and shared memory that can
 * be named and shared between processes, and the system-log writer.  Hosts
 * usually call them through their `SM` names (@ref ossuptexports), which
 * forward to them unchanged.
 *
 * **Handles.** Handles are pointers to records the library allocates in
 * one heap block with malloc; the matching Stop, Kill, UnLoad, Delete,
 * Destroy or Free call releases them, and nothing else may.  A null handle
 * always means failure.  Operations on the handle of a mutex, semaphore,
 * event or shared-memory area check it: a null handle gives
 * #SM_STATUS_INVALID_PARAMETER (or null), a handle of another kind
 * #SM_STATUS_BAD_OBJECT (or null), and the Destroy and Free calls ignore
 * both.
 *
 * **Named objects** are shared by every process that names them, through
 * the IPC directory that OSSyncInfoAttach() finds (it must come first).  A
 * name is any non-empty UTF-8 text; the object's own name is derived from
 * the MD5 key of the text (OSSyncInfoAlloc()).  Mutexes are lock files in
 * the IPC directory; semaphores, events and shared memory are System V
 * objects whose keys come from the name-to-key registry there.  A null
 * name makes an object private to its handle (there is no unnamed shared
 * memory).  Semaphore sets, segments and lock files are made with
 * permission bits 0660: the owner and the group may use them.
 *
 * **Timeouts** are unsigned 32-bit: #SM_WAIT_INFINITE waits without limit,
 * also when a signal interrupts the wait (it goes on waiting); any other
 * value T tries once, then pauses 1000 microseconds per retry (a pause cut
 * short by a signal sleeps the rest of its time), each counting 4, until the
 * count reaches T, and then gives #SM_STATUS_TIMEOUT.  T = 0 is a single
 * try, T = 40 eleven tries.
 *
 * **Threads.** Handles may be used from any thread of the process that made
 * them.  Threads that must exclude each other through a named mutex share
 * one handle: cross-process locks belong to the process, not to the
 * thread.  The attach and detach calls run while no other thread uses
 * named objects.
 * @{
 */

/**
 * @name Threads
 *
 * Every started thread runs OSThreadStub(), which applies the starter's
 * export context around the routine.  Threads are never detached: each one
 * is ended with exactly one OSThreadStop() or OSThreadKill(), which is also
 * the only way its record is freed.
 * @{
 */

/** @brief The routine a started thread runs: it gets the argument given to
 *  OSThreadStart(), and its result is not used. */
typedef void* (*OSThreadStartFN)(void* pArg);

/** @brief The record behind a thread handle, allocated by OSThreadStart()
 *  and freed by exactly one OSThreadStop() or OSThreadKill(). */
typedef struct OSThreadInfo {
  OSThreadStartFN pfnStart; /**< The routine the thread runs. */
  void* pArg;               /**< Its argument. */
  pthread_t threadID;       /**< The started thread. */
  /** The export context captured by the starter, in a block of its own
   *  that the record owns. */
  uint32_t* pExportContext;
} OSThreadInfo;

/**
 * @brief Starts a thread that runs pfnStart(pArg) under the caller's export
 * context.
 * @param[in] pfnStart the routine.
 * @param[in] pArg its argument, passed as it is.
 * @return the thread's handle, released by OSThreadStop() or OSThreadKill();
 *   null (nothing started, nothing allocated) when pfnStart is null or the
 *   record or the thread cannot be made.
 */
ZKVQAT_API OSThreadInfo* OSThreadStart(OSThreadStartFN pfnStart, void* pArg);

/**
 * @brief Waits without limit for the thread to end, then frees its handle.
 *
 * A thread that never ends blocks the caller for ever.
 * @param[in] pThreadInfo the handle; invalid afterwards.
 * @retval SM_STATUS_SUCCESS the thread ended and the handle is freed.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSThreadStop(OSThreadInfo* pThreadInfo);

/**
 * @brief Sends SIGKILL to the thread and frees its handle.
 *
 * The signal ends the whole process, the caller included: use it only in a
 * process that is meant to end.
 * @param[in] pThreadInfo the handle; invalid afterwards.
 * @retval SM_STATUS_SUCCESS the signal was sent and the handle is freed.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSThreadKill(OSThreadInfo* pThreadInfo);

/**
 * @brief Gives up the processor.
 * @retval SM_STATUS_SUCCESS yielded.
 * @retval SM_STATUS_UNSUCCESSFUL the yield failed.
 */
ZKVQAT_API int32_t OSThreadYield(void);

/**
 * @brief The identifier of the calling thread.
 * @return its pthread_t, 32 bits on the 32-bit product.  Elsewhere it keeps
 *   the width of pthread_t, so that it equals the threadID of the thread's
 *   record rather than a cut copy of it.
 */
ZKVQAT_API unsigned long OSThreadGetID(void);

/**
 * @brief The body of every started thread.
 *
 * Applies the record's export context (OSSetExportContext()), runs its
 * routine, and undoes the context.  It never frees the record.
 * @param[in] pThreadInfo the thread's #OSThreadInfo; null returns at once.
 * @return null, always.
 */
ZKVQAT_API void* OSThreadStub(void* pThreadInfo);

/** @} */

/**
 * @name Dynamic libraries
 * @{
 */

/** @brief The record behind a library handle: one allocation holding the
 *  record and, right after it, the file name it was loaded from. */
typedef struct OSLibInfo {
  uint32_t libType; /**< 0 for every handle of OSLibLoad(); others are refused. */
  char* pName;      /**< The copy of the file name that follows the record. */
  void* hLib;       /**< The dynamic loader's handle. */
} OSLibInfo;

/**
 * @brief Loads a shared library with every symbol bound at once and none
 * added to the global scope.
 * @param[in] pFileName the file; a name without a slash is searched along
 *   the loader's path.
 * @return its handle, released by OSLibUnLoad(); null for a null name, a
 *   library that cannot be loaded, or no memory.  The loader's message is
 *   not kept.
 */
ZKVQAT_API OSLibInfo* OSLibLoad(const char* pFileName);

/**
 * @brief Unloads the library and frees its handle.
 * @param[in] pLibInfo the handle.
 * @retval SM_STATUS_SUCCESS unloaded; the handle is freed.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 * @retval SM_STATUS_BAD_OBJECT a handle whose libType is not 0 or that holds
 *   no loader handle.
 * @retval SM_STATUS_UNSUCCESSFUL the loader refuses; the handle stays
 *   valid.
 */
ZKVQAT_API int32_t OSLibUnLoad(OSLibInfo* pLibInfo);

/**
 * @brief The address of an exported symbol of the library.
 *
 * A loader error left pending by an earlier call is cleared first, so it
 * cannot fail the lookup.
 * @param[in] pLibInfo the handle.
 * @param[in] pSymbolName the symbol.
 * @return its address, valid until the library is unloaded; null for a null
 *   or refused handle (as OSLibUnLoad() refuses it), a null name, or a
 *   symbol the library does not export.
 */
ZKVQAT_API void* OSLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/**
 * @brief Pairs a successful OSLibLinkToExportFN(); releases nothing (the
 * address stays usable until the library is unloaded).
 * @param[in] pLibInfo the handle.
 * @param[in] pSymbolName the symbol.
 * @retval SM_STATUS_SUCCESS the handle and the name are usable.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle or symbol name.
 * @retval SM_STATUS_BAD_OBJECT a handle whose libType is not 0 or that holds
 *   no loader handle.
 */
ZKVQAT_API int32_t OSLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/** @} */

/**
 * @name Critical sections
 *
 * An in-process, non-recursive mutex in its own heap block; the handle is
 * the mutex.  The thread that enters must be the one that exits, and must
 * not enter again before it exits.  Enter, Exit and Delete ignore a null
 * handle and report nothing.
 * @{
 */

/**
 * @brief Makes a critical section.
 * @return the handle, released with OSDeleteCriticalSection(); null when it
 *   cannot be allocated or initialised.
 */
ZKVQAT_API pthread_mutex_t* OSInitCriticalSection(void);
/** @brief Enters a critical section, waiting without limit.
 *  @param[in] pCriticalSection the handle; may be null. */
ZKVQAT_API void OSEnterCriticalSection(pthread_mutex_t* pCriticalSection);
/** @brief Leaves a critical section the calling thread entered.
 *  @param[in] pCriticalSection the handle; may be null. */
ZKVQAT_API void OSExitCriticalSection(pthread_mutex_t* pCriticalSection);
/** @brief Destroys a critical section nobody is in, and frees it.
 *  @param[in] pCriticalSection the handle; may be null. */
ZKVQAT_API void OSDeleteCriticalSection(pthread_mutex_t* pCriticalSection);

/** @} */

/**
 * @name Process services
 * @{
 */

/**
 * @brief Whether a byte waits on standard input; never blocks, reads
 * nothing.
 * @return 1 when standard input is ready for reading, else 0 (also when the
 *   query fails).
 */
ZKVQAT_API int32_t OSkbhit(void);

/**
 * @brief Starts the system's shutdown in the background through the shell:
 * "/sbin/shutdown -r now &" for mode 1, "/sbin/shutdown -h now &" for any
 * other mode.
 *
 * Whether the command could be started is not looked at.
 * @param[in] reserved not used.
 * @param[in] mode 1 restarts the system; any other value halts it.
 * @return 1, always.
 */
ZKVQAT_API int32_t OSShutdown(int32_t reserved, int16_t mode);

/** @brief Does nothing: Linux file names need no switch.
 *  @return 0, always. */
ZKVQAT_API int32_t OSLongFileNamesEnable(void);
/** @brief Does nothing: Linux file names need no switch.
 *  @return 0, always. */
ZKVQAT_API int32_t OSLongFileNamesDisable(void);

/**
 * @brief The wall clock in milliseconds.
 *
 * The value moves when the system clock is set.
 * @return the whole milliseconds since 1970-01-01 00:00 UTC; all ones (the
 *   64-bit value) when the clock cannot be read.
 */
ZKVQAT_API uint64_t OSRefTicksGet(void);

/** @} */

/**
 * @name Install paths by registry key
 *
 * The registry file "/etc/qmreg.cfg" holds key=value lines (see
 * SUPTMiscIPCGetConfigUTF8Value()).  Both calls read it each time; the
 * install-path cache (@ref suptmisc) keeps what they find.
 * @{
 */

/**
 * @brief Copies the value of a key of the registry file.
 * @param[in] pKeyName the key.
 * @param[out] pPath the buffer; written only on success.
 * @param[in,out] pSize the capacity of pPath on entry; the value's length +
 *   1 on return (also with #SM_STATUS_BUFFER_TOO_SMALL).
 * @retval SM_STATUS_SUCCESS copied.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the value does not fit; pPath is
 *   untouched.
 * @retval SM_STATUS_INVALID_PARAMETER a null pPath or pSize.
 * @retval SM_STATUS_NOT_FOUND a null key, a key the file does not define, a
 *   file that cannot be read, or no memory; *pSize is unchanged.
 */
ZKVQAT_API int32_t OSInitInstallPathByKeyName(const char* pKeyName, char* pPath, uint32_t* pSize);

/**
 * @brief Copies a directory of a product from the registry file, without a
 * trailing slash.
 *
 * The key is "<name>.installpath", ".vardatapath", ".logpath" or
 * ".configtool" after the product's name in #pGKnownProductIDS.  For
 * product -1 (the suite) a failed lookup falls back to
 * "nyro.installpath", then to the parent directory of
 * "Velocore.installpath" and of "Halvorsk.installpath"; the status is then
 * that of the last candidate tried, each tried with the caller's capacity
 * (so an earlier candidate too long for pPath followed by a missing one
 * gives #SM_STATUS_NOT_FOUND).
 * @param[in] productID a product ID of #pGKnownProductIDS.
 * @param[in] pathType 2 (install path), 4 (variable data), 8 (logs) or 16
 *   (config tool).
 * @param[out] pPath the buffer; written only on success.
 * @param[in,out] pSize the capacity of pPath on entry; the path's length +
 *   1 on return.  After #SM_STATUS_BUFFER_TOO_SMALL, the size of the path as
 *   the registry holds it.
 * @retval SM_STATUS_SUCCESS copied.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the path does not fit; pPath is
 *   untouched.
 * @retval SM_STATUS_INVALID_PARAMETER a null pPath or pSize, an unknown
 *   product or another path type.
 * @retval SM_STATUS_NOT_FOUND no candidate key is defined, or the file
 *   cannot be read.
 * @retval SM_STATUS_NO_MEMORY memory ran out; no further candidate is
 *   tried.
 */
ZKVQAT_API int32_t OSInitProductInstallPath(int32_t productID, uint32_t pathType, char* pPath,
                                            uint32_t* pSize);

/** @} */

/**
 * @name The IPC directory and sync-object records
 *
 * Named objects live in the IPC directory: the configured variable-data
 * path, a slash and ".ipc".  It and its shared record-lock file
 * ".sharedipc" belong to the installation; the library makes neither.
 * OSSyncInfoAttach() sets up the names below from the registry file; they
 * are null until then and again after OSSyncInfoDetach(), and belong to the
 * library (read them, never free or change them).
 * @{
 */

/** @brief The IPC directory; null while not attached. */
ZKVQAT_API extern char* p_gIPCPathName;
/** @brief The name-to-key registry: the IPC directory, a slash and
 *  ".lxsuptIPCini"; null while not attached. */
ZKVQAT_API extern char* p_gIPCINIPathFileName;
/** @brief The registry's name followed by "Sem": the name of the file lock
 *  (SUPTMiscFileLockCreate()) that guards the registry; null while not
 *  attached. */
ZKVQAT_API extern char* p_gIPCINISemLockName;

/* Kinds of sync-object records (the first field of every record). */
#define OSSYNC_MUTEX 1     /**< A mutex (OSMutexCreate()). */
#define OSSYNC_SEMAPHORE 2 /**< A counting semaphore (OSSemaphoreCreate()). */
#define OSSYNC_SHAREDMEM 3 /**< A shared-memory area (OSSharedMemCreate()). */
#define OSSYNC_EVENT 4     /**< An event (OSEventCreate()). */
#define OSSYNC_RWLOCK 5    /**< A reader/writer-lock record (OSRWLCreate()). */

/** The record of ".sharedipc" that stands in for the lock file of a named
 *  mutex this process may not open.  Every such mutex, whatever its name,
 *  shares it, so they exclude each other across processes. */
#define IPC_SHARED_LOCK_RECORD 300000

/** @brief The fields of a mutex record (kind #OSSYNC_MUTEX). */
typedef struct OSSyncMutexFields {
  /** Named: the descriptor of the open lock file, or
   *  #IPC_SHARED_LOCK_RECORD when the lock file may not be opened.
   *  Unnamed: the address of the in-process mutex, which is why the field
   *  is as wide as a pointer. */
  intptr_t lockFD;
  /** Named: the in-process mutex that serialises this process's threads;
   *  unnamed: null. */
  pthread_mutex_t* pLocalMutex;
} OSSyncMutexFields;

/** @brief The fields of a counting semaphore record (kind
 *  #OSSYNC_SEMAPHORE). */
typedef struct OSSyncSemaphoreFields {
  int32_t semID;      /**< The System V semaphore set (of one semaphore). */
  uint16_t isCreator; /**< 1 from OSSemaphoreCreate(): its Destroy removes the semaphore. */
} OSSyncSemaphoreFields;

/** @brief The fields of an event record (kind #OSSYNC_EVENT). */
typedef struct OSSyncEventFields {
  int32_t semID;          /**< The System V semaphore set; signalled while its value is 1. */
  uint16_t isCreator;     /**< 1 from OSEventCreate(): its Destroy removes the semaphore. */
  uint16_t isManualReset; /**< 1: a wait leaves the event signalled. */
} OSSyncEventFields;

/** @brief The fields of a shared-memory record (kind #OSSYNC_SHAREDMEM). */
typedef struct OSSyncSharedMemFields {
  void* pAddress; /**< Where the segment is attached here; null after OSSharedMemFree(). */
  int32_t semID;  /**< The guard semaphore (same key as the segment). */
  int32_t shmID;  /**< The System V segment; -1 once removed. */
  /** 1 when this handle made the segment: its Free removes segment and
   *  guard. */
  uint16_t isOwner;
} OSSyncSharedMemFields;

/**
 * @brief The record behind every mutex, semaphore, event, shared-memory and
 * reader/writer-lock handle.
 *
 * One heap block holds the record and, right after it, the derived name of
 * a named object.  Every kind starts with syncType and pName; its own
 * fields follow in the union, one member per kind (reader/writer locks have
 * none).  The library allocates its records with sizeof(OSSyncInfo), so
 * every member fits.
 */
typedef struct OSSyncInfo {
  uint32_t syncType; /**< The kind: #OSSYNC_MUTEX ... #OSSYNC_RWLOCK. */
  char* pName;       /**< The derived name after the record, or null when unnamed. */
  /** The fields of the record's kind. */
  union {
    OSSyncMutexFields mutex;   /**< Kind #OSSYNC_MUTEX. */
    OSSyncSemaphoreFields sem; /**< Kind #OSSYNC_SEMAPHORE. */
    OSSyncEventFields event;   /**< Kind #OSSYNC_EVENT. */
    OSSyncSharedMemFields shm; /**< Kind #OSSYNC_SHAREDMEM. */
  } u;
} OSSyncInfo;

/**
 * @brief Sets up the IPC names from the registry file.
 *
 * Reads "plovik.vardatapath" (or else "mivo.vardatapath") from
 * "/etc/qmreg.cfg" and builds the IPC directory's name, its
 * ".sharedipc", #p_gIPCINIPathFileName and #p_gIPCINISemLockName.  Creates
 * no directory or file.  Call it once per OSSyncInfoDetach(), before any
 * named object, INI file or log is used; without it named objects cannot be
 * made, unnamed ones still work.
 * @return 1 when the names were set up; 0 when no variable-data path is
 *   configured or memory runs out (no name is set then).
 */
ZKVQAT_API int32_t OSSyncInfoAttach(void);

/** @brief Closes ".sharedipc", dropping every record lock this process
 *  holds on it (the markers of manual-reset events among them), and frees
 *  the IPC names.  Call it after the last use of named objects. */
ZKVQAT_API void OSSyncInfoDetach(void);

/**
 * @brief The work behind OSSyncInfoAttach().
 * @return 1 when the names were set up, else 0.
 */
ZKVQAT_API int32_t SUPTIPCAttach(void);

/**
 * @brief The work behind OSSyncInfoDetach().
 * @return 1, always.
 */
ZKVQAT_API int32_t SUPTIPCDetach(void);

/**
 * @brief Allocates a sync-object record, followed by the derived name of a
 * named object.
 *
 * The derived name of a mutex is the path of its lock file: the IPC
 * directory, "/.", "zksupmtx" and the 32 upper-case hex digits of the MD5
 * key of pName (SUPTMiscGetUTF8MD5KeyFromStr()).  For the other kinds it is
 * their prefix ("zksupsmp", "zksupshm", "zksupevt", "zksuprwl") and the
 * key.  The derived name may take at most 256 bytes with its terminator, so
 * an IPC directory of more than 213 characters leaves no room for a named
 * mutex.  Only syncType and pName are set; the rest of the record is not
 * cleared.
 * @param[in] pName the object's name, or null for an unnamed object (of any
 *   kind).
 * @param[in] recordSize the size of the record in bytes; at least syncType
 *   and pName together.
 * @param[in] syncType the kind, #OSSYNC_MUTEX ... #OSSYNC_RWLOCK.
 * @return the record, released with free() or the kind's Destroy; null for
 *   an empty name, an unknown kind with a name, a mutex name while not
 *   attached, a derived name too long, too small a recordSize, or no
 *   memory.
 */
ZKVQAT_API OSSyncInfo* OSSyncInfoAlloc(const char* pName, size_t recordSize, uint32_t syncType);

/** @} */

/**
 * @name The shared record-lock file
 *
 * The file ".sharedipc" in the IPC directory.  Record R is the byte at
 * offset R (which may lie past the end of the file); locking it takes an
 * exclusive record lock on that byte.  Record locks belong to the process: they
 * exclude other processes only, a record this process holds can be locked
 * again by any of its threads without waiting, and every lock goes when the
 * file is closed.  The file is opened on the first lock or unlock, never
 * created, and stays open until OSSyncInfoDetach(); a descriptor found bad
 * is opened again.
 * @{
 */

/**
 * @brief Opens the record-lock file, unless it is open.
 * @retval SM_STATUS_SUCCESS the file is open.
 * @retval SM_STATUS_UNSUCCESSFUL not attached, or the file cannot be opened
 *   (it is never created).
 */
ZKVQAT_API int32_t OpenIPCFile(void);

/**
 * @brief Closes the record-lock file, dropping this process's record locks
 * on it.
 * @return 0, always.
 */
ZKVQAT_API int32_t CloseIPCFile(void);

/**
 * @brief Locks a record, retrying after a signal.
 * @param[in] record the record number.
 * @param[in] timeout how long to wait for a record another process holds.
 * @retval SM_STATUS_SUCCESS the record is locked by this process.
 * @retval SM_STATUS_TIMEOUT another process still holds it (bounded waits
 *   only).
 * @retval SM_STATUS_UNSUCCESSFUL the file cannot be opened (not attached,
 *   missing) or the lock fails otherwise.
 */
ZKVQAT_API int32_t LockIPCFileRecord(uint32_t record, uint32_t timeout);

/**
 * @brief Unlocks a record.
 * @param[in] record the record number.
 * @retval SM_STATUS_SUCCESS the record is not locked by this process.
 * @retval SM_STATUS_UNSUCCESSFUL the file cannot be opened or the unlock
 *   fails.
 */
ZKVQAT_API int32_t UnlockIPCFileRecord(uint32_t record);

/** @} */

/**
 * @name Mutexes
 *
 * A null name makes an in-process mutex.  A named mutex adds to its
 * in-process mutex a whole-file lock on its lock file in the IPC directory
 * (created with mode 0660 by OSMutexCreate(), only opened by OSMutexOpen(),
 * never removed), or record #IPC_SHARED_LOCK_RECORD of ".sharedipc" when
 * this process may not open the lock file.  Threads sharing a handle
 * exclude each other; the file lock excludes other processes, and a process
 * that ends releases it.  Two handles of one name in one process do not
 * exclude each other, and destroying one drops a file lock held through
 * the other.  The mutexes are not recursive: a thread that locks a mutex it
 * holds waits for itself.  Lock and unlock allocate nothing.
 *
 * The in-process mutexes (CreateLocalMutex() and its family) are default
 * POSIX mutexes on the heap, the stage that mutexes take first.
 * @{
 */

/**
 * @brief Makes an in-process mutex.
 * @return the mutex, released with DestroyLocalMutex(); null when memory
 *   runs out.
 */
ZKVQAT_API pthread_mutex_t* CreateLocalMutex(void);

/** @brief Destroys an in-process mutex nobody holds, and frees it.
 *  @param[in] pMutex the mutex; null is ignored. */
ZKVQAT_API void DestroyLocalMutex(pthread_mutex_t* pMutex);

/**
 * @brief Locks an in-process mutex.
 * @param[in] pMutex the mutex.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS locked.
 * @retval SM_STATUS_TIMEOUT still held elsewhere (bounded waits only).
 * @retval SM_STATUS_UNSUCCESSFUL a null mutex, or the lock fails.
 */
ZKVQAT_API int32_t WaitForLocalMutex(pthread_mutex_t* pMutex, uint32_t timeout);

/**
 * @brief Unlocks an in-process mutex the calling thread holds.
 * @param[in] pMutex the mutex.
 * @retval SM_STATUS_SUCCESS unlocked.
 * @retval SM_STATUS_UNSUCCESSFUL a null mutex, or the unlock fails.
 */
ZKVQAT_API int32_t ReleaseLocalMutex(pthread_mutex_t* pMutex);

/**
 * @brief Makes a mutex, creating the lock file of a named one when it is
 * missing.
 * @param[in] pName the name, or null for an in-process mutex.
 * @return the handle, released with OSMutexDestroy(); null for an empty
 *   name, a name while not attached, a lock file that cannot be opened or
 *   created for a reason other than permission (a missing IPC directory,
 *   say), or no memory.
 */
ZKVQAT_API OSSyncInfo* OSMutexCreate(const char* pName);

/**
 * @brief Opens a named mutex that some process created: its lock file must
 * exist.
 * @param[in] pName the name.
 * @return the handle, released with OSMutexDestroy(); null for a null or
 *   empty name, a lock file that does not exist, or as for OSMutexCreate().
 */
ZKVQAT_API OSSyncInfo* OSMutexOpen(const char* pName);

/**
 * @brief Locks a mutex.
 *
 * A named lock takes the in-process mutex, then the file lock, and waits up
 * to timeout for each; when the second stage fails the first is released,
 * so nothing is held unless the result is 0.
 * @param[in] pSyncInfo the handle.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS locked.
 * @retval SM_STATUS_TIMEOUT another thread or process still holds it.
 * @retval SM_STATUS_UNSUCCESSFUL the lock fails (for a mutex on
 *   #IPC_SHARED_LOCK_RECORD, also a missing ".sharedipc").
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout);

/**
 * @brief Unlocks a mutex the calling thread holds.
 * @param[in] pSyncInfo the handle.
 * @retval SM_STATUS_SUCCESS unlocked.
 * @retval SM_STATUS_UNSUCCESSFUL the unlock fails; a named handle then
 *   stays locked.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSMutexUnLock(OSSyncInfo* pSyncInfo);

/**
 * @brief Destroys a mutex handle and frees it; the lock file stays on disk.
 *
 * Destroying a named handle whose lock is held releases its file lock, but
 * not a held #IPC_SHARED_LOCK_RECORD (that goes with OSSyncInfoDetach()).
 * @param[in] pSyncInfo the handle; null or another kind is ignored.
 */
ZKVQAT_API void OSMutexDestroy(OSSyncInfo* pSyncInfo);

/**
 * @brief Makes a reader/writer-lock record: a record of kind
 * #OSSYNC_RWLOCK with a derived name ("zksuprwl" and the key) and no lock
 * behind it.  The library has no lock or unlock for this kind.
 * @param[in] pName the name, or null for a record with a null name.
 * @param[in] recordSize the size of the record, at least syncType and pName
 *   together.
 * @return what OSSyncInfoAlloc() returns; released with OSRWLDestroy().
 */
ZKVQAT_API OSSyncInfo* OSRWLCreate(const char* pName, size_t recordSize);

/** @brief Frees a reader/writer-lock record.
 *  @param[in] pSyncInfo the record; null or another kind is ignored. */
ZKVQAT_API void OSRWLDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name The name-to-key registry and System V semaphores
 *
 * The registry #p_gIPCINIPathFileName gives every derived object name a
 * System V key, the same in every process and across restarts.  Its
 * section "Unique String Name Key Section" maps the name to its key
 * (unsigned decimal), "Unique Numeric Value Key Section" the key's decimal
 * text back to the name.  Keys start at 300001 and are never reused or
 * removed; a name's semaphore and segment share its key.
 *
 * The System V layer works on sets of one semaphore.  Identifiers are never
 * 0: 0 means none or failure (a set the system numbers 0 is made again
 * under another number).
 * @{
 */

/**
 * @brief The key of a derived object name, registering the name with a new
 * key when it is new.
 *
 * A new name gets one more than the highest key of either section.  A
 * lookup of a registered name writes nothing.  Lookups are serialised
 * between processes by the file lock #p_gIPCINISemLockName and between the
 * threads of a process as well.
 * @param[in] pName the derived name (OSSyncInfoAlloc()).
 * @return the key (above 300000); 0 for a null name, while not attached,
 *   when the registry cannot be locked, read or written (a key that could
 *   not be recorded is never handed out), or when the keys are used up.
 */
ZKVQAT_API int32_t GetUniqueKeyFromStr(const char* pName);

/**
 * @brief Finds the semaphore set of a key.
 * @param[in] key the key; 0 finds nothing.
 * @return the set's identifier; 0 when there is none or the lookup fails.
 */
ZKVQAT_API int32_t OpenSemaphore(int32_t key);

/**
 * @brief Makes the semaphore set of a key with the value given, or finds
 * the existing one, whose value stays as it is.
 * @param[in] key the key; 0 makes a private set.
 * @param[in] value the new set's value; a value the system refuses
 *   (negative, above 32767) leaves it at 0.
 * @return the set's identifier; 0 when it can be neither made nor found.
 */
ZKVQAT_API int32_t CreateSemaphore(int32_t key, int32_t value);

/** @brief Removes a semaphore set for every process.
 *  @param[in] semID the set; 0 is ignored. */
ZKVQAT_API void DestroySemaphore(int32_t semID);

/**
 * @brief Takes 1 from the semaphore's value, waiting while it is 0.
 *
 * A bounded wait counts only a value of 0 or an interrupted try as busy:
 * a set that is removed ends the wait at once.
 * @param[in] semID the set.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS taken.
 * @retval SM_STATUS_TIMEOUT the value stayed 0.
 * @retval SM_STATUS_UNSUCCESSFUL identifier 0, a removed set, or another
 *   failure.
 */
ZKVQAT_API int32_t WaitForSemaphore(int32_t semID, uint32_t timeout);

/**
 * @brief As WaitForSemaphore(), but the system gives the 1 back when the
 * process ends without releasing it.
 * @param[in] semID the set.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS taken.
 * @retval SM_STATUS_TIMEOUT the value stayed 0.
 * @retval SM_STATUS_UNSUCCESSFUL identifier 0, a removed set, or another
 *   failure.
 */
ZKVQAT_API int32_t WaitForSemaphoreUndo(int32_t semID, uint32_t timeout);

/**
 * @brief Adds 1 to the semaphore's value, never waiting.
 * @param[in] semID the set.
 * @retval SM_STATUS_SUCCESS added.
 * @retval SM_STATUS_UNSUCCESSFUL identifier 0, a value at 32767, or another
 *   failure.
 */
ZKVQAT_API int32_t ReleaseSemaphore(int32_t semID);

/**
 * @brief Sets the semaphore's value to 0 (whether the system did is not
 * looked at).
 * @param[in] semID the set.
 * @retval SM_STATUS_SUCCESS asked.
 * @retval SM_STATUS_UNSUCCESSFUL identifier 0.
 */
ZKVQAT_API int32_t ResetSemaphore(int32_t semID);

/** @} */

/**
 * @name Counting semaphores
 *
 * A named semaphore is the System V semaphore of its name's key, shared by
 * every process that names it; a null name makes a private one, usable
 * only through its handle.  Values stay within 0 to
 * #OS_SEMAPHORE_MAX_COUNT.  Destroying a creator handle removes the
 * semaphore for every process; an opened handle leaves it.  A semaphore
 * whose creator ended without destroying it stays in the system.
 * @{
 */

/** The largest value of a semaphore. */
#define OS_SEMAPHORE_MAX_COUNT 32767

/**
 * @brief Makes a semaphore, or a creator handle on the existing semaphore
 * of a name (its value unchanged).
 * @param[in] pName the name, or null for a private semaphore.
 * @param[in] initialCount the value of a new semaphore, at most 32767; a
 *   negative count starts it at 0.
 * @return the handle, released with OSSemaphoreDestroy(); null for a count
 *   above 32767, an empty name, a name while not attached or without a key,
 *   a set that cannot be made, or no memory.
 */
ZKVQAT_API OSSyncInfo* OSSemaphoreCreate(const char* pName, int32_t initialCount);

/**
 * @brief Opens the existing semaphore of a name.
 *
 * The name is registered all the same when it is new.
 * @param[in] pName the name.
 * @return the handle, released with OSSemaphoreDestroy(); null for a null or
 *   empty name, a name without a key or without a semaphore, or no memory.
 */
ZKVQAT_API OSSyncInfo* OSSemaphoreOpen(const char* pName);

/**
 * @brief Takes 1 from the semaphore, waiting while it is 0.
 * @param[in] pSyncInfo the handle.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS taken.
 * @retval SM_STATUS_TIMEOUT the value stayed 0.
 * @retval SM_STATUS_UNSUCCESSFUL the semaphore was removed, or another
 *   failure.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout);

/**
 * @brief Changes the semaphore's value by count in one operation, never
 * waiting, so that no concurrent acquire or release is lost.
 * @param[in] pSyncInfo the handle.
 * @param[in] count what to add; a negative count takes away, 0 changes
 *   nothing.
 * @param[out] pPrevCount when not null, the value before the change (stored
 *   before the change is tried, also when it is then refused); may be null.
 * @retval SM_STATUS_SUCCESS changed.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the value would pass 32767; nothing
 *   changes.
 * @retval SM_STATUS_UNSUCCESSFUL the system refuses (a negative count
 *   larger than the value), or the value cannot be read for pPrevCount.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle or a count above 32767.
 */
ZKVQAT_API int32_t OSSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount);

/**
 * @brief Frees a semaphore handle; a creator handle removes the semaphore
 * first.
 * @param[in] pSyncInfo the handle; null or another kind is ignored.
 */
ZKVQAT_API void OSSemaphoreDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Events
 *
 * An event is a System V semaphore of value 1 (signalled) or 0.  A wait on
 * an automatic-reset event takes the signal; on a manual-reset event it
 * leaves the event signalled until OSEventReset().  Several sets before one
 * wait release one waiter.  Each operation is one semaphore operation, so
 * a set, reset or wait beside another is never lost or undone.
 *
 * The manual-reset property is shared through a lock, held by the creating
 * process, on record semID of ".sharedipc": OSEventOpen() in another
 * process sees it, and the creating process answers its own opens from
 * what it holds.  An event whose creating process ended opens as
 * automatic-reset.  Names, creator handles and Destroy are as for
 * semaphores.
 * @{
 */

/**
 * @brief Makes an event, or a creator handle on the existing event of a
 * name (its state unchanged).
 *
 * A manual-reset event needs ".sharedipc" (so OSSyncInfoAttach(), named or
 * not).  A creator that finds the marker held by another process's creator
 * also gets a manual-reset handle, but holds no marker.
 * @param[in] pName the name, or null for a private event.
 * @param[in] manualReset 1 for manual reset; any other value for automatic
 *   reset.
 * @param[in] initialState 1 to start a new event signalled; any other value
 *   starts it not signalled.
 * @return the handle, released with OSEventDestroy(); null for an empty
 *   name, a name without a key, a set that cannot be made, a manual-reset
 *   event whose marker cannot be taken (the semaphore is then removed), or
 *   no memory.
 */
ZKVQAT_API OSSyncInfo* OSEventCreate(const char* pName, uint16_t manualReset,
                                     uint16_t initialState);

/**
 * @brief Opens the existing event of a name, finding out whether it is
 * manual-reset.
 * @param[in] pName the name.
 * @return the handle, released with OSEventDestroy(); null for a null or
 *   empty name, a name without a key or without an event, ".sharedipc" that
 *   cannot be used, or no memory.
 */
ZKVQAT_API OSSyncInfo* OSEventOpen(const char* pName);

/**
 * @brief Waits until the event is signalled; an automatic-reset event is
 * left not signalled.
 * @param[in] pSyncInfo the handle.
 * @param[in] timeout how long to wait.
 * @retval SM_STATUS_SUCCESS the event was signalled.
 * @retval SM_STATUS_TIMEOUT it stayed not signalled.
 * @retval SM_STATUS_UNSUCCESSFUL the event was removed, or another failure.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout);

/**
 * @brief Makes the event signalled; an event already signalled stays so.
 * @param[in] pSyncInfo the handle.
 * @retval SM_STATUS_SUCCESS signalled.
 * @retval SM_STATUS_UNSUCCESSFUL the event was removed, or another failure.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSEventSet(OSSyncInfo* pSyncInfo);

/**
 * @brief Makes the event not signalled.
 *
 * Whether the system did is not looked at: the reset of a removed event
 * gives 0 as well.
 * @param[in] pSyncInfo the handle.
 * @retval SM_STATUS_SUCCESS asked.
 * @retval SM_STATUS_UNSUCCESSFUL the record holds no semaphore
 *   (identifier 0).
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSEventReset(OSSyncInfo* pSyncInfo);

/**
 * @brief The same as OSEventSet(), for both kinds: the event stays
 * signalled until a wait on an automatic-reset event or a reset.
 * @param[in] pSyncInfo the handle.
 * @retval SM_STATUS_SUCCESS signalled.
 * @retval SM_STATUS_UNSUCCESSFUL the event was removed, or another failure.
 * @retval SM_STATUS_BAD_OBJECT a handle of another kind.
 * @retval SM_STATUS_INVALID_PARAMETER a null handle.
 */
ZKVQAT_API int32_t OSEventPulse(OSSyncInfo* pSyncInfo);

/**
 * @brief Frees an event handle; a creator handle removes the event first.
 *
 * The marker of a manual-reset event is released when the creating
 * process's last creator handle that took it is destroyed.
 * @param[in] pSyncInfo the handle; null or another kind is ignored.
 */
ZKVQAT_API void OSEventDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Named shared memory
 *
 * A named area is the System V segment of its name's key, with a guard: the
 * semaphore of the same key, which the creating process holds (value 0)
 * and the system gives back (value 1) when that process ends, however it
 * ends.  An area whose guard is free is orphaned: openers refuse it and a
 * creator takes it over.  The memory itself is not synchronised: guard it
 * with a named mutex or semaphore.  There is no unnamed shared memory.
 *
 * By the state of the name:
 * - never made, or removed: Create makes segment and guard (an owner
 *   handle); Open gives null;
 * - live (the guard is held): Create gives null; Open attaches;
 * - orphaned (the creator ended without Free): Create takes the area over
 *   (no owner); Open gives null;
 * - guard left, segment gone: Create makes a segment (an owner handle);
 *   Open gives null.
 * @{
 */

/**
 * @brief Makes, attaches and guards a zero-filled area, or takes over an
 * orphaned one with its contents.
 *
 * A failed create never removes a segment that existed before the call.  A
 * creator that sees the guard free but finds it taken by a rival creator
 * in the meantime gives null instead of waiting.
 * @param[in] pName the name.
 * @param[in] size the size in bytes of a new segment; an orphaned one is
 *   taken over when it holds at least size bytes.
 * @return the handle (isOwner 1 when the segment is new, 0 for one taken
 *   over), released with OSSharedMemFree(); null for a null or empty name,
 *   a name without a key, an area a live creator holds, an orphan smaller
 *   than size, a segment without a guard, a size of 0 for a new segment, a
 *   segment or guard that cannot be made or attached, or no memory.
 */
ZKVQAT_API OSSyncInfo* OSSharedMemCreate(const char* pName, uint32_t size);

/**
 * @brief Attaches the area of a live creator; the opener does not take the
 * guard.
 *
 * The size is known by agreement with the creator; nothing reports it.
 * @param[in] pName the name.
 * @return the handle, released with OSSharedMemFree(); null for a null or
 *   empty name, a name without a key, no segment, an orphaned area, or a
 *   segment that cannot be attached.
 */
ZKVQAT_API OSSyncInfo* OSSharedMemOpen(const char* pName);

/**
 * @brief Where the area is attached in this process.
 * @param[in] pSyncInfo the handle.
 * @return the address; null for a null handle or one of another kind.
 */
ZKVQAT_API void* OSSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo);

/**
 * @brief Detaches the area and frees the handle.
 *
 * An owner handle also removes the segment (the system destroys it after
 * the last detach; its key is free at once) and the guard.  A creator that
 * took over an orphan (no owner) keeps holding the guard until its process
 * ends.
 * @param[in] pSyncInfo the handle; null or another kind is ignored.
 */
ZKVQAT_API void OSSharedMemFree(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name The system log
 * @{
 */

/**
 * @brief Sends an event to the system log.
 *
 * The message is "<category> EventID: <ID>  <description>": the category's
 * name (GetCategoryUTF8StrFromCatID()), the ID in unsigned decimal, two
 * blanks and the description, every carriage return made a blank, at most
 * 2047 bytes (a longer description is cut at a character boundary).  It is
 * sent with the facility LOG_DAEMON and the priority LOG_ERR for event
 * type 1, LOG_WARNING for 2 and LOG_INFO for any other, as exactly the
 * datagram that openlog(pSource, LOG_NDELAY, LOG_DAEMON), syslog() and
 * closelog() would send, and the process's log mask applies.  The
 * process's own openlog() settings are neither used nor changed, so calls
 * from several threads never mix their identities.
 * @param[in] eventType the event type (see @ref evtlog).
 * @param[in] categoryID the category, 1 to 6.
 * @param[in] eventID the event ID.
 * @param[in] pSource the identity; null for the program's name.
 * @param[in] pDescription the description; null for none.
 * @param[in] pData not used.
 * @param[in] dataLen not used.
 * @retval SM_STATUS_SUCCESS the message was sent, or no system logger
 *   listens.
 * @retval SM_STATUS_UNSUCCESSFUL a category outside 1 to 6; nothing is
 *   sent.
 */
ZKVQAT_API int32_t OSAppendToSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                                    const char* pSource, const char* pDescription,
                                    const void* pData, uint32_t dataLen);

/** @brief Replaces every carriage return (byte 0x0D) of a text by a blank,
 *  in place.
 *  @param[in,out] pText the zero-terminated text; null is ignored. */
ZKVQAT_API void RemoveCarriageReturns(char* pText);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSUPT_H */
