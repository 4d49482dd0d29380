// fileutil.cpp - file and directory utilities of the persistent store.
//
// These keep no state and take no locks: callers serialise access to one
// file with its file lock.  ReplaceFile carries the store's crash-safety
// rule: the target is never missing without its previous contents under the
// backup name, so an access that finds a backup can always roll back.  The
// renames are flushed to the directories before success is reported, so a
// power loss leaves the old or the new contents, not a missing file.
#include <zkvqat/pstore.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "internal/fileio.hpp"
#include "internal/heap.hpp"

namespace {

constexpr mode_t kDirMode = 0755;
constexpr mode_t kFileMode = 0664;
// Longest path whose backup name replaces its extension; longer ones are cut.
constexpr size_t kBackupNormalMax = 252;
// A temporary name holds at most 19 characters and its terminator.
constexpr uint32_t kTmpNameSize = 20;

bool SameDirectory(const char* a, const char* b) {
  return zkvqat::DirectoryPartOf(a) == zkvqat::DirectoryPartOf(b);
}

}  // namespace

extern "C" {

int32_t CreateDir(const char* pDirPath) {
  if (pDirPath == nullptr) return SM_STATUS_UNSUCCESSFUL;
  if (mkdir(pDirPath, kDirMode) == 0) return SM_STATUS_SUCCESS;
  // Another process may have made it meanwhile, or it was there already.
  struct stat st;
  if (stat(pDirPath, &st) == 0 && S_ISDIR(st.st_mode)) return SM_STATUS_SUCCESS;
  return SM_STATUS_UNSUCCESSFUL;
}

int32_t DelDir(const char* pDirPath) {
  if (pDirPath == nullptr) return SM_STATUS_UNSUCCESSFUL;
  if (rmdir(pDirPath) == 0) return SM_STATUS_SUCCESS;
  switch (errno) {
    case ENOTEMPTY:
    case EEXIST:
      return SM_STATUS_BAD_OBJECT;
    case ENOENT:
      return SM_STATUS_NOT_FOUND;
    default:
      return SM_STATUS_UNSUCCESSFUL;
  }
}

int32_t GetStreamFileSize(FILE* fp) {
  if (fp == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const off_t here = ftello(fp);
  if (here < 0) return SM_STATUS_UNSUCCESSFUL;
  if (fseeko(fp, 0, SEEK_END) != 0) return SM_STATUS_UNSUCCESSFUL;
  const off_t end = ftello(fp);
  const bool restored = fseeko(fp, here, SEEK_SET) == 0;
  if (end < 0 || end > INT32_MAX || !restored) return SM_STATUS_UNSUCCESSFUL;
  return static_cast<int32_t>(end);
}

int32_t GetSizeOfFile(const char* pPathFileName, uint32_t* pSize) {
  if (pSize != nullptr) *pSize = 0;
  if (pPathFileName == nullptr || pSize == nullptr) return SM_STATUS_UNSUCCESSFUL;
  zkvqat::FileCloser fp(std::fopen(pPathFileName, "rb"));
  if (!fp) return SM_STATUS_UNSUCCESSFUL;
  const int32_t size = GetStreamFileSize(fp.get());
  if (size < 0) return SM_STATUS_UNSUCCESSFUL;
  *pSize = static_cast<uint32_t>(size);
  return SM_STATUS_SUCCESS;
}

int32_t DelFile(const char* pPathFileName) {
  if (pPathFileName == nullptr) return SM_STATUS_UNSUCCESSFUL;
  // A read-only file is deleted as well; the result is the deletion's.
  chmod(pPathFileName, kFileMode);
  return unlink(pPathFileName) == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

char* GetBackupPathFileName(const char* pPathFileName) {
  if (pPathFileName == nullptr) return nullptr;
  const size_t len = std::strlen(pPathFileName);
  if (len > kBackupNormalMax) {
    auto name = zkvqat::HeapPtr<char>::allocate(kBackupNormalMax + 4);
    if (!name) return nullptr;
    std::memcpy(name.get(), pPathFileName, kBackupNormalMax);
    std::memcpy(name.get() + kBackupNormalMax, "bak", 4);
    return name.release();
  }
  const char* dot = std::strrchr(pPathFileName, '.');
  if (dot == nullptr) {
    // No extension to replace: append one, keeping within 255 characters.
    const size_t keep = len < kBackupNormalMax ? len : kBackupNormalMax - 1;
    auto name = zkvqat::HeapPtr<char>::allocate(keep + 5);
    if (!name) return nullptr;
    std::memcpy(name.get(), pPathFileName, keep);
    std::memcpy(name.get() + keep, ".bak", 5);
    return name.release();
  }
  const size_t keep = static_cast<size_t>(dot - pPathFileName) + 1;
  auto name = zkvqat::HeapPtr<char>::allocate(len + 4);
  if (!name) return nullptr;
  std::memcpy(name.get(), pPathFileName, keep);
  std::memcpy(name.get() + keep, "bak", 4);
  return name.release();
}

int32_t ReplaceFile(const char* pTargetPathFileName, const char* pReplacementPathFileName) {
  if (pTargetPathFileName == nullptr || pReplacementPathFileName == nullptr)
    return SM_STATUS_UNSUCCESSFUL;
  zkvqat::HeapPtr<char> backup(GetBackupPathFileName(pTargetPathFileName));
  if (!backup) return SM_STATUS_NO_MEMORY;
  // The directories to flush are named (copies: the paths are not ours to
  // cut) before anything changes, so that memory running out cannot let a
  // replacement be reported done without its renames on stable storage.
  const auto targetDir = zkvqat::CopyDirectoryOf(pTargetPathFileName);
  const auto backupDir = zkvqat::CopyDirectoryOf(backup.get());
  if (!targetDir || !backupDir) return SM_STATUS_NO_MEMORY;

  // A target that is its own backup name (".bak" files): moving it aside
  // would make the final deletion remove the new contents.  One rename
  // replaces it atomically instead.
  if (std::strcmp(backup.get(), pTargetPathFileName) == 0) {
    if (access(pTargetPathFileName, F_OK) != 0) return SM_STATUS_UNSUCCESSFUL;
    if (rename(pReplacementPathFileName, pTargetPathFileName) != 0) return SM_STATUS_ALREADY_EXISTS;
    chmod(pTargetPathFileName, kFileMode);
    zkvqat::FlushDirectory(targetDir.get());
    return SM_STATUS_SUCCESS;
  }

  if (rename(pTargetPathFileName, backup.get()) != 0) return SM_STATUS_UNSUCCESSFUL;
  chmod(backup.get(), kFileMode);
  if (rename(pReplacementPathFileName, pTargetPathFileName) != 0) return SM_STATUS_ALREADY_EXISTS;
  chmod(pTargetPathFileName, kFileMode);
  // The new contents reach the directory before the backup goes, so that
  // no moment of a power loss finds neither.
  zkvqat::FlushDirectory(targetDir.get());
  if (!SameDirectory(pTargetPathFileName, backup.get())) zkvqat::FlushDirectory(backupDir.get());
  if (unlink(backup.get()) != 0) return SM_STATUS_FILE_DELETE_FAILED;
  // Without this a power loss could bring the backup back, and the next
  // access would roll back an update reported as done.
  zkvqat::FlushDirectory(backupDir.get());
  return SM_STATUS_SUCCESS;
}

int32_t GetTmpFile(const char* pDirPath, char* pNameBuf, uint32_t* pSize) {
  if (pDirPath == nullptr || pNameBuf == nullptr || pSize == nullptr) return SM_STATUS_BAD_ARGUMENT;
  if (*pSize < kTmpNameSize) {
    *pSize = kTmpNameSize;
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  struct stat st;
  if (stat(pDirPath, &st) != 0 || !S_ISDIR(st.st_mode) || access(pDirPath, X_OK) != 0)
    return SM_STATUS_NOT_FOUND;
  // With a buffer of its own tmpnam keeps no state, so threads may call it.
  char full[L_tmpnam];
  if (tmpnam(full) == nullptr) return SM_STATUS_ALREADY_EXISTS;  // NOLINT(concurrency-mt-unsafe)
  const char* slash = std::strrchr(full, '/');
  const char* base = slash != nullptr ? slash + 1 : full;
  const size_t len = std::strlen(base);
  if (len == 0 || len >= kTmpNameSize) return SM_STATUS_ALREADY_EXISTS;
  std::memcpy(pNameBuf, base, len + 1);
  *pSize = static_cast<uint32_t>(len + 1);
  return SM_STATUS_SUCCESS;
}

}  // extern "C"
