// event.cpp - automatic- and manual-reset events, one System V semaphore
// each: signalled while its value is 1, not signalled at 0.
//
// Every event operation is a single semaphore operation, so a set, reset or
// wait running beside another is never lost or undone.  A manual-reset
// event is marked by its creating process holding the record lock of
// ".sharedipc" whose number is the semaphore's identifier; openers in other
// processes probe it.  Record locks belong to the process, so a probe made
// by the creating process itself would succeed and its unlock would drop the
// marker: the process therefore keeps a table of the markers it holds, one
// entry per creator handle, and answers its own openers from it.  The
// marker is released when the last creator handle that took it goes.
//
// A child made by fork holds none of its parent's record locks, so it
// starts with an empty table.
#include <zkvqat/lxsupt.h>

#include <pthread.h>
#include <sys/sem.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "internal/heap.hpp"
#include "internal/sync.hpp"
#include "internal/sysvsem.hpp"

namespace {

// A marker this process holds, and the creator handle that took it.
struct Marker {
  Marker* next;
  int32_t semID;
  const OSSyncInfo* holder;
};

pthread_mutex_t g_markerLock = PTHREAD_MUTEX_INITIALIZER;
Marker* g_markers = nullptr;
pthread_once_t g_atforkOnce = PTHREAD_ONCE_INIT;

void LockMarkers() {
  pthread_mutex_lock(&g_markerLock);
}
void UnlockMarkers() {
  pthread_mutex_unlock(&g_markerLock);
}
void ForgetMarkersInChild() {
  while (g_markers != nullptr) std::free(std::exchange(g_markers, g_markers->next));
  UnlockMarkers();
}
void RegisterForkHandlers() {
  pthread_atfork(LockMarkers, UnlockMarkers, ForgetMarkersInChild);
}

// With the table locked: whether this process holds the marker of semID.
bool HoldsMarker(int32_t semID) {
  for (const Marker* m = g_markers; m != nullptr; m = m->next)
    if (m->semID == semID) return true;
  return false;
}

// Marks semID manual-reset for the creator handle holder.  Returns 0 when
// this process holds the marker now, SM_STATUS_TIMEOUT when another process
// holds it, -1 on failure.
int32_t TakeMarker(int32_t semID, const OSSyncInfo* holder) {
  pthread_once(&g_atforkOnce, RegisterForkHandlers);
  zkvqat::MutexGuard guard(g_markerLock);
  auto entry = zkvqat::HeapPtr<Marker>::allocate(1);
  if (!entry) return SM_STATUS_UNSUCCESSFUL;
  if (!HoldsMarker(semID)) {
    const int32_t rc = LockIPCFileRecord(static_cast<uint32_t>(semID), 0);
    if (rc != SM_STATUS_SUCCESS) return rc;
  }
  *entry.get() = Marker{g_markers, semID, holder};
  g_markers = entry.release();
  return SM_STATUS_SUCCESS;
}

// Forgets the marker taken for holder, and releases the record when no
// other creator handle of this process needs it.
void ReleaseMarker(int32_t semID, const OSSyncInfo* holder) {
  zkvqat::MutexGuard guard(g_markerLock);
  for (Marker** link = &g_markers; *link != nullptr; link = &(*link)->next) {
    if ((*link)->holder != holder) continue;
    std::free(std::exchange(*link, (*link)->next));
    if (!HoldsMarker(semID)) UnlockIPCFileRecord(static_cast<uint32_t>(semID));
    return;
  }
}

// Whether the event semID is manual-reset: 1 or 0, -1 when the record-lock
// file cannot be used.
int ProbeMarker(int32_t semID) {
  zkvqat::MutexGuard guard(g_markerLock);
  if (HoldsMarker(semID)) return 1;
  const auto record = static_cast<uint32_t>(semID);
  switch (LockIPCFileRecord(record, 0)) {
    case SM_STATUS_SUCCESS:
      UnlockIPCFileRecord(record);
      return 0;
    case SM_STATUS_TIMEOUT:
      return 1;
    default:
      return -1;
  }
}

int32_t CheckHandle(const OSSyncInfo* pSync) {
  if (pSync == nullptr) return SM_STATUS_INVALID_PARAMETER;
  return pSync->syncType == OSSYNC_EVENT ? SM_STATUS_SUCCESS : SM_STATUS_BAD_OBJECT;
}

// The record of a named event with the key of its name, or of an unnamed
// one with key 0; null when no key could be had.
zkvqat::HeapPtr<OSSyncInfo> AllocEvent(const char* pName, int32_t& key) {
  zkvqat::HeapPtr<OSSyncInfo> sync(OSSyncInfoAlloc(pName, sizeof(OSSyncInfo), OSSYNC_EVENT));
  key = 0;
  if (sync && pName != nullptr) {
    key = GetUniqueKeyFromStr(sync->pName);
    if (key == 0) sync.reset();
  }
  return sync;
}

}  // namespace

