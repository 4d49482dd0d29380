// sync.hpp - scoped locking of POSIX mutexes inside the library.
#pragma once

#include <pthread.h>

namespace zkvqat {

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
