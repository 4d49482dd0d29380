// directory_syncs.cpp - fsync for the whole test program, counting the
// flushes of directories: the library's calls reach this definition, which
// passes every call on to the system.  A replacement reported done must
// have flushed its directory; memory running out must not skip that.
#include "failalloc/directory_syncs.hpp"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> g_directorySyncs{0};

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) g_directorySyncs.fetch_add(1);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace zkvqat_test {

int DirectorySyncs() {
  return g_directorySyncs.load();
}

}  // namespace zkvqat_test
