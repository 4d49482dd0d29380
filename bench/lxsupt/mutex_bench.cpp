// mutex_bench.cpp - an uncontended named mutex: OSMutexLock (no time limit)
// and OSMutexUnLock of one handle, against the bare lockf lock and unlock
// pair on a file in the same directory, which is what a named mutex does
// for other processes (the rest is its in-process mutex).  A lock with a
// time limit of 0 (one try) is measured too.
//
// Runs in private namespaces (see ../support/installation.hpp).

#include <zkvqat/lxsupt.h>
#include <zkvqat/vqatsuptmod.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "../support/installation.hpp"

namespace {

using zkvqat_bench::gInstallation;

void BM_OSMutexLockUnLock(benchmark::State& state) {
  OSSyncInfo* mutex = OSMutexCreate("benchmark mutex");
  if (mutex == nullptr) {
    state.SkipWithError("OSMutexCreate failed");
    return;
  }
  const uint32_t timeout = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    if (OSMutexLock(mutex, timeout) != SM_STATUS_SUCCESS ||
        OSMutexUnLock(mutex) != SM_STATUS_SUCCESS) {
      state.SkipWithError("lock or unlock failed");
      break;
    }
  }
  OSMutexDestroy(mutex);
}

void BM_lockf_pair(benchmark::State& state) {
  const std::string path = gInstallation->path(".ipc/.benchmark-lockf");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0660);
  if (fd < 0) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    if (lockf(fd, F_LOCK, 0) != 0 || lockf(fd, F_ULOCK, 0) != 0) {
      state.SkipWithError("lockf failed");
      break;
    }
  }
  close(fd);
}

}  // namespace

BENCHMARK(BM_OSMutexLockUnLock)->Arg(0xFFFFFFFF)->Arg(0);
BENCHMARK(BM_lockf_pair);

int main(int argc, char** argv) {
  return zkvqat_bench::RunInInstallation(argc, argv);
}
