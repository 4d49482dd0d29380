// logfile.hpp - what the writers of the event logs share: file modes, the
// backup rule and the size of a log on disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <zkvqat/vqatsuptmod.h>

namespace zkvqat::evtlog {

// Log files (and their backups) are given this mode before they are opened,
// moved or removed.
constexpr mode_t kLogFileMode = 0664;
// Room for a log path and its backup name, terminator included.
constexpr std::size_t kPathRoom = 256;
// The maximum size of the notices a writer adds of its own accord.
constexpr uint32_t kNoticeMaxSize = 0x100000;

// The size of the file at path: true with *pSize when it exists and is a
// regular file.
bool LogFileSize(const char* path, uint64_t* pSize) noexcept;

// True when a log of size bytes must be moved to its backup before addSize
// bytes more are appended.
inline bool WouldReachMaximum(uint64_t size, uint32_t maxSize, uint64_t addSize) noexcept {
  return size + addSize >= maxSize;
}

// After a write that fell short: cuts the log back to size bytes, as far as
// the system lets it.  The caller reports the failed write either way.
inline void CutBack(int fd, off_t size) noexcept {
  if (ftruncate(fd, size) != 0) {
    // Nothing more can be done here.
  }
}

// Keeps the file lock of a log path made while the size table is attached,
// so that the appends to a log share one lock file instead of opening and
// closing it each time (the file lock handles of one path are shared in the
// process).  At most a few paths are kept, the least recently used let go
// first; OSFileLogMaxSizeRBTDetach lets go of all of them.
void KeepFileLock(const char* path) noexcept;
// Lets go of every file lock KeepFileLock kept.
void LetGoOfKeptLocks() noexcept;

// What a writer makes ready before its log is moved to the backup (the
// notice that opens the new file), called with the context just before the
// move; false, when memory ran out, leaves the log where it is.
using BeforeBackup = bool (*)(void* context) noexcept;

// With the log's file lock held: opens (creating it, and its directory,
// when missing) the log at path with the open flags into *pFd, gives its
// file the mode kLogFileMode and fills *pStat.  A log that would reach
// maxSize with addSize bytes more is first moved to its backup (*pBackedUp
// then true) and a new one opened, after before(context) made ready what
// the new file needs; when the new one cannot be opened, the backup goes
// back in place of the log.  *pCreated tells that the file opened was made
// by this call.  0; the log directory's failure; -1 when the file cannot be
// opened; SM_STATUS_NO_MEMORY when before failed (nothing open, the log not
// moved).
int32_t OpenLog(const char* path, int flags, uint32_t maxSize, uint64_t addSize, int* pFd,
                bool* pBackedUp, bool* pCreated, struct stat* pStat, BeforeBackup before = nullptr,
                void* context = nullptr) noexcept;

// With the log's file lock held: deletes the log at path (giving it the mode
// kLogFileMode first, so that a read-only log goes too).  0, or -1.
int32_t DeleteLockedLog(const char* path) noexcept;

// With the log's file lock held, for the length of an append: a log that
// OpenLog made is removed again unless the append succeeded (kept()), so
// that a failed append leaves no log behind where there was none.  When
// OpenLog moved the log to its backup first, the backup goes back in its
// place: the log is as it was, and the next append makes the backup again
// and writes its notice first.
class NewLogGuard {
 public:
  NewLogGuard(const char* path, bool created, bool backedUp) noexcept
      : path_(path), created_(created), backedUp_(backedUp) {}
  NewLogGuard(const NewLogGuard&) = delete;
  NewLogGuard& operator=(const NewLogGuard&) = delete;
  ~NewLogGuard();
  // Passes status on; a success keeps the log.
  int32_t kept(int32_t status) noexcept {
    if (status == SM_STATUS_SUCCESS) created_ = false;
    return status;
  }

 private:
  const char* path_;
  bool created_;
  bool backedUp_;
};

// With the log's file lock held: moves the log at path to its backup name
// (which replaces the previous backup).  0; -1 when the log does not exist
// (the previous backup then stays) or cannot be moved; the status of the
// backup name (SM_STATUS_BUFFER_TOO_SMALL for a path of 256 characters or
// more).
int32_t MoveLogToBackup(const char* path) noexcept;

}  // namespace zkvqat::evtlog
