// lock.cpp - the serialised entries of the formatter and the attach and
// detach of its process-wide mutex.
//
// Every call through OSvsnprintf runs under pGOSvsnprfLock, so that a caller
// holding it excludes all formatting; the formatter itself keeps no state
// between calls.  The lock's result is not looked at: before attach (and
// after detach) the handle is null, the lock call refuses it and the call
// runs unserialised.  The handle is read once per call so that the unlock
// goes to the mutex that was locked.
//
// The unnamed mutex that attach makes is locked and unlocked right here, as
// OSMutexLock and OSMutexUnLock would do it (with no time limit, on its
// POSIX mutex), which saves their calls; any other handle goes through them.
// The export context is applied and undone without a call too (it does
// nothing on Linux).
#include <zkvqat/zkvsnprf.h>

#include <pthread.h>

#include "engine.hpp"
#include "internal/exportcontext.hpp"
#include "internal/sync.hpp"

namespace {

// The POSIX mutex of an unnamed mutex handle, or null for any other handle.
pthread_mutex_t* PlainMutexOf(const OSSyncInfo* lock) noexcept {
  if (lock == nullptr || lock->syncType != OSSYNC_MUTEX || lock->pName != nullptr) return nullptr;
  return zkvqat::UnnamedMutexOf(lock);
}

__attribute__((always_inline)) inline int32_t LockedFormat(char* pBuf, uint32_t size,
                                                           uint32_t* pTruncated,
                                                           const char* pFormat,
                                                           va_list args) noexcept {
  OSSyncInfo* const lock = pGOSvsnprfLock;
  pthread_mutex_t* const mutex = PlainMutexOf(lock);
  if (mutex != nullptr) {
    pthread_mutex_lock(mutex);
  } else if (lock != nullptr) {
    (void)OSMutexLock(lock, SM_WAIT_INFINITE);
  }
  uint32_t context = 0;
  zkvqat::SetExportContext(&context, g_origECI);
  const int32_t stored = zkvqat::fmt::Format(pBuf, size, pTruncated, pFormat, args);
  zkvqat::ResetExportContext(&context);
  if (mutex != nullptr) {
    pthread_mutex_unlock(mutex);
  } else if (lock != nullptr) {
    (void)OSMutexUnLock(lock);
  }
  return stored;
}

}  // namespace

extern "C" {

OSSyncInfo* pGOSvsnprfLock = nullptr;
int16_t bGOSvsnprfInit = 0;
int16_t bGOSvsnprfInitStatus = 0;

int32_t OSvsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                    va_list args) {
  return LockedFormat(pBuf, size, pTruncated, pFormat, args);
}

int32_t OSsnprintf(char* pBuf, uint32_t size, const char* pFormat, ...) {
  va_list args;
  va_start(args, pFormat);
  const int32_t stored = LockedFormat(pBuf, size, nullptr, pFormat, args);
  va_end(args);
  return stored;
}

int32_t OSvsnprfAttach(void) {
  if (bGOSvsnprfInit != 1) {
    bGOSvsnprfInit = 1;
    pGOSvsnprfLock = OSMutexCreate(nullptr);
    // Set either way: after a detach the flag still holds the earlier
    // attach's 1, which a failed creation must not report.
    bGOSvsnprfInitStatus = pGOSvsnprfLock != nullptr ? 1 : 0;
  }
  return bGOSvsnprfInitStatus;
}

void OSvsnprfDetach(void) {
  if (bGOSvsnprfInit == 0) return;
  bGOSvsnprfInit = 0;
  OSSyncInfo* const lock = pGOSvsnprfLock;
  if (lock != nullptr) {
    // Cleared first: a call that starts now runs unserialised rather than
    // on a destroyed mutex.
    pGOSvsnprfLock = nullptr;
    OSMutexDestroy(lock);
  }
}

}  // extern "C"
