// scratch_dir.hpp - a private directory for the file-reading fuzz targets.
//
// Each target writes its input into files of one directory that it alone
// uses, Scratch(), made once per process and removed at exit.  /dev/shm is
// preferred: the INI writer syncs its files and directories, which costs
// little there.
// A failed check or a sanitizer report removes the directory too, so that
// crashing runs leave nothing behind.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zkvqat_fuzz {

class ScratchDir;
inline ScratchDir* gScratch = nullptr;
inline void RemoveScratch();

inline void check(bool ok) {
  if (!ok) {
    RemoveScratch();
    __builtin_trap();
  }
}

class ScratchDir {
 public:
  ScratchDir() {
    for (const char* base :
         {static_cast<const char*>("/dev/shm"), static_cast<const char*>(std::getenv("TMPDIR")),
          static_cast<const char*>("/tmp")}) {
      if (base == nullptr || access(base, W_OK) != 0) continue;
      std::string templ = std::string(base) + "/zkvqat-fuzz-XXXXXX";
      if (mkdtemp(templ.data()) != nullptr) {
        dir_ = templ;
        break;
      }
    }
    check(!dir_.empty());
    gScratch = this;
    __sanitizer_set_death_callback(RemoveScratch);
  }
  ~ScratchDir() {
    gScratch = nullptr;
    removeAll();
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }

  void removeAll() {
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          unlink(path(e->d_name).c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }

 private:
  std::string dir_;
};

inline void RemoveScratch() {
  if (gScratch != nullptr) gScratch->removeAll();
}

// The target's directory, made on its first use and removed at exit.
inline ScratchDir& Scratch() {
  static ScratchDir dir;
  return dir;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr);
  check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  check(std::fclose(f) == 0);
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) != 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

// What a memory stream collected: open one with open_memstream, hand it to
// the library, then take() the bytes.
class MemStream {
 public:
  MemStream() : f_(open_memstream(&buf_, &size_)) { check(f_ != nullptr); }
  ~MemStream() {
    if (f_ != nullptr) std::fclose(f_);
    std::free(buf_);
  }
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;
  FILE* get() const { return f_; }
  std::string take() {
    std::fclose(f_);
    f_ = nullptr;
    return std::string(buf_, size_);
  }

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  FILE* f_;
};

}  // namespace zkvqat_fuzz
