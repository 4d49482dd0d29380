// ipc_bench.cpp - named semaphores, events and the name-to-key registry,
// each beside what a program would use instead:
//
// - an uncontended OSSemaphoreAcquireWait (no time limit) and
//   OSSemaphoreRelease of 1, against the bare semop pair (-1, +1) on a
//   System V semaphore, and against sem_wait and sem_post of a POSIX
//   semaphore shared between processes;
// - a ping-pong between two processes through two automatic-reset events
//   (one set and one wait each way per round trip), against the same
//   ping-pong through two pipes;
// - GetUniqueKeyFromStr of a registered name in a registry of 100 names,
//   against one ReadINIFileValue_astring of the same key from the registry
//   file.
//
// Runs in private namespaces (see ../support/installation.hpp), so its
// System V objects are its own.
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

#include <benchmark/benchmark.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../support/installation.hpp"

namespace {

constexpr char kNameSection[] = "Unique String Name Key Section";

void BM_OSSemaphoreAcquireRelease(benchmark::State& state) {
  OSSyncInfo* s = OSSemaphoreCreate("benchmark semaphore", 1);
  if (s == nullptr) {
    state.SkipWithError("OSSemaphoreCreate failed");
    return;
  }
  const auto timeout = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    if (OSSemaphoreAcquireWait(s, timeout) != SM_STATUS_SUCCESS ||
        OSSemaphoreRelease(s, 1, nullptr) != SM_STATUS_SUCCESS) {
      state.SkipWithError("acquire or release failed");
      break;
    }
  }
  OSSemaphoreDestroy(s);
}

void BM_semop_pair(benchmark::State& state) {
  const int id = semget(IPC_PRIVATE, 1, IPC_CREAT | 0660);
  struct sembuf up = {0, 1, 0};
  if (id < 0 || semop(id, &up, 1) != 0) {
    state.SkipWithError("semget failed");
    return;
  }
  struct sembuf take = {0, -1, 0};
  struct sembuf give = {0, 1, IPC_NOWAIT};
  for (auto _ : state) {
    if (semop(id, &take, 1) != 0 || semop(id, &give, 1) != 0) {
      state.SkipWithError("semop failed");
      break;
    }
  }
  semctl(id, 0, IPC_RMID);
}

void BM_sem_wait_post_shared(benchmark::State& state) {
  void* shared =
      mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    state.SkipWithError("mmap failed");
    return;
  }
  auto* sem = static_cast<sem_t*>(shared);
  sem_init(sem, 1, 1);
  for (auto _ : state) {
    if (sem_wait(sem) != 0 || sem_post(sem) != 0) {
      state.SkipWithError("sem_wait or sem_post failed");
      break;
    }
  }
  sem_destroy(sem);
  munmap(shared, sizeof(sem_t));
}

// The other side of a ping-pong: answers every ping until told to stop.
// Started with fork before the timing loop; reaped after it.
template <typename Body>
pid_t StartPeer(Body&& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

bool Reap(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_OSEvent_pingpong(benchmark::State& state) {
  OSSyncInfo* ping = OSEventCreate("benchmark ping", 0, 0);
  OSSyncInfo* pong = OSEventCreate("benchmark pong", 0, 0);
  auto* stop = static_cast<volatile int*>(
      mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (ping == nullptr || pong == nullptr || stop == MAP_FAILED) {
    state.SkipWithError("OSEventCreate failed");
    return;
  }
  *stop = 0;
  const pid_t peer = StartPeer([stop] {
    OSSyncInfo* in = OSEventOpen("benchmark ping");
    OSSyncInfo* out = OSEventOpen("benchmark pong");
    if (in == nullptr || out == nullptr) return 1;
    for (;;) {
      if (OSEventWait(in, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 2;
      if (*stop != 0) return 0;
      if (OSEventSet(out) != SM_STATUS_SUCCESS) return 3;
    }
  });
  for (auto _ : state) {
    if (OSEventSet(ping) != SM_STATUS_SUCCESS || OSEventWait(pong, SM_WAIT_INFINITE) != 0) {
      state.SkipWithError("set or wait failed");
      break;
    }
  }
  *stop = 1;
  OSEventSet(ping);
  if (!Reap(peer)) state.SkipWithError("the peer failed");
  munmap(const_cast<int*>(stop), sizeof(int));
  OSEventDestroy(pong);
  OSEventDestroy(ping);
}

void BM_pipe_pingpong(benchmark::State& state) {
  int ping[2];
  int pong[2];
  if (pipe(ping) != 0 || pipe(pong) != 0) {
    state.SkipWithError("pipe failed");
    return;
  }
  const pid_t peer = StartPeer([&] {
    char byte;
    while (read(ping[0], &byte, 1) == 1) {
      if (byte == 'q') return 0;
      if (write(pong[1], &byte, 1) != 1) return 1;
    }
    return 2;
  });
  char byte = 'p';
  for (auto _ : state) {
    if (write(ping[1], &byte, 1) != 1 || read(pong[0], &byte, 1) != 1) {
      state.SkipWithError("write or read failed");
      break;
    }
  }
  byte = 'q';
  if (write(ping[1], &byte, 1) != 1 || !Reap(peer)) state.SkipWithError("the peer failed");
  for (const int fd : {ping[0], ping[1], pong[0], pong[1]}) close(fd);
}

// The registry of the installation with 100 names more; the last one is
// looked up (the farthest from the section's header).
struct Registered {
  std::string name;
  int32_t key = 0;
};
const Registered& LastRegistered() {
  static const Registered last = [] {
    Registered r;
    for (int i = 0; i < 100; ++i) {
      char derived[41];
      std::snprintf(derived, sizeof derived, "zksupsmp%032X", i);
      r.name = derived;
      r.key = GetUniqueKeyFromStr(derived);
      if (r.key == 0) break;
    }
    return r;
  }();
  return last;
}

void BM_GetUniqueKeyFromStr(benchmark::State& state) {
  const Registered& r = LastRegistered();
  if (r.key == 0) {
    state.SkipWithError("registering failed");
    return;
  }
  for (auto _ : state) {
    if (GetUniqueKeyFromStr(r.name.c_str()) != r.key) {
      state.SkipWithError("lookup failed");
      break;
    }
  }
}

void BM_ReadINIFileValue_registry(benchmark::State& state) {
  const Registered& r = LastRegistered();
  if (r.key == 0) {
    state.SkipWithError("registering failed");
    return;
  }
  char value[32];
  for (auto _ : state) {
    uint32_t size = sizeof value;
    if (ReadINIFileValue_astring(kNameSection, r.name.c_str(), value, &size, nullptr, 0,
                                 p_gIPCINIPathFileName, 1) != SM_STATUS_SUCCESS) {
      state.SkipWithError("read failed");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_OSSemaphoreAcquireRelease)->Arg(0xFFFFFFFF)->Arg(0);
BENCHMARK(BM_semop_pair);
BENCHMARK(BM_sem_wait_post_shared);
BENCHMARK(BM_OSEvent_pingpong)->UseRealTime();
BENCHMARK(BM_pipe_pingpong)->UseRealTime();
BENCHMARK(BM_GetUniqueKeyFromStr);
BENCHMARK(BM_ReadINIFileValue_registry);

int main(int argc, char** argv) {
  return zkvqat_bench::RunInInstallation(argc, argv);
}
