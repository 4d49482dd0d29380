// filelock.hpp - holding a file lock (a named mutex named after the file's
// path) for the length of one call.
#pragma once

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

namespace zkvqat {

// Holds a file lock for one call: created, taken, released and destroyed.
class FileLockGuard {
 public:
  explicit FileLockGuard(const char* path) : handle_(SUPTMiscFileLockCreate(path)) {}
  FileLockGuard(const FileLockGuard&) = delete;
  FileLockGuard& operator=(const FileLockGuard&) = delete;
  ~FileLockGuard() {
    if (locked_) SUPTMiscFileUnLock(handle_);
    if (handle_ != nullptr) SUPTMiscFileLockDestroy(handle_);
  }
  // Takes the lock: SM_STATUS_SUCCESS, or the status to return.
  int32_t take(uint16_t waitFlag) {
    if (handle_ == nullptr) return SM_STATUS_NO_MEMORY;
    locked_ = SUPTMiscFileLock(handle_, waitFlag) == 1;
    return locked_ ? SM_STATUS_SUCCESS : SM_STATUS_LOCK_FAILED;
  }

 private:
  OSSyncInfo* handle_;
  bool locked_ = false;
};

}  // namespace zkvqat
