// inifile.cpp - reading and writing values of INI files.
//
// Every access holds the file lock named by the path text from before the
// recovery step to the end: a backup left by an interrupted replacement is
// moved back over the file first, which rolls the interrupted update back.
// All file locks of one path text in a process share one handle, so the
// lock also serialises this process's threads and no update is lost.
//
// A write of an existing file copies it into a temporary file in the same
// directory, changed on the way, and replaces the file by it through the
// backup (ReplaceFile).  The temporary file is created exclusively, never
// reusing a name someone else placed there, and is flushed to stable storage
// before it replaces the file.  A missing section is appended in place, in
// one write, so an interrupted append leaves all of it or none; its text is
// made before the file is opened.
//
// Files of up to kWholeFileMax bytes are read whole with plain reads and
// scanned in memory: a read skips from one "[" to the next to find its
// section, and an update writes its copy in one write, made of runs of the
// old text around the new line.  Larger files, and files that are not
// regular files, go through the stream blocks, with the copy written
// through a stdio buffer that is flushed and synced before the rename.
// Both give the same results: the pieces, and what is made of them, are
// the same.
#include <zkvqat/pstore.h>

#include <zkvqat/suptmisc.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "iniscan.hpp"
#include "internal/fileio.hpp"
#include "internal/filelock.hpp"
#include "internal/heap.hpp"

namespace {

constexpr mode_t kFileMode = 0664;
constexpr size_t kMaxNameLength = 255;
constexpr uint32_t kMaxValueSize = 8193;
constexpr uint32_t kTmpNameCapacity = 256;
// Fresh temporary names tried when a name is taken in the directory.
constexpr int kTmpAttempts = 8;

// Moves a backup found next to the file back over it.  Only running out of
// memory is reported; a backup that cannot be moved is left for next time.
int32_t RecoverFromBackup(const char* path) {
  zkvqat::HeapPtr<char> backup(GetBackupPathFileName(path));
  if (!backup) return SM_STATUS_NO_MEMORY;
  // A file named like its own backup is the file itself, not a leftover.
  if (std::strcmp(backup.get(), path) == 0) return SM_STATUS_SUCCESS;
  if (access(backup.get(), F_OK) == 0 && rename(backup.get(), path) == 0) chmod(path, kFileMode);
  return SM_STATUS_SUCCESS;
}

// Files up to this size are read whole.
constexpr size_t kWholeFileMax = 1 << 20;

// An open file read whole with plain reads, from its start.
class WholeFile {
 public:
  // True when the text is here: all of the file, or what was read before a
  // read error (failed()).  False when the file is to be read as a stream
  // instead: it is not a regular file, it is larger than kWholeFileMax or
  // grew while it was read, or memory ran out.
  bool load(int fd) noexcept {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kWholeFileMax)
      return false;
    // One byte more than the file holds tells a file that grew.
    const size_t capacity = static_cast<size_t>(st.st_size) + 1;
    buf_ = zkvqat::HeapPtr<char>::allocate(capacity);
    if (!buf_) return false;
    while (size_ < capacity) {
      const ssize_t n = read(fd, buf_.get() + size_, capacity - size_);
      if (n > 0) {
        size_ += static_cast<size_t>(n);
      } else if (n == 0) {
        return true;
      } else if (errno != EINTR) {
        failed_ = true;
        return true;
      }
    }
    return false;
  }
  std::string_view text() const noexcept { return {buf_.get(), size_}; }
  bool failed() const noexcept { return failed_; }

 private:
  zkvqat::HeapPtr<char> buf_;
  size_t size_ = 0;
  bool failed_ = false;
};

// Writes every byte of the runs.
bool WriteRuns(int fd, const zkvqat::TextRuns& runs) {
  iovec parts[zkvqat::TextRuns::kMax];
  for (int i = 0; i < runs.count; ++i)
    parts[i] = {const_cast<char*>(runs.run[i].data()), runs.run[i].size()};
  int first = 0;
  while (first < runs.count) {
    const ssize_t n = writev(fd, parts + first, runs.count - first);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto done = static_cast<size_t>(n);
    while (first < runs.count && done >= parts[first].iov_len) done -= parts[first++].iov_len;
    if (first < runs.count) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
      parts[first].iov_len -= done;
    }
  }
  return true;
}

