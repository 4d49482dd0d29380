// mutex.cpp - in-process and named mutexes.
//
// An unnamed mutex is a heap POSIX mutex whose address the record keeps in
// lockFD.  A named mutex takes two stages: its in-process mutex
// (pLocalMutex) serialises the threads of this process that share the
// handle, then a whole-file lockf lock on its lock file excludes other
// processes.  Where this process may not open the lock file (EACCES), record
// IPC_SHARED_LOCK_RECORD of ".sharedipc" stands in for it.  Only a fully
// taken lock is left held: when the second stage fails, the first is
// released again.  A failed unlock of the second stage keeps the first held,
// so the handle stays locked rather than half released.
//
// An unbounded wait for the lock file ends only with the lock or a failure:
// a signal that interrupts it (a handler installed without SA_RESTART) does
// not end it, the wait goes on.  A bounded wait counts an interrupted try as
// one that found the lock held.
//
// The lock file is opened close-on-exec: after an exec nothing could release
// its lock any more.  Its offset stays 0 (it is never read or written), so a
// lockf lock of length 0 covers the whole file.  Lock and unlock allocate
// nothing.
#include <zkvqat/lxsupt.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "internal/heap.hpp"
#include "internal/poll.hpp"
#include "internal/sync.hpp"

namespace {

constexpr mode_t kLockFileMode = 0660;

using zkvqat::UnnamedMutexOf;

bool UsesSharedRecord(const OSSyncInfo* pSync) {
  return pSync->u.mutex.lockFD == IPC_SHARED_LOCK_RECORD;
}

// The common path of OSMutexCreate and OSMutexOpen; openFlags says whether a
// missing lock file is created.
OSSyncInfo* MakeMutex(const char* pName, int openFlags) {
  zkvqat::HeapPtr<OSSyncInfo> sync(OSSyncInfoAlloc(pName, sizeof(OSSyncInfo), OSSYNC_MUTEX));
  if (!sync) return nullptr;

  if (pName == nullptr) {
    pthread_mutex_t* mutex = CreateLocalMutex();
    if (mutex == nullptr) return nullptr;
    sync->u.mutex.pLocalMutex = nullptr;
    sync->u.mutex.lockFD = reinterpret_cast<intptr_t>(mutex);
    return sync.release();
  }

  sync->u.mutex.pLocalMutex = CreateLocalMutex();
  if (sync->u.mutex.pLocalMutex == nullptr) return nullptr;
  const int fd = open(sync->pName, O_RDWR | O_CLOEXEC | openFlags, kLockFileMode);
  if (fd >= 0) {
    sync->u.mutex.lockFD = fd;
  } else if (errno == EACCES) {
    sync->u.mutex.lockFD = IPC_SHARED_LOCK_RECORD;
  } else {
    DestroyLocalMutex(sync->u.mutex.pLocalMutex);
    return nullptr;
  }
  return sync.release();
}

// lockf with cmd (F_LOCK or F_ULOCK), tried again while a signal interrupts
// it: 0 or -1.
int LockfRetrying(int fd, int cmd) {
  int rc;
  do {
    rc = lockf(fd, cmd, 0);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Stage two of a named lock: the lock file or the shared record.  Returns
// 0, SM_STATUS_TIMEOUT or -1; the caller releases stage one on failure.
int32_t LockAcrossProcesses(const OSSyncInfo* pSync, uint32_t timeout) {
  if (UsesSharedRecord(pSync)) return LockIPCFileRecord(IPC_SHARED_LOCK_RECORD, timeout);
  const int fd = static_cast<int>(pSync->u.mutex.lockFD);
  if (timeout == SM_WAIT_INFINITE)
    return LockfRetrying(fd, F_LOCK) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
  // Every failure of a try counts as the lock being held elsewhere.
  return zkvqat::PollWait(timeout, [fd] {
    return lockf(fd, F_TLOCK, 0) == 0 ? zkvqat::Attempt::kDone : zkvqat::Attempt::kBusy;
  });
}

}  // namespace

extern "C" {

pthread_mutex_t* CreateLocalMutex(void) {
  auto mutex = zkvqat::HeapPtr<pthread_mutex_t>::allocate(1);
  if (!mutex) return nullptr;
  pthread_mutex_init(mutex.get(), nullptr);
  return mutex.release();
}

void DestroyLocalMutex(pthread_mutex_t* pMutex) {
  if (pMutex == nullptr) return;
  pthread_mutex_destroy(pMutex);
  std::free(pMutex);
}

int32_t WaitForLocalMutex(pthread_mutex_t* pMutex, uint32_t timeout) {
  if (pMutex == nullptr) return SM_STATUS_UNSUCCESSFUL;
  if (timeout == SM_WAIT_INFINITE)
    return pthread_mutex_lock(pMutex) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
  return zkvqat::PollWait(timeout, [pMutex] {
    const int rc = pthread_mutex_trylock(pMutex);
    if (rc == 0) return zkvqat::Attempt::kDone;
    return rc == EBUSY ? zkvqat::Attempt::kBusy : zkvqat::Attempt::kFailed;
  });
}

int32_t ReleaseLocalMutex(pthread_mutex_t* pMutex) {
  if (pMutex == nullptr) return SM_STATUS_UNSUCCESSFUL;
  return pthread_mutex_unlock(pMutex) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

OSSyncInfo* OSMutexCreate(const char* pName) {
  return MakeMutex(pName, O_CREAT);
}

OSSyncInfo* OSMutexOpen(const char* pName) {
  if (pName == nullptr) return nullptr;
  return MakeMutex(pName, 0);
}

int32_t OSMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  if (pSyncInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (pSyncInfo->syncType != OSSYNC_MUTEX) return SM_STATUS_BAD_OBJECT;

  if (pSyncInfo->pName == nullptr) return WaitForLocalMutex(UnnamedMutexOf(pSyncInfo), timeout);

  const int32_t rc = WaitForLocalMutex(pSyncInfo->u.mutex.pLocalMutex, timeout);
  if (rc != SM_STATUS_SUCCESS) return rc;
  const int32_t across = LockAcrossProcesses(pSyncInfo, timeout);
  if (across != SM_STATUS_SUCCESS) ReleaseLocalMutex(pSyncInfo->u.mutex.pLocalMutex);
  return across;
}

int32_t OSMutexUnLock(OSSyncInfo* pSyncInfo) {
  if (pSyncInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (pSyncInfo->syncType != OSSYNC_MUTEX) return SM_STATUS_BAD_OBJECT;

  if (pSyncInfo->pName == nullptr) return ReleaseLocalMutex(UnnamedMutexOf(pSyncInfo));

  if (UsesSharedRecord(pSyncInfo)) {
    if (UnlockIPCFileRecord(IPC_SHARED_LOCK_RECORD) != SM_STATUS_SUCCESS)
      return SM_STATUS_UNSUCCESSFUL;
  } else {
    if (LockfRetrying(static_cast<int>(pSyncInfo->u.mutex.lockFD), F_ULOCK) != 0)
      return SM_STATUS_UNSUCCESSFUL;
  }
  ReleaseLocalMutex(pSyncInfo->u.mutex.pLocalMutex);
  return SM_STATUS_SUCCESS;
}

void OSMutexDestroy(OSSyncInfo* pSyncInfo) {
  if (pSyncInfo == nullptr || pSyncInfo->syncType != OSSYNC_MUTEX) return;
  if (pSyncInfo->pName != nullptr) {
    DestroyLocalMutex(pSyncInfo->u.mutex.pLocalMutex);
    pSyncInfo->u.mutex.pLocalMutex = nullptr;
    // Closing the descriptor drops a lock held through it; a held shared
    // record stays held until detach.
    if (!UsesSharedRecord(pSyncInfo)) close(static_cast<int>(pSyncInfo->u.mutex.lockFD));
  } else {
    DestroyLocalMutex(UnnamedMutexOf(pSyncInfo));
  }
  pSyncInfo->u.mutex.lockFD = 0;
  std::free(pSyncInfo);
}

}  // extern "C"
