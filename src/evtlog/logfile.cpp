// logfile.cpp - log directories, deletion, the one-generation backup and the
// process-wide table of maximum log sizes.
//
// Every change of a log file happens under the file lock named after its
// path.  The size test that decides a backup is made again under that lock
// before the log is moved: several writers that find the log full at once
// then make one backup, and the others append to the new file, instead of
// each moving the log in turn and the last move replacing the backup that
// held the events of the first.
//
// The size table is a red-black tree of EvtLogMaxSizeNode records, ordered by
// their paths, under an unnamed mutex that is never held together with a
// file lock.  Before OSFileLogMaxSizeRBTAttach (and after the detach) the
// handle is null: the lock calls refuse it and the table is used unlocked.
#include <zkvqat/evtlog.h>

#include <zkvqat/pstore.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "evtlog/logfile.hpp"
#include "internal/filelock.hpp"
#include "internal/heap.hpp"
#include "internal/sync.hpp"

namespace zkvqat::evtlog {

bool LogFileSize(const char* path, uint64_t* pSize) noexcept {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *pSize = static_cast<uint64_t>(st.st_size);
  return true;
}

namespace {

// The file locks kept for appends (KeepFileLock), with the mutex that guards
// them; it is never held while a file lock is waited for.
struct KeptLock {
  OSSyncInfo* handle;
  uint64_t lastUse;
  char path[kPathRoom];
};
constexpr int kKeptLocks = 4;
pthread_mutex_t g_keptLock = PTHREAD_MUTEX_INITIALIZER;
KeptLock g_kept[kKeptLocks];
uint64_t g_keptClock = 0;

// The backup name of path in a buffer of kPathRoom bytes.
int32_t BackupNameOf(const char* path, char* backup) noexcept {
  uint32_t size = kPathRoom;
  return GetBackupXMLLogPathFileName(path, backup, &size);
}

int32_t MoveToBackup(const char* path, const char* backup) noexcept {
  // Without a log there is nothing to set aside, and the backup holds the
  // only copy of the older events.
  struct stat st;
  if (lstat(path, &st) != 0) return SM_STATUS_UNSUCCESSFUL;
  chmod(backup, kLogFileMode);
  if (unlink(backup) != 0 && errno != ENOENT) return SM_STATUS_UNSUCCESSFUL;
  chmod(path, kLogFileMode);
  return rename(path, backup) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

// Moves the backup that MoveToBackup has just made back in place of the log
// (replacing a new log made meanwhile).
void MoveBackupBack(const char* path) noexcept {
  char backup[kPathRoom];
  if (BackupNameOf(path, backup) == SM_STATUS_SUCCESS) (void)rename(backup, path);
}

}  // namespace

void LetGoOfKeptLocks() noexcept {
  zkvqat::MutexGuard guard(g_keptLock);
  for (KeptLock& k : g_kept) {
    if (k.handle != nullptr) SUPTMiscFileLockDestroy(k.handle);
    k.handle = nullptr;
  }
}

int32_t DeleteLockedLog(const char* path) noexcept {
  chmod(path, kLogFileMode);
  return unlink(path) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

int32_t MoveLogToBackup(const char* path) noexcept {
  char backup[kPathRoom];
  const int32_t status = BackupNameOf(path, backup);
  if (status != SM_STATUS_SUCCESS) return status;
  return MoveToBackup(path, backup);
}

namespace {

// Opens the log, making it writable or its directory first where that is
// what stands in the way; the mode is set only when it is not right.  A
// missing log is made, and *pCreated tells that it was.
int32_t OpenOnce(const char* path, int flags, int* pFd, struct stat* pStat,
                 bool* pCreated) noexcept {
  flags |= O_CLOEXEC;
  *pCreated = false;
  int fd = open(path, flags);
  if (fd < 0 && errno == EACCES && chmod(path, kLogFileMode) == 0) fd = open(path, flags);
  if (fd < 0 && errno == ENOENT) {
    fd = open(path, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == ENOENT) {
      if (const int32_t status = CreateLogDir(path); status != SM_STATUS_SUCCESS) return status;
      fd = open(path, flags | O_CREAT | O_EXCL, 0666);
    }
    *pCreated = fd >= 0;
    // Made meanwhile by someone who does not take the lock, or a symbolic
    // link to a file still to be made: opened as it is (and never removed).
    if (fd < 0 && errno == EEXIST) fd = open(path, flags | O_CREAT, 0666);
  }
  if (fd < 0) return SM_STATUS_UNSUCCESSFUL;
  if (fstat(fd, pStat) != 0) {
    close(fd);
    if (*pCreated) unlink(path);
    return SM_STATUS_UNSUCCESSFUL;
  }
  if ((pStat->st_mode & 07777) != kLogFileMode) fchmod(fd, kLogFileMode);
  *pFd = fd;
  return SM_STATUS_SUCCESS;
}

}  // namespace

int32_t OpenLog(const char* path, int flags, uint32_t maxSize, uint64_t addSize, int* pFd,
                bool* pBackedUp, bool* pCreated, struct stat* pStat, BeforeBackup before,
                void* context) noexcept {
  *pBackedUp = false;
  const int32_t status = OpenOnce(path, flags, pFd, pStat, pCreated);
  // An empty log is not moved: a new file has no size to test before.
  if (status != SM_STATUS_SUCCESS || pStat->st_size == 0 ||
      !WouldReachMaximum(static_cast<uint64_t>(pStat->st_size), maxSize, addSize))
    return status;
  close(*pFd);
  *pFd = -1;
  if (before != nullptr && !before(context)) return SM_STATUS_NO_MEMORY;
  *pBackedUp = MoveLogToBackup(path) == SM_STATUS_SUCCESS;
  const int32_t reopened = OpenOnce(path, flags, pFd, pStat, pCreated);
  if (reopened != SM_STATUS_SUCCESS && *pBackedUp) {
    MoveBackupBack(path);
    *pBackedUp = false;
  }
  return reopened;
}

NewLogGuard::~NewLogGuard() {
  if (!created_) return;
  if (backedUp_)
    MoveBackupBack(path_);
  else
    unlink(path_);
}

void KeepFileLock(const char* path) noexcept {
  if (bGOSFileLogMaxSizeRBTInit != 1 || strnlen(path, kPathRoom) >= kPathRoom) return;
  zkvqat::MutexGuard guard(g_keptLock);
  KeptLock* slot = &g_kept[0];
  for (KeptLock& k : g_kept) {
    if (k.handle != nullptr && std::strcmp(k.path, path) == 0) {
      k.lastUse = ++g_keptClock;
      return;
    }
    if (slot->handle != nullptr && (k.handle == nullptr || k.lastUse < slot->lastUse)) slot = &k;
  }
  if (slot->handle != nullptr) SUPTMiscFileLockDestroy(slot->handle);
  slot->handle = SUPTMiscFileLockCreate(path);
  slot->lastUse = ++g_keptClock;
  std::strcpy(slot->path, path);
}

}  // namespace zkvqat::evtlog

namespace {

using zkvqat::evtlog::kPathRoom;

// Runs fn with the size table's mutex held (or unlocked before the attach).
template <typename Fn>
auto WithTableLock(Fn&& fn) {
  OSSyncInfo* const lock = pEventFileLogSizeRBTLock;
  (void)OSMutexLock(lock, SM_WAIT_INFINITE);
  auto result = fn();
  (void)OSMutexUnLock(lock);
  return result;
}

bool IsValidTablePath(const char* path) noexcept {
  return path != nullptr && path[0] != '\0' && strnlen(path, kPathRoom) < kPathRoom;
}

void ReleaseAllEntries() noexcept {
  RedBlackTreeDelete(&pEventFileLogSizeRBTree, 0, EventFileLogSizeRBTNodeWalkRemove);
}

}  // namespace

extern "C" {

const uint32_t smUNITXTLogMaxSize = SM_LOG_MAX_SIZE_MIN;
const uint32_t smXMLLogMaxSize = SM_LOG_MAX_SIZE_MIN;

RedBlackTreeNode* pEventFileLogSizeRBTree = nullptr;
OSSyncInfo* pEventFileLogSizeRBTLock = nullptr;
int16_t bGOSFileLogMaxSizeRBTInit = 0;
int16_t bGOSFileLogMaxSizeRBTInitStatus = 0;

int32_t GetBackupXMLLogPathFileName(const char* pPathFileName, char* pBuf, uint32_t* pSize) {
  if (pPathFileName == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const size_t size = std::strlen(pPathFileName) + 1;
  if (size < 3) return SM_STATUS_INVALID_PARAMETER;
  const bool fits = pBuf != nullptr && *pSize >= size;
  *pSize = static_cast<uint32_t>(size);
  if (!fits) return SM_STATUS_BUFFER_TOO_SMALL;
  std::memcpy(pBuf, pPathFileName, size);
  pBuf[size - 2] = '_';
  return SM_STATUS_SUCCESS;
}

int32_t CreateLogDir(const char* pPathFileName) {
  if (pPathFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  const char* slash = std::strrchr(pPathFileName, '/');
  if (slash == nullptr || slash == pPathFileName) return SM_STATUS_SUCCESS;
  const size_t length = static_cast<size_t>(slash - pPathFileName);
  // A directory part that does not fit the usual room gets one of its own.
  char room[kPathRoom];
  zkvqat::HeapPtr<char> longer;
  char* dir = room;
  if (length >= kPathRoom) {
    longer = zkvqat::HeapPtr<char>::allocate(length + 1);
    if (!longer) return SM_STATUS_NO_MEMORY;
    dir = longer.get();
  }
  std::memcpy(dir, pPathFileName, length);
  dir[length] = '\0';
  return CreateDir(dir) == SM_STATUS_SUCCESS ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

int32_t DeleteLogFile(const char* pPathFileName) {
  if (pPathFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  zkvqat::FileLockGuard lock(pPathFileName);
  if (const int32_t status = lock.take(1); status != SM_STATUS_SUCCESS) return status;
  return zkvqat::evtlog::DeleteLockedLog(pPathFileName);
}

int32_t BackupLogFile(const char* pPathFileName) {
  if (pPathFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  char backup[kPathRoom];
  if (const int32_t status = zkvqat::evtlog::BackupNameOf(pPathFileName, backup);
      status != SM_STATUS_SUCCESS)
    return status;
  zkvqat::FileLockGuard lock(pPathFileName);
  if (const int32_t status = lock.take(1); status != SM_STATUS_SUCCESS) return status;
  return zkvqat::evtlog::MoveToBackup(pPathFileName, backup);
}

void CheckBackupLogFile(const char* pPathFileName, uint32_t maxSize, uint32_t addSize,
                        uint16_t* pBackedUp) {
  using zkvqat::evtlog::LogFileSize;
  using zkvqat::evtlog::WouldReachMaximum;
  if (pBackedUp != nullptr) *pBackedUp = 0;
  uint64_t size = 0;
  if (pPathFileName == nullptr || !LogFileSize(pPathFileName, &size) ||
      !WouldReachMaximum(size, maxSize, addSize))
    return;
  zkvqat::FileLockGuard lock(pPathFileName);
  if (lock.take(1) != SM_STATUS_SUCCESS) return;
  // Another writer may have moved it since the first look.
  if (!LogFileSize(pPathFileName, &size) || !WouldReachMaximum(size, maxSize, addSize)) return;
  if (zkvqat::evtlog::MoveLogToBackup(pPathFileName) == SM_STATUS_SUCCESS && pBackedUp != nullptr)
    *pBackedUp = 1;
}

int32_t EvtLogMaxSizeNodeFindRBTWalk(const void* pKey, void* pEntry) {
  return std::strcmp(static_cast<const char*>(pKey), static_cast<EvtLogMaxSizeNode*>(pEntry)->path);
}

int32_t EvtLogMaxSizeNodeInsertRBTWalk(const void* pKey, void* pEntry) {
  const auto* key = static_cast<const EvtLogMaxSizeNode*>(pKey);
  auto* entry = static_cast<EvtLogMaxSizeNode*>(pEntry);
  const int32_t order = std::strcmp(key->path, entry->path);
  if (order == 0) entry->maxSize = key->maxSize;
  return order;
}

void EventFileLogSizeRBTNodeWalkRemove(uint32_t /*context*/, void* pEntry) {
  std::free(pEntry);
}

int32_t SetSMLogMaxSize(const char* pPathFileName, uint32_t maxSize, uint16_t takeLock) {
  uint32_t context = 0;
  OSSetExportContext(&context, g_origECI);
  int32_t status = SM_STATUS_INVALID_PARAMETER;
  if (maxSize >= SM_LOG_MAX_SIZE_MIN && maxSize <= SM_LOG_MAX_SIZE_MAX &&
      IsValidTablePath(pPathFileName)) {
    auto entry = zkvqat::HeapPtr<EvtLogMaxSizeNode>::allocate(1);
    if (!entry) {
      status = SM_STATUS_NO_MEMORY;
    } else {
      std::memset(entry.get(), 0, sizeof(EvtLogMaxSizeNode));
      std::strcpy(entry->path, pPathFileName);
      entry->maxSize = maxSize;
      auto insert = [&entry] {
        return RedBlackTreeDataInsert(&pEventFileLogSizeRBTree, entry.get(), entry.get(),
                                      EvtLogMaxSizeNodeInsertRBTWalk);
      };
      const int32_t inserted = takeLock == 1 ? WithTableLock(insert) : insert();
      if (inserted == SM_STATUS_SUCCESS) {
        (void)entry.release();  // the table owns it now
        status = SM_STATUS_SUCCESS;
      } else {
        // On a path already present the walk gave its entry the new size.
        status = inserted == SM_STATUS_ALREADY_EXISTS ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
      }
    }
  }
  OSResetExportContext(&context);
  return status;
}

int32_t GetSMLogMaxSize(const char* pPathFileName, uint32_t* pMaxSize) {
  if (pPathFileName == nullptr || pPathFileName[0] == '\0' || pMaxSize == nullptr)
    return SM_STATUS_INVALID_PARAMETER;
  *pMaxSize = WithTableLock([pPathFileName] {
    const auto* entry = static_cast<const EvtLogMaxSizeNode*>(RedBlackTreeDataWalk(
        pEventFileLogSizeRBTree, pPathFileName, EvtLogMaxSizeNodeFindRBTWalk, RBT_WALK_SEARCH));
    if (entry != nullptr) return entry->maxSize;
    (void)SetSMLogMaxSize(pPathFileName, SM_LOG_MAX_SIZE_MIN, 0);
    return SM_LOG_MAX_SIZE_MIN;
  });
  return SM_STATUS_SUCCESS;
}

int32_t OSFileLogMaxSizeRBTAttach(void) {
  if (bGOSFileLogMaxSizeRBTInit != 1) {
    bGOSFileLogMaxSizeRBTInit = 1;
    pEventFileLogSizeRBTLock = OSMutexCreate(nullptr);
    if (pEventFileLogSizeRBTLock != nullptr) {
      WithTableLock([] {
        // Entries made before the attach go: the table starts empty.
        ReleaseAllEntries();
        RedBlackTreeAttach(&pEventFileLogSizeRBTree);
        return 0;
      });
    }
    // Set either way: after a detach the flag still holds the earlier
    // attach's 1, which a failed creation must not report.
    bGOSFileLogMaxSizeRBTInitStatus = pEventFileLogSizeRBTLock != nullptr ? 1 : 0;
  }
  return bGOSFileLogMaxSizeRBTInitStatus;
}

void OSFileLogMaxSizeRBTDetach(void) {
  if (bGOSFileLogMaxSizeRBTInit == 0) return;
  bGOSFileLogMaxSizeRBTInit = 0;
  zkvqat::evtlog::LetGoOfKeptLocks();
  OSSyncInfo* const lock = pEventFileLogSizeRBTLock;
  if (lock == nullptr) return;
  (void)OSMutexLock(lock, SM_WAIT_INFINITE);
  ReleaseAllEntries();
  RedBlackTreeDetach(&pEventFileLogSizeRBTree);
  pEventFileLogSizeRBTLock = nullptr;
  (void)OSMutexUnLock(lock);
  OSMutexDestroy(lock);
}

}  // extern "C"
