// filelock.cpp - cross-process file locks over named mutexes.
//
// A file lock is the named mutex whose name is the protected file's path.
// The named mutex alone serves threads badly: two handles of one name in one
// process do not exclude each other's threads (the file lock belongs to the
// process), and destroying one closes its descriptor, which drops the
// process's lock held through the other.  Locks are commonly created per
// call, by whichever thread needs the file, so every create of one path text
// in this process shares one handle: a table from path text to handle and
// reference count, guarded by a static mutex.  The last destroy of a path
// destroys the mutex.
//
// The table lock is held only inside create and destroy, never across a wait
// for the file lock.  fork() takes it around the fork so that the child of a
// multithreaded parent never inherits it held.
#include <zkvqat/suptmisc.h>

#include <zkvqat/lxsupt.h>

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"
#include "internal/sync.hpp"

namespace {

// One per path text in use: the block holds the entry and, after it, the path.
struct Entry {
  Entry* next;
  OSSyncInfo* handle;
  uint32_t refs;
  const char* path;
};

pthread_mutex_t g_tableLock = PTHREAD_MUTEX_INITIALIZER;
Entry* g_entries = nullptr;
pthread_once_t g_atforkOnce = PTHREAD_ONCE_INIT;

void LockTable() {
  pthread_mutex_lock(&g_tableLock);
}
void UnlockTable() {
  pthread_mutex_unlock(&g_tableLock);
}
void RegisterForkHandlers() {
  pthread_atfork(LockTable, UnlockTable, UnlockTable);
}

// With the table lock held: the link that points at the entry of handle, or
// null.
Entry** FindByHandle(OSSyncInfo* handle) {
  for (Entry** link = &g_entries; *link != nullptr; link = &(*link)->next)
    if ((*link)->handle == handle) return link;
  return nullptr;
}

}  // namespace

extern "C" {

OSSyncInfo* SUPTMiscFileLockCreate(const char* pPathFileName) {
  if (pPathFileName == nullptr) return nullptr;
  pthread_once(&g_atforkOnce, RegisterForkHandlers);

  zkvqat::MutexGuard guard(g_tableLock);
  for (Entry* e = g_entries; e != nullptr; e = e->next) {
    if (std::strcmp(e->path, pPathFileName) == 0) {
      ++e->refs;
      return e->handle;
    }
  }

  const size_t pathSize = std::strlen(pPathFileName) + 1;
  auto block = zkvqat::HeapPtr<char>::allocate(sizeof(Entry) + pathSize);
  if (!block) return nullptr;
  OSSyncInfo* handle = OSMutexCreate(pPathFileName);
  if (handle == nullptr) return nullptr;
  char* path = block.get() + sizeof(Entry);
  std::memcpy(path, pPathFileName, pathSize);
  auto* entry = new (block.release()) Entry{g_entries, handle, 1, path};
  g_entries = entry;
  return handle;
}

uint16_t SUPTMiscFileLock(OSSyncInfo* pFileLock, uint16_t waitFlag) {
  if (pFileLock == nullptr) return 0;
  const uint32_t timeout = waitFlag == 1 ? SM_WAIT_INFINITE : 0;
  return OSMutexLock(pFileLock, timeout) == SM_STATUS_SUCCESS ? 1 : 0;
}

void SUPTMiscFileUnLock(OSSyncInfo* pFileLock) {
  if (pFileLock != nullptr) OSMutexUnLock(pFileLock);
}

void SUPTMiscFileLockDestroy(OSSyncInfo* pFileLock) {
  if (pFileLock == nullptr) return;
  zkvqat::MutexGuard guard(g_tableLock);
  Entry** link = FindByHandle(pFileLock);
  if (link == nullptr) {
    // Not made by SUPTMiscFileLockCreate: a plain mutex handle.
    OSMutexDestroy(pFileLock);
    return;
  }
  Entry* entry = *link;
  if (--entry->refs != 0) return;
  *link = entry->next;
  OSMutexDestroy(entry->handle);
  std::free(entry);
}

}  // extern "C"
