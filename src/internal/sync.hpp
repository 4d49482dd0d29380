// sync.hpp - scoped locking of POSIX mutexes inside the library, and the
// POSIX mutex behind an unnamed mutex handle.
#pragma once

#include <zkvqat/lxsupt.h>

#include <pthread.h>

namespace zkvqat {

// An unnamed mutex handle keeps its heap POSIX mutex in lockFD.
inline pthread_mutex_t* UnnamedMutexOf(const OSSyncInfo* pSync) noexcept {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the record's field holds a pointer
  return reinterpret_cast<pthread_mutex_t*>(pSync->u.mutex.lockFD);
}

class MutexGuard {
 public:
  explicit MutexGuard(pthread_mutex_t& m) noexcept : m_(m) { pthread_mutex_lock(&m_); }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;
  ~MutexGuard() { pthread_mutex_unlock(&m_); }

 private:
  pthread_mutex_t& m_;
};

}  // namespace zkvqat