// The copy of a file read whole, written into the temporary file fd and
// synced; fd is closed.  SM_STATUS_END_OF_FILE when the section is missing.
int32_t WriteFromText(const char* section, const char* key, const char* value,
                      const WholeFile& whole, int fd) {
  zkvqat::TextRuns runs;
  int32_t st = whole.failed() ? SM_STATUS_FILE_READ_FAILED
                              : zkvqat::RewriteText(whole.text(), section, key, value, runs);
  if (st == SM_STATUS_SUCCESS && !(WriteRuns(fd, runs) && fsync(fd) == 0))
    st = SM_STATUS_FILE_WRITE_FAILED;
  if (close(fd) != 0 && st == SM_STATUS_SUCCESS) st = SM_STATUS_FILE_WRITE_FAILED;
  return st;
}

// The same through the stream blocks; fd is closed.
int32_t WriteFromStream(const char* section, const char* key, const char* value, const char* path,
                        int fd) {
  zkvqat::FileCloser tmp(fdopen(fd, "w"));
  if (!tmp) {
    close(fd);
    return SM_STATUS_FILE_CREATE_FAILED;
  }
  zkvqat::FileCloser in(std::fopen(path, "r"));
  if (!in) return SM_STATUS_FILE_OPEN_FAILED;
  int32_t st = FindSectionInclusive(section, in.get(), tmp.get(), key != nullptr ? 1 : 0);
  if (st == SM_STATUS_SUCCESS) {
    st = key != nullptr ? FindKeyUpdateValue(key, value, in.get(), tmp.get(), 0)
                        : FindNextSectionAndDump(in.get(), tmp.get());
  }
  if (st == SM_STATUS_SUCCESS) {
    // Every byte is in the file, and on stable storage, before the file
    // takes the INI file's name.
    const bool synced = std::fflush(tmp.get()) == 0 && fsync(fileno(tmp.get())) == 0;
    if (!tmp.close() || !synced) st = SM_STATUS_FILE_WRITE_FAILED;
  }
  return st;
}

// UpdateValue; *nameTaken tells that the temporary name existed already.
int32_t Update(const char* section, const char* key, const char* value, const char* path,
               const char* tmpPath, bool* nameTaken) {
  *nameTaken = false;
  int32_t st;
  {
    const zkvqat::Descriptor in(open(path, O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return SM_STATUS_FILE_OPEN_FAILED;
    const int fd = open(tmpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
      *nameTaken = errno == EEXIST;
      return SM_STATUS_FILE_CREATE_FAILED;
    }
    fchmod(fd, kFileMode);  // not narrowed by the file creation mask
    WholeFile whole;
    st = whole.load(in.get()) ? WriteFromText(section, key, value, whole, fd)
                              : WriteFromStream(section, key, value, path, fd);
  }
  if (st != SM_STATUS_SUCCESS) {
    unlink(tmpPath);
    return st == SM_STATUS_END_OF_FILE ? AppendValue(section, key, value, path) : st;
  }
  st = ReplaceFile(path, tmpPath);
  // Unless the replacement took the file's name (success, or
  // SM_STATUS_FILE_DELETE_FAILED with the backup left), the update failed and
  // the copy is of no use: with SM_STATUS_ALREADY_EXISTS the old contents wait
  // under the backup name, with SM_STATUS_UNSUCCESSFUL or SM_STATUS_NO_MEMORY
  // nothing changed.
  if (st != SM_STATUS_SUCCESS && st != SM_STATUS_FILE_DELETE_FAILED) unlink(tmpPath);
  return st;
}

size_t BoundedLength(const char* s, size_t limit) {
  const void* end = std::memchr(s, '\0', limit);
  return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - s) : limit;
}

// Text the writer would put into the file as it stands but that readers
// would not find again, or that would add lines of its own: a section name
// ends at "]", every line at its line feed, a key at its "=", and readers
// skip the blanks before a key, take "[" for a header and ";" or "#" in the
// first column for a comment (a rewrite also looks past a carriage return
// for ";" and "#", so a key may not begin with one either).
bool WritableSection(std::string_view section) {
  return section.find_first_of("]\n") == std::string_view::npos;
}
bool WritableKey(std::string_view key) {
  if (key.empty() || key.find_first_of("=\n") != std::string_view::npos) return false;
  return std::string_view(" \t\r;#[").find(key.front()) == std::string_view::npos;
}

}  // namespace

