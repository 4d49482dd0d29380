// sharedmem.cpp - named shared memory: a System V segment found through its
// name's key, with a guard semaphore of the same key.
//
// The process that creates an area takes the guard with the undo flag, so
// the system gives it back when that process ends, however it ends.  A
// guard at 1 therefore means that no creator is alive: openers refuse such
// an orphaned area, and a new creator takes it over.  Concurrent creates of
// one name are settled by the exclusive creation of the segment and by the
// guard: a creator that finds the guard taken by another in the meantime
// gives up instead of waiting for that one to end.  A failed create or open
// never removes a segment that existed before the call.
#include <zkvqat/lxsupt.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdlib>

#include "internal/heap.hpp"
#include "internal/sysvsem.hpp"

namespace {

// What shmat returns on failure.
void* const kNotAttached = reinterpret_cast<void*>(-1);  // NOLINT(performance-no-int-to-ptr)

// The record of a named area with its key; null when there is none.
zkvqat::HeapPtr<OSSyncInfo> AllocArea(const char* pName, int32_t& key) {
  zkvqat::HeapPtr<OSSyncInfo> sync;
  if (pName == nullptr) return sync;
  sync.reset(OSSyncInfoAlloc(pName, sizeof(OSSyncInfo), OSSYNC_SHAREDMEM));
  if (!sync) return sync;
  OSSyncSharedMemFields& shm = sync->u.shm;
  shm.pAddress = nullptr;
  shm.semID = 0;
  shm.shmID = -1;
  shm.isOwner = 0;
  key = GetUniqueKeyFromStr(sync->pName);
  if (key == 0) sync.reset();
  return sync;
}

// Whether a guard is free (no live creator holds it): one try to take it,
// given back at once.
bool GuardIsFree(int32_t semID) {
  if (WaitForSemaphore(semID, 0) != SM_STATUS_SUCCESS) return false;
  ReleaseSemaphore(semID);
  return true;
}

}  // namespace

extern "C" {

OSSyncInfo* OSSharedMemCreate(const char* pName, uint32_t size) {
  int32_t key = 0;
  zkvqat::HeapPtr<OSSyncInfo> sync = AllocArea(pName, key);
  if (!sync) return nullptr;
  OSSyncSharedMemFields& shm = sync->u.shm;

  shm.semID = OpenSemaphore(key);
  const bool guarded = shm.semID != 0;
  if (guarded && !GuardIsFree(shm.semID)) return nullptr;  // a live creator holds it

  int id = shmget(key, size, IPC_CREAT | IPC_EXCL | zkvqat::kIpcObjectMode);
  if (id >= 0) {
    shm.isOwner = 1;
  } else if (errno == EEXIST && guarded) {
    // Orphaned: taken over, when it is large enough.
    id = shmget(key, size, zkvqat::kIpcObjectMode);
    if (id < 0) return nullptr;
  } else {
    return nullptr;
  }
  shm.shmID = id;

  void* address = shmat(id, nullptr, 0);
  if (address == kNotAttached) {
    if (shm.isOwner == 1) shmctl(id, IPC_RMID, nullptr);
    shm.shmID = -1;
    return nullptr;
  }
  shm.pAddress = address;
  if (!guarded) {
    shm.semID = CreateSemaphore(key, 1);
    if (shm.semID == 0) {
      shmdt(address);
      shmctl(id, IPC_RMID, nullptr);
      return nullptr;
    }
  }
  // Without waiting: a guard taken since it was seen free belongs to a
  // creator that is alive and uses the segment now, so it stays in place.
  if (WaitForSemaphoreUndo(shm.semID, 0) != SM_STATUS_SUCCESS) {
    shmdt(address);
    return nullptr;
  }
  return sync.release();
}

OSSyncInfo* OSSharedMemOpen(const char* pName) {
  int32_t key = 0;
  zkvqat::HeapPtr<OSSyncInfo> sync = AllocArea(pName, key);
  if (!sync) return nullptr;
  OSSyncSharedMemFields& shm = sync->u.shm;

  shm.semID = OpenSemaphore(key);
  if (shm.semID != 0 && GuardIsFree(shm.semID)) return nullptr;  // orphaned
  const int id = shmget(key, 0, zkvqat::kIpcObjectMode);
  if (id < 0) return nullptr;
  shm.shmID = id;
  void* address = shmat(id, nullptr, 0);
  if (address == kNotAttached) {
    shm.shmID = -1;
    return nullptr;
  }
  shm.pAddress = address;
  return sync.release();
}

void* OSSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo) {
  if (pSyncInfo == nullptr || pSyncInfo->syncType != OSSYNC_SHAREDMEM) return nullptr;
  return pSyncInfo->u.shm.pAddress;
}

void OSSharedMemFree(OSSyncInfo* pSyncInfo) {
  if (pSyncInfo == nullptr || pSyncInfo->syncType != OSSYNC_SHAREDMEM) return;
  OSSyncSharedMemFields& shm = pSyncInfo->u.shm;
  shmdt(shm.pAddress);
  shm.pAddress = nullptr;
  if (shm.isOwner == 1) {
    // The key is free at once; the system destroys the segment after the
    // last process detaches.
    shmctl(shm.shmID, IPC_RMID, nullptr);
    shm.shmID = -1;
    ReleaseSemaphore(shm.semID);
    DestroySemaphore(shm.semID);
  }
  shm.semID = 0;
  std::free(pSyncInfo);
}

}  // extern "C"
