// ini_bench.cpp - the INI store on a file of 100 sections of 10 keys.
//
// Reading one key with ReadINIFileValue_astring (file lock, recovery check,
// scan to the key) against inih, the parser a user would take instead,
// parsing the same file whole with a handler that picks out the key: inih
// has no lookup of one key, so a full parse is what its users pay.  The key
// read is in the first, the middle and the last section; the store stops at
// the key, inih always reads to the end.  Updating one key with
// WriteINIFileValue_astring rewrites the whole file through a temporary
// copy and a backup; it has no peer in inih, which does not write.
//
// Each has a floor beside it, what the same work costs done plainly: the
// same file lock taken and released around system calls that open the file,
// read it whole and close it, and a search for the section's header and the
// key's line (BM_ReadFloor); for an update the same, then the changed copy
// written to a new file, synced, renamed over the file and the directory
// synced (BM_UpdateFloor).  Updates run in a directory on the private tmpfs
// (disk:0), where syncing costs nothing, so that their CPU time is the work
// besides the syncs, and in the installation's directory on the disk
// (disk:1), where the syncs wait for the disk.
//
// Runs in private namespaces (see ../support/installation.hpp).

#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zkvqat/suptmisc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/installation.hpp"

namespace {

using zkvqat_bench::gInstallation;

constexpr int kSections = 100;
constexpr int kKeys = 10;

std::string SectionName(int s) {
  return "section" + std::to_string(s);
}
std::string KeyName(int k) {
  return "key" + std::to_string(k);
}

// A directory on the private tmpfs of the benchmark's namespaces, removed
// with the program.
class ShmDir {
 public:
  ShmDir() {
    char tmpl[] = "/dev/shm/zkvqat-bench.XXXXXX";
    if (mkdtemp(tmpl) != nullptr) root_ = tmpl;
  }
  ~ShmDir() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  ShmDir(const ShmDir&) = delete;
  ShmDir& operator=(const ShmDir&) = delete;
  bool ok() const { return !root_.empty(); }
  std::string path(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

std::string MakeFile(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (int s = 0; s < kSections; ++s) {
    if (s > 0) out << "\n";
    out << "[" << SectionName(s) << "]\n";
    for (int k = 0; k < kKeys; ++k)
      out << KeyName(k) << "=value " << k << " of section " << s << "\n";
  }
  return path;
}

std::string MakeFile() {
  return MakeFile(gInstallation->path("bench.ini"));
}

// The whole file through plain system calls into buf, which keeps its
// memory from call to call; false when it cannot be read.
bool ReadWhole(const char* path, std::vector<char>& buf, size_t& size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  if (buf.size() < static_cast<size_t>(st.st_size) + 1) buf.resize(st.st_size + 1);
  size = 0;
  ssize_t n;
  while ((n = read(fd, buf.data() + size, buf.size() - size)) > 0) size += n;
  close(fd);
  return n == 0;
}

// Where the first line in text starting at or after from (a line start)
// begins with the text of nlHead after its line feed, or npos.
size_t LineStartingWith(std::string_view text, std::string_view nlHead, size_t from) {
  if (from == 0 && text.starts_with(nlHead.substr(1))) return 0;
  const size_t at = from == 0 ? 0 : from - 1;
  const void* p = memmem(text.data() + at, text.size() - at, nlHead.data(), nlHead.size());
  return p == nullptr ? std::string_view::npos
                      : static_cast<size_t>(static_cast<const char*>(p) - text.data()) + 1;
}

// The line of the key in the section, found with plain searches for
// nlHeader ("\n[name]\n") and nlKeyEq ("\nkey="): where it starts and where
// it ends (after its line feed).  False when either is missing.
bool FindKeyLine(std::string_view text, std::string_view nlHeader, std::string_view nlKeyEq,
                 size_t& start, size_t& end) {
  const size_t header = LineStartingWith(text, nlHeader, 0);
  if (header == std::string_view::npos) return false;
  const size_t body = header + nlHeader.size() - 1;
  const size_t next = LineStartingWith(text, "\n[", body);
  start = LineStartingWith(text.substr(0, next), nlKeyEq, body);
  if (start == std::string_view::npos) return false;
  const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
  end = lf == nullptr ? text.size()
                      : static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1;
  return true;
}

void BM_ReadFloor(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string nlHeader = "\n[" + SectionName(static_cast<int>(state.range(0))) + "]\n";
  const std::string nlKeyEq = "\n" + KeyName(kKeys - 1) + "=";
  std::vector<char> buf;
  char value[256];
  for (auto _ : state) {
    OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
    if (lock == nullptr || SUPTMiscFileLock(lock, 1) != 1) {
      state.SkipWithError("file lock failed");
      break;
    }
    size_t size = 0, start = 0, end = 0;
    const bool found = ReadWhole(path.c_str(), buf, size) &&
                       FindKeyLine({buf.data(), size}, nlHeader, nlKeyEq, start, end);
    SUPTMiscFileUnLock(lock);
    SUPTMiscFileLockDestroy(lock);
    if (!found) {
      state.SkipWithError("key not found");
      break;
    }
    const size_t from = start + nlKeyEq.size() - 1;
    const size_t n = end - 1 - from;
    std::memcpy(value, buf.data() + from, n);
    value[n] = '\0';
    benchmark::DoNotOptimize(value);
  }
}

void BM_ReadINIFileValue(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string section = SectionName(static_cast<int>(state.range(0)));
  const std::string key = KeyName(kKeys - 1);
  char value[256];
  for (auto _ : state) {
    uint32_t size = sizeof value;
    const int32_t status = ReadINIFileValue_astring(section.c_str(), key.c_str(), value, &size,
                                                    nullptr, 0, path.c_str(), 1);
    if (status != SM_STATUS_SUCCESS) {
      state.SkipWithError("ReadINIFileValue_astring failed");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}

struct Lookup {
  const char* section;
  const char* key;
  char value[256];
  bool found;
};

int PickKey(void* user, const char* section, const char* name, const char* value) {
  Lookup* l = static_cast<Lookup*>(user);
  if (!l->found && std::strcmp(section, l->section) == 0 && std::strcmp(name, l->key) == 0) {
    std::snprintf(l->value, sizeof l->value, "%s", value);
    l->found = true;
  }
  return 1;
}

void BM_inih_ini_parse(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string section = SectionName(static_cast<int>(state.range(0)));
  const std::string key = KeyName(kKeys - 1);
  for (auto _ : state) {
    Lookup l{section.c_str(), key.c_str(), {}, false};
    if (ini_parse(path.c_str(), PickKey, &l) != 0 || !l.found) {
      state.SkipWithError("ini_parse failed");
      break;
    }
    benchmark::DoNotOptimize(l.value);
  }
}

// The file of an update: on the disk (range 1) or on the tmpfs.
std::string UpdateFile(benchmark::State& state, const ShmDir& shm) {
  if (state.range(0) == 1) return MakeFile();
  if (!shm.ok()) return {};
  return MakeFile(shm.path("bench.ini"));
}

void BM_UpdateFloor(benchmark::State& state) {
  const ShmDir shm;
  const std::string path = UpdateFile(state, shm);
  if (path.empty()) return state.SkipWithError("no directory on /dev/shm");
  const std::string dir = path.substr(0, path.rfind('/'));
  const std::string tmp = dir + "/bench.tmp";
  const std::string nlHeader = "\n[" + SectionName(kSections / 2) + "]\n";
  const std::string key = KeyName(kKeys / 2);
  const std::string nlKeyEq = "\n" + key + "=";
  const char* values[] = {"updated value A", "updated value B"};
  std::vector<char> buf;
  unsigned i = 0;
  for (auto _ : state) {
    const std::string_view v = values[i++ & 1];
    OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
    if (lock == nullptr || SUPTMiscFileLock(lock, 1) != 1) {
      state.SkipWithError("file lock failed");
      break;
    }
    size_t size = 0, start = 0, end = 0;
    bool done = ReadWhole(path.c_str(), buf, size) &&
                FindKeyLine({buf.data(), size}, nlHeader, nlKeyEq, start, end);
    if (done) {
      const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
      iovec parts[] = {{buf.data(), start},          {const_cast<char*>(key.data()), key.size()},
                       {const_cast<char*>("="), 1},  {const_cast<char*>(v.data()), v.size()},
                       {const_cast<char*>("\n"), 1}, {buf.data() + end, size - end}};
      const size_t total = size - (end - start) + key.size() + v.size() + 2;
      done = fd >= 0 && writev(fd, parts, 6) == static_cast<ssize_t>(total) && fsync(fd) == 0;
      if (fd >= 0) done = close(fd) == 0 && done;
      done = done && rename(tmp.c_str(), path.c_str()) == 0;
      const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      done = done && dfd >= 0 && fsync(dfd) == 0;
      if (dfd >= 0) close(dfd);
    }
    SUPTMiscFileUnLock(lock);
    SUPTMiscFileLockDestroy(lock);
    if (!done) {
      state.SkipWithError("floor update failed");
      break;
    }
  }
}

void BM_WriteINIFileValue_update(benchmark::State& state) {
  const ShmDir shm;
  const std::string path = UpdateFile(state, shm);
  if (path.empty()) return state.SkipWithError("no directory on /dev/shm");
  const std::string section = SectionName(kSections / 2);
  const std::string key = KeyName(kKeys / 2);
  // Two values of one length, so the file keeps its size.
  const char* values[] = {"updated value A", "updated value B"};
  unsigned i = 0;
  for (auto _ : state) {
    const char* v = values[i++ & 1];
    const int32_t status =
        WriteINIFileValue_astring(section.c_str(), key.c_str(), v,
                                  static_cast<uint32_t>(std::strlen(v) + 1), path.c_str(), 1);
    if (status != SM_STATUS_SUCCESS) {
      state.SkipWithError("WriteINIFileValue_astring failed");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_ReadINIFileValue)->Arg(0)->Arg(kSections / 2)->Arg(kSections - 1);
BENCHMARK(BM_ReadFloor)->Arg(0)->Arg(kSections / 2)->Arg(kSections - 1);
BENCHMARK(BM_inih_ini_parse)->Arg(0)->Arg(kSections / 2)->Arg(kSections - 1);
BENCHMARK(BM_WriteINIFileValue_update)->ArgName("disk")->Arg(0)->Arg(1);
BENCHMARK(BM_UpdateFloor)->ArgName("disk")->Arg(0)->Arg(1);

int main(int argc, char** argv) {
  return zkvqat_bench::RunInInstallation(argc, argv);
}
