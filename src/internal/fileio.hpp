// fileio.hpp - owners of open files and the directory part of a path, for
// the persistent store and its users.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "internal/heap.hpp"

namespace zkvqat {

// Owns a stdio stream; closes it unless release() handed it on.  close()
// reports the result of fclose for streams whose last write matters.
class FileCloser {
 public:
  FileCloser() noexcept = default;
  explicit FileCloser(FILE* fp) noexcept : fp_(fp) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() {
    if (fp_ != nullptr) (void)std::fclose(fp_);
  }
  FILE* get() const noexcept { return fp_; }
  explicit operator bool() const noexcept { return fp_ != nullptr; }
  bool close() noexcept { return std::fclose(std::exchange(fp_, nullptr)) == 0; }

 private:
  FILE* fp_ = nullptr;
};

// Owns a file descriptor (a negative one is none) and closes it.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// The directory holding a path, as a view into it: the text before the last
// "/"; "/" for a path directly under the root; empty for a bare name (the
// working directory).
inline std::string_view DirectoryPartOf(std::string_view path) noexcept {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return {path.data(), slash == 0 ? 1 : slash};
}

// The directory holding a path as a string of its own, "." for a bare name;
// null when memory runs out.
inline HeapPtr<char> CopyDirectoryOf(const char* path) noexcept {
  std::string_view dir = DirectoryPartOf(path);
  if (dir.empty()) dir = ".";
  auto copy = HeapPtr<char>::allocate(dir.size() + 1);
  if (copy) {
    std::memcpy(copy.get(), dir.data(), dir.size());
    copy[dir.size()] = '\0';
  }
  return copy;
}

// Flushes a directory's entries to stable storage (the renames and deletions
// done in it).  File systems that cannot flush a directory are left as they
// are: there is nothing better to do and the operation itself succeeded.
inline void FlushDirectory(const char* dir) noexcept {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace zkvqat
