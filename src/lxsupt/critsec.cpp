// critsec.cpp - in-process critical sections: default POSIX mutexes, each in
// its own heap block whose address is the handle.
#include <zkvqat/lxsupt.h>

#include "internal/heap.hpp"

pthread_mutex_t* OSInitCriticalSection(void) {
  auto mutex = zkvqat::HeapPtr<pthread_mutex_t>::allocate(1);
  if (!mutex) return nullptr;
  if (pthread_mutex_init(mutex.get(), nullptr) != 0) return nullptr;
  return mutex.release();
}

void OSEnterCriticalSection(pthread_mutex_t* pCriticalSection) {
  if (pCriticalSection != nullptr) pthread_mutex_lock(pCriticalSection);
}

void OSExitCriticalSection(pthread_mutex_t* pCriticalSection) {
  if (pCriticalSection != nullptr) pthread_mutex_unlock(pCriticalSection);
}

void OSDeleteCriticalSection(pthread_mutex_t* pCriticalSection) {
  if (pCriticalSection == nullptr) return;
  pthread_mutex_destroy(pCriticalSection);
  std::free(pCriticalSection);
}
