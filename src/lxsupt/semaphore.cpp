// semaphore.cpp - counting semaphores, one System V semaphore each.
//
// A named semaphore is found through its name's key in the name-to-key
// registry, so every process that names it reaches the same set; an unnamed
// one is a private set that only its handle knows.  Values stay within
// 0..32767, the system's limit per semaphore.
#include <zkvqat/lxsupt.h>

#include <sys/sem.h>

#include <cerrno>
#include <cstdlib>

#include "internal/heap.hpp"
#include "internal/sysvsem.hpp"

namespace {

// The common path of create and open: the record with its semaphore, or
// null.  find() maps the key (0 for an unnamed semaphore) to the set.
template <typename Find>
OSSyncInfo* MakeSemaphore(const char* pName, uint16_t isCreator, Find find) {
  zkvqat::HeapPtr<OSSyncInfo> sync(OSSyncInfoAlloc(pName, sizeof(OSSyncInfo), OSSYNC_SEMAPHORE));
  if (!sync) return nullptr;
  int32_t key = 0;
  if (pName != nullptr) {
    key = GetUniqueKeyFromStr(sync->pName);
    if (key == 0) return nullptr;
  }
  sync->u.sem.semID = find(key);
  if (sync->u.sem.semID == 0) return nullptr;
  sync->u.sem.isCreator = isCreator;
  return sync.release();
}

int32_t CheckHandle(const OSSyncInfo* pSync) {
  if (pSync == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return pSync->syncType == OSSYNC_SEMAPHORE ? SM_STATUS_SUCCESS : SM_STATUS_BAD_OBJECT;
}

}  // namespace

extern "C" {

OSSyncInfo* OSSemaphoreCreate(const char* pName, int32_t initialCount) {
  if (initialCount > OS_SEMAPHORE_MAX_COUNT) return nullptr;
  return MakeSemaphore(pName, 1,
                       [initialCount](int32_t key) { return CreateSemaphore(key, initialCount); });
}

OSSyncInfo* OSSemaphoreOpen(const char* pName) {
  if (pName == nullptr) return nullptr;
  return MakeSemaphore(pName, 0, OpenSemaphore);
}

int32_t OSSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  if (const int32_t st = CheckHandle(pSyncInfo); st != SM_STATUS_SUCCESS) return st;
  return WaitForSemaphore(pSyncInfo->u.sem.semID, timeout);
}

int32_t OSSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount) {
  if (pSyncInfo == nullptr || count > OS_SEMAPHORE_MAX_COUNT) return SM_STATUS_INVALID_PARAMETER;
  if (pSyncInfo->syncType != OSSYNC_SEMAPHORE) return SM_STATUS_BAD_OBJECT;
  const int semID = pSyncInfo->u.sem.semID;
  if (pPrevCount != nullptr) {
    const int previous = zkvqat::SemValue(semID);
    if (previous < 0) return SM_STATUS_UNSUCCESSFUL;
    *pPrevCount = previous;
  }
  // An operation of 0 would wait for the value to become 0: there is
  // nothing to change.  No value is large enough for a count below -32767,
  // which one operation could not even express.
  if (count == 0) return SM_STATUS_SUCCESS;
  if (count < -OS_SEMAPHORE_MAX_COUNT) return SM_STATUS_UNSUCCESSFUL;
  // One operation, checked by the system against the limit, so that a
  // concurrent acquire or release is neither lost nor let past 32767.
  struct sembuf op = {0, static_cast<short>(count), IPC_NOWAIT};
  for (;;) {
    if (semop(semID, &op, 1) == 0) return SM_STATUS_SUCCESS;
    if (errno == EINTR) continue;
    return errno == ERANGE ? SM_STATUS_BUFFER_TOO_SMALL : SM_STATUS_UNSUCCESSFUL;
  }
}

void OSSemaphoreDestroy(OSSyncInfo* pSyncInfo) {
  if (CheckHandle(pSyncInfo) != SM_STATUS_SUCCESS) return;
  if (pSyncInfo->u.sem.isCreator == 1) DestroySemaphore(pSyncInfo->u.sem.semID);
  pSyncInfo->u.sem.semID = 0;
  std::free(pSyncInfo);
}

}  // extern "C"