extern "C" {

int32_t AppendValue(const char* pSection, const char* pKey, const char* pValue,
                    const char* pPathFileName) {
  if (pSection == nullptr || pPathFileName == nullptr) return SM_STATUS_BAD_ARGUMENT;
  // Nothing to append: a section is only ever added with a value in it.
  if (pValue == nullptr || pKey == nullptr) return SM_STATUS_BAD_DATA_SIZE;
  // The text is made before the file is touched, with room for the empty
  // line that separates it from the file's last section: memory running out
  // leaves the file as it was (a missing file stays missing).
  const int len = std::snprintf(nullptr, 0, "\n[%s]\n%s=%s\n", pSection, pKey, pValue);
  if (len < 0) return SM_STATUS_UNSUCCESSFUL;
  auto text = zkvqat::HeapPtr<char>::allocate(static_cast<size_t>(len) + 1);
  if (!text) return SM_STATUS_UNSUCCESSFUL;
  (void)std::snprintf(text.get(), static_cast<size_t>(len) + 1, "\n[%s]\n%s=%s\n", pSection, pKey,
                      pValue);

  chmod(pPathFileName, kFileMode);
  // A write that falls short (a full disk) is cut back off the file, and a
  // file made by this call is removed again: the file stays as it was.
  const bool existed = access(pPathFileName, F_OK) == 0;
  zkvqat::FileCloser fp(std::fopen(pPathFileName, "a"));
  if (!fp) return SM_STATUS_FILE_CREATE_FAILED;
  struct stat before;
  const bool measured = fstat(fileno(fp.get()), &before) == 0;
  fchmod(fileno(fp.get()), kFileMode);
  (void)setvbuf(fp.get(), nullptr, _IONBF, 0);  // unbuffered needs no memory
  // Measured on the stream the text goes to, which allocates nothing: a
  // measurement that could fail (a stream of its own) would take a file
  // that is not empty for an empty one and leave out the empty line.
  const bool empty = measured && before.st_size == 0;
  const size_t skip = empty ? 1 : 0;
  const size_t n = static_cast<size_t>(len) - skip;
  const bool written = std::fwrite(text.get() + skip, 1, n, fp.get()) == n;
  if (!written) {
    if (!existed)
      unlink(pPathFileName);
    else if (measured)
      (void)ftruncate(fileno(fp.get()), before.st_size);
  }
  const bool closed = fp.close();
  return written && closed ? SM_STATUS_SUCCESS : SM_STATUS_FILE_WRITE_FAILED;
}

int32_t UpdateValue(const char* pSection, const char* pKey, const char* pValue,
                    const char* pPathFileName, const char* pTmpPathFileName) {
  if (pSection == nullptr || pPathFileName == nullptr || pTmpPathFileName == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  bool nameTaken = false;
  return Update(pSection, pKey, pValue, pPathFileName, pTmpPathFileName, &nameTaken);
}

int32_t WriteINIFileValue_astring(const char* pSection, const char* pKey, const char* pValue,
                                  uint32_t valueSize, const char* pPathFileName,
                                  uint16_t waitFlag) {
  if (pSection == nullptr || pPathFileName == nullptr || *pPathFileName == '\0')
    return SM_STATUS_BAD_ARGUMENT;
  if (BoundedLength(pSection, kMaxNameLength + 1) > kMaxNameLength) return SM_STATUS_BAD_ARGUMENT;
  if (pKey != nullptr && BoundedLength(pKey, kMaxNameLength + 1) > kMaxNameLength)
    return SM_STATUS_BAD_ARGUMENT;
  if (pValue != nullptr) {
    if (valueSize > kMaxValueSize || BoundedLength(pValue, kMaxValueSize) + 1 != valueSize)
      return SM_STATUS_BAD_DATA_SIZE;
  } else if (valueSize != 0) {
    return SM_STATUS_BAD_DATA_SIZE;
  }
  if (!WritableSection(pSection) || (pKey != nullptr && !WritableKey(pKey)) ||
      (pValue != nullptr && std::memchr(pValue, '\n', valueSize - 1) != nullptr))
    return SM_STATUS_BAD_ARGUMENT;

  const size_t pathLen = std::strlen(pPathFileName);
  const size_t bufSize = (pathLen + 1 > 256 ? pathLen + 1 : 256) + 256;
  const auto dir = zkvqat::CopyDirectoryOf(pPathFileName);
  auto tmpPath = zkvqat::HeapPtr<char>::allocate(bufSize);
  if (!dir || !tmpPath) return SM_STATUS_NO_MEMORY;

  if (pPathFileName[pathLen - 1] == '/') return SM_STATUS_BAD_ARGUMENT;
  // The working directory and the root are there already.
  const std::string_view dirPart = zkvqat::DirectoryPartOf(pPathFileName);
  if (!dirPart.empty() && dirPart != "/" && CreateDir(dir.get()) != SM_STATUS_SUCCESS)
    return SM_STATUS_UNSUCCESSFUL;

  zkvqat::FileLockGuard lock(pPathFileName);
  if (const int32_t st = lock.take(waitFlag); st != SM_STATUS_SUCCESS) return st;
  if (const int32_t st = RecoverFromBackup(pPathFileName); st != SM_STATUS_SUCCESS) return st;

  if (access(pPathFileName, F_OK) != 0) return AppendValue(pSection, pKey, pValue, pPathFileName);
  int32_t st = SM_STATUS_FILE_CREATE_FAILED;
  for (int attempt = 0; attempt < kTmpAttempts; ++attempt) {
    char name[kTmpNameCapacity];
    uint32_t nameSize = sizeof name;
    if (GetTmpFile(dir.get(), name, &nameSize) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
    (void)std::snprintf(tmpPath.get(), bufSize, "%s/%s", dir.get(), name);
    bool nameTaken = false;
    st = Update(pSection, pKey, pValue, pPathFileName, tmpPath.get(), &nameTaken);
    if (!nameTaken) break;
  }
  return st;
}

int32_t ReadINIFileValue_astring(const char* pSection, const char* pKey, char* pBuf,
                                 uint32_t* pBufSize, const char* pDefault, uint32_t defaultSize,
                                 const char* pPathFileName, uint16_t waitFlag) {
  if (pBuf == nullptr || pBufSize == nullptr || pPathFileName == nullptr || *pBufSize == 0 ||
      *pPathFileName == '\0')
    return SM_STATUS_BAD_ARGUMENT;

  zkvqat::FileLockGuard lock(pPathFileName);
  if (const int32_t st = lock.take(waitFlag); st != SM_STATUS_SUCCESS) return st;
  if (const int32_t st = RecoverFromBackup(pPathFileName); st != SM_STATUS_SUCCESS) return st;

  const uint32_t capacity = *pBufSize;
  int32_t st;
  WholeFile whole;
  if (const zkvqat::Descriptor file(open(pPathFileName, O_RDONLY | O_CLOEXEC)); file.get() < 0) {
    return SM_STATUS_FILE_OPEN_FAILED;
  } else if (whole.load(file.get())) {
    zkvqat::IniTextLines lines(whole.text(), whole.failed());
    if (pSection == nullptr) return zkvqat::ListSections(lines, pBuf, pBufSize);
    if (pKey == nullptr) return zkvqat::ListKeys(pSection, lines, pBuf, pBufSize);
    st = zkvqat::FindValue(pSection, pKey, lines, pBuf, pBufSize);
  } else {
    zkvqat::FileCloser fp(std::fopen(pPathFileName, "r"));
    if (!fp) return SM_STATUS_FILE_OPEN_FAILED;
    if (pSection == nullptr) return GetAllSections(pBuf, pBufSize, fp.get());
    if (pKey == nullptr) return GetAllKeys(pSection, pBuf, pBufSize, fp.get());
    st = GetValue(pSection, pKey, pBuf, pBufSize, fp.get());
  }
  if (st == SM_STATUS_SUCCESS || st == SM_STATUS_BUFFER_TOO_SMALL) return st;
  if (pDefault != nullptr && defaultSize != 0) {
    const uint32_t n = defaultSize < capacity ? defaultSize : capacity;
    std::memcpy(pBuf, pDefault, n);
    pBuf[n - 1] = '\0';
    *pBufSize = n;
  } else {
    pBuf[0] = '\0';
    *pBufSize = 0;
  }
  return st;
}

}  // extern "C"