extern "C" {

OSSyncInfo* OSEventCreate(const char* pName, uint16_t manualReset, uint16_t initialState) {
  int32_t key = 0;
  zkvqat::HeapPtr<OSSyncInfo> sync = AllocEvent(pName, key);
  if (!sync) return nullptr;
  OSSyncEventFields& ev = sync->u.event;
  ev.semID = CreateSemaphore(key, initialState == 1 ? 1 : 0);
  if (ev.semID == 0) return nullptr;
  ev.isCreator = 1;
  ev.isManualReset = 0;
  if (manualReset == 1) {
    // Taken here, or held by another creator of the same event: either way
    // the event is manual-reset.
    if (TakeMarker(ev.semID, sync.get()) == SM_STATUS_UNSUCCESSFUL) {
      DestroySemaphore(ev.semID);
      return nullptr;
    }
    ev.isManualReset = 1;
  }
  return sync.release();
}

OSSyncInfo* OSEventOpen(const char* pName) {
  if (pName == nullptr) return nullptr;
  int32_t key = 0;
  zkvqat::HeapPtr<OSSyncInfo> sync = AllocEvent(pName, key);
  if (!sync) return nullptr;
  OSSyncEventFields& ev = sync->u.event;
  ev.semID = OpenSemaphore(key);
  if (ev.semID == 0) return nullptr;
  ev.isCreator = 0;
  const int manual = ProbeMarker(ev.semID);
  if (manual < 0) return nullptr;
  ev.isManualReset = static_cast<uint16_t>(manual);
  return sync.release();
}

int32_t OSEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  if (const int32_t st = CheckHandle(pSyncInfo); st != SM_STATUS_SUCCESS) return st;
  const OSSyncEventFields& ev = pSyncInfo->u.event;
  if (ev.isManualReset != 1) return WaitForSemaphore(ev.semID, timeout);
  // Waits for a value of at least 1 and leaves it as it was.
  struct sembuf ops[] = {{0, -1, 0}, {0, 1, 0}};
  return zkvqat::SemOpWait(ev.semID, ops, 2, timeout);
}

int32_t OSEventSet(OSSyncInfo* pSyncInfo) {
  if (const int32_t st = CheckHandle(pSyncInfo); st != SM_STATUS_SUCCESS) return st;
  // From 0 to 1; refused while the value is above 0, where the event simply
  // stays signalled.
  struct sembuf ops[] = {{0, 0, IPC_NOWAIT}, {0, 1, IPC_NOWAIT}};
  for (;;) {
    if (semop(pSyncInfo->u.event.semID, ops, 2) == 0 || errno == EAGAIN) return SM_STATUS_SUCCESS;
    if (errno != EINTR) return SM_STATUS_UNSUCCESSFUL;
  }
}

int32_t OSEventReset(OSSyncInfo* pSyncInfo) {
  if (const int32_t st = CheckHandle(pSyncInfo); st != SM_STATUS_SUCCESS) return st;
  return ResetSemaphore(pSyncInfo->u.event.semID);
}

int32_t OSEventPulse(OSSyncInfo* pSyncInfo) {
  return OSEventSet(pSyncInfo);
}

void OSEventDestroy(OSSyncInfo* pSyncInfo) {
  if (CheckHandle(pSyncInfo) != SM_STATUS_SUCCESS) return;
  OSSyncEventFields& ev = pSyncInfo->u.event;
  if (ev.isCreator == 1) {
    if (ev.isManualReset == 1) ReleaseMarker(ev.semID, pSyncInfo);
    DestroySemaphore(ev.semID);
  }
  ev.semID = 0;
  std::free(pSyncInfo);
}

}  // extern "C"
