// Mutexes: unnamed ones within a process, named ones across processes
// through their lock files, and the shared record that stands in for a lock
// file this process may not open.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "support/child.hpp"
#include "support/lock_holder.hpp"
#include "support/sandbox.hpp"

// Counts the non-blocking tries on lock files, to check the polling rule.
static std::atomic<int> g_lockfTries{0};

extern "C" int lockf(int fd, int cmd, off_t len) {
  using LockfFn = int (*)(int, int, off_t);
  static const auto real = reinterpret_cast<LockfFn>(dlsym(RTLD_NEXT, "lockf"));
  if (cmd == F_TLOCK) ++g_lockfTries;
  return real(fd, cmd, len);
}

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::LockHolder;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Ten pauses of at least 1000 microseconds each.
constexpr auto kForty = milliseconds(10);

// A holder process that takes the named mutex `name` and keeps it until
// released.
LockHolder HoldNamed(const char* name) {
  return LockHolder([name](const LockHolder::Signals& s) {
    OSSyncInfo* m = OSMutexCreate(name);
    if (m == nullptr || OSMutexLock(m, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 1;
    s.Held();
    s.AwaitRelease();
    if (OSMutexUnLock(m) != SM_STATUS_SUCCESS) return 2;
    OSMutexDestroy(m);
    return 0;
  });
}

// ---- Arguments ----------------------------------------------------------------

TEST(Mutex, RejectsBadHandlesAndNames) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(OSMutexLock(nullptr, 0), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSMutexUnLock(nullptr), SM_STATUS_INVALID_PARAMETER);
  OSMutexDestroy(nullptr);

  // Records of other kinds.
  for (uint32_t kind : {OSSYNC_SEMAPHORE, OSSYNC_RWLOCK}) {
    OSSyncInfo* other = OSSyncInfoAlloc(nullptr, sizeof(OSSyncInfo), kind);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(OSMutexLock(other, 0), SM_STATUS_BAD_OBJECT) << kind;
    EXPECT_EQ(OSMutexLock(other, SM_WAIT_INFINITE), SM_STATUS_BAD_OBJECT) << kind;
    EXPECT_EQ(OSMutexUnLock(other), SM_STATUS_BAD_OBJECT) << kind;
    OSMutexDestroy(other);  // ignored: the record is still ours to free
    EXPECT_EQ(other->syncType, kind);
    std::free(other);
  }

  EXPECT_EQ(OSMutexCreate(""), nullptr);
  EXPECT_EQ(OSMutexOpen(nullptr), nullptr);
  EXPECT_EQ(OSMutexOpen(""), nullptr);

  EXPECT_EQ(WaitForLocalMutex(nullptr, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(WaitForLocalMutex(nullptr, SM_WAIT_INFINITE), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ReleaseLocalMutex(nullptr), SM_STATUS_UNSUCCESSFUL);
  DestroyLocalMutex(nullptr);
}

// ---- Unnamed mutexes ------------------------------------------------------------

TEST(UnnamedMutex, LocksOnceThenTimesOut) {
  OSSyncInfo* m = OSMutexCreate(nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->syncType, uint32_t{OSSYNC_MUTEX});
  EXPECT_EQ(m->pName, nullptr);
  EXPECT_EQ(m->u.mutex.pLocalMutex, nullptr);
  EXPECT_NE(m->u.mutex.lockFD, 0);  // the in-process mutex

  EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_TIMEOUT);  // not recursive
  const auto start = Clock::now();
  EXPECT_EQ(OSMutexLock(m, 40), SM_STATUS_TIMEOUT);
  EXPECT_GE(Clock::now() - start, kForty);
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  OSMutexDestroy(m);
}

TEST(UnnamedMutex, UnboundedWaitEndsAtTheUnlock) {
  OSSyncInfo* m = OSMutexCreate(nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(OSMutexLock(m, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  std::atomic<bool> unlocked{false};
  int32_t waited = -99;
  std::thread waiter([&] {
    waited = OSMutexLock(m, SM_WAIT_INFINITE);
    EXPECT_TRUE(unlocked.load());
    OSMutexUnLock(m);
  });
  std::this_thread::sleep_for(milliseconds(50));
  unlocked = true;
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  waiter.join();
  EXPECT_EQ(waited, SM_STATUS_SUCCESS);
  OSMutexDestroy(m);
}

// ---- Named mutexes in one process -------------------------------------------------

TEST(NamedMutex, CreatesItsLockFile) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const mode_t oldMask = umask(027);
  OSSyncInfo* m = OSMutexCreate("abc");
  umask(oldMask);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->pName, (box.ipcDir() + "/.zksupmtx147A664A2CA9410911E61986D3F0D52A").c_str());
  EXPECT_NE(m->u.mutex.pLocalMutex, nullptr);
  const int fd = static_cast<int>(m->u.mutex.lockFD);
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  struct stat st;
  ASSERT_EQ(stat(m->pName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // 0660 under the creation mask
  EXPECT_EQ(st.st_size, 0);

  ASSERT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  const std::string lockFile = m->pName;
  OSMutexDestroy(m);
  EXPECT_EQ(access(lockFile.c_str(), F_OK), 0);  // never removed
}

// Threads sharing a handle exclude each other through its in-process mutex.
TEST(NamedMutex, SerialisesThreadsSharingTheHandle) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  OSSyncInfo* m = OSMutexCreate("threads");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  std::thread([m] { EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_TIMEOUT); }).join();
  ASSERT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);

  long counter = 0;  // guarded by m, deliberately not atomic
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(OSMutexLock(m, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
        if (inside.fetch_add(1) != 0) ++overlaps;
        const long seen = counter;
        if (i % 64 == 0) std::this_thread::yield();
        counter = seen + 1;
        inside.fetch_sub(1);
        ASSERT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, 4 * 2000);
  OSMutexDestroy(m);
}

// Two creates of one name give two handles; the file lock belongs to the
// process, so they do not exclude each other.
TEST(NamedMutex, TwoHandlesOfOneNameDoNotExcludeEachOther) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  OSSyncInfo* a = OSMutexCreate("twice");
  OSSyncInfo* b = OSMutexCreate("twice");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_STREQ(a->pName, b->pName);
  EXPECT_EQ(OSMutexLock(a, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexLock(b, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(b), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(a), SM_STATUS_SUCCESS);
  OSMutexDestroy(b);
  OSMutexDestroy(a);
}

TEST(NamedMutex, OpenNeedsAnExistingLockFile) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(OSMutexOpen("never made"), nullptr);
  // Created and destroyed in another process: the lock file remains.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* m = OSMutexCreate("made once");
    CHILD_CHECK(m != nullptr);
    OSMutexDestroy(m);
    return 0;
  })));
  OSSyncInfo* m = OSMutexOpen("made once");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  OSMutexDestroy(m);
}

TEST(NamedMutex, MissingIpcDirectoryGivesNoNamedMutex) {
  Sandbox box("", /*withIpcDir=*/false);
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(OSMutexCreate("abc"), nullptr);
  EXPECT_EQ(OSMutexOpen("abc"), nullptr);
  OSSyncInfo* unnamed = OSMutexCreate(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(OSMutexLock(unnamed, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(unnamed), SM_STATUS_SUCCESS);
  OSMutexDestroy(unnamed);
}

// ---- Named mutexes across processes ------------------------------------------------

TEST(NamedMutex, ExcludesOtherProcesses) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string counterPath = box.path("counter");
  constexpr int kProcesses = 3;
  constexpr int kRounds = 200;
  {
    const int fd = open(counterPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const int zero = 0;
    ASSERT_EQ(pwrite(fd, &zero, sizeof zero, 0), ssize_t{sizeof zero});
    close(fd);
  }
  std::fflush(nullptr);
  std::array<pid_t, kProcesses> pids{};
  for (pid_t& pid : pids) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(60);
      OSSyncInfo* m = OSMutexCreate("counter");
      const int fd = open(counterPath.c_str(), O_RDWR);
      if (m == nullptr || fd < 0) _exit(1);
      for (int i = 0; i < kRounds; ++i) {
        if (OSMutexLock(m, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) _exit(2);
        int value = 0;
        if (pread(fd, &value, sizeof value, 0) != ssize_t{sizeof value}) _exit(3);
        usleep(20);  // widens the window another process would slip into
        ++value;
        if (pwrite(fd, &value, sizeof value, 0) != ssize_t{sizeof value}) _exit(4);
        if (OSMutexUnLock(m) != SM_STATUS_SUCCESS) _exit(5);
      }
      _exit(0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ExitedCleanly(status));
  }
  const int fd = open(counterPath.c_str(), O_RDONLY);
  int value = -1;
  ASSERT_EQ(pread(fd, &value, sizeof value, 0), ssize_t{sizeof value});
  close(fd);
  EXPECT_EQ(value, kProcesses * kRounds);
}

// A bounded wait polls: one try, then a try after each pause until the
// count reaches the timeout (T = 40: ten pauses, eleven tries).  It leaves
// nothing held.
TEST(NamedMutex, BoundedWaitGivesUpByThePollingRule) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  LockHolder holder = HoldNamed("bounded");
  ASSERT_TRUE(holder.WaitHeld());
  OSSyncInfo* m = OSMutexCreate("bounded");
  ASSERT_NE(m, nullptr);

  struct Case {
    uint32_t timeout;
    int tries;
  } const cases[] = {{0, 1}, {3, 2}, {4, 2}, {5, 3}, {40, 11}};
  for (const Case& c : cases) {
    g_lockfTries = 0;
    const auto start = Clock::now();
    EXPECT_EQ(OSMutexLock(m, c.timeout), SM_STATUS_TIMEOUT) << c.timeout;
    const auto took = Clock::now() - start;
    EXPECT_EQ(g_lockfTries.load(), c.tries) << c.timeout;
    EXPECT_GE(took, milliseconds(c.tries - 1)) << c.timeout;
  }
  // The in-process stage was released again: another thread gets that far.
  std::thread([m] { EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_TIMEOUT); }).join();

  holder.Release();
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
  EXPECT_EQ(OSMutexLock(m, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
  OSMutexDestroy(m);
}

TEST(NamedMutex, UnboundedWaitEndsWhenTheHolderUnlocksOrDies) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  OSSyncInfo* m = OSMutexCreate("unbounded");
  ASSERT_NE(m, nullptr);
  for (const bool dies : {false, true}) {
    LockHolder holder([dies](const LockHolder::Signals& s) {
      OSSyncInfo* h = OSMutexCreate("unbounded");
      if (h == nullptr || OSMutexLock(h, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 1;
      s.Held();
      usleep(100 * 1000);
      if (dies) _exit(0);  // without unlocking or destroying
      if (OSMutexUnLock(h) != SM_STATUS_SUCCESS) return 2;
      s.AwaitRelease();
      return 0;
    });
    ASSERT_TRUE(holder.WaitHeld());
    const auto start = Clock::now();
    EXPECT_EQ(OSMutexLock(m, SM_WAIT_INFINITE), SM_STATUS_SUCCESS) << dies;
    EXPECT_GE(Clock::now() - start, milliseconds(50)) << dies;
    EXPECT_EQ(OSMutexUnLock(m), SM_STATUS_SUCCESS);
    holder.Release();
    EXPECT_TRUE(ExitedCleanly(holder.Join()));
  }
  OSMutexDestroy(m);
}

// ---- The shared record in place of a lock file ---------------------------------------

// Removes the capabilities that let root ignore permission bits, so that an
// unwritable IPC directory refuses this process with EACCES.
bool DropFileAccessOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
  }
  return syscall(SYS_capset, &header, data) == 0;
}

// Where the lock file may not be made, every named mutex uses record 300000
// of ".sharedipc", so all of them exclude each other across processes.
TEST(NamedMutex, FallsBackToTheSharedRecordWithoutPermission) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  ASSERT_EQ(chmod(box.ipcDir().c_str(), 0555), 0);

  LockHolder holder([](const LockHolder::Signals& s) {
    if (!DropFileAccessOverride()) return 10;
    OSSyncInfo* m = OSMutexCreate("first");
    if (m == nullptr || m->u.mutex.lockFD != IPC_SHARED_LOCK_RECORD) return 1;
    if (access(m->pName, F_OK) == 0) return 2;
    if (OSMutexLock(m, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 3;
    s.Held();
    s.AwaitRelease();
    if (OSMutexUnLock(m) != SM_STATUS_SUCCESS) return 4;
    OSMutexDestroy(m);
    return 0;
  });
  ASSERT_TRUE(holder.WaitHeld()) << zkvqat_test::DescribeStatus(holder.Join());

  auto trySecond = [](int32_t expected) {
    return RunInChild([expected] {
      CHILD_CHECK(DropFileAccessOverride());
      OSSyncInfo* m = OSMutexCreate("second");
      CHILD_CHECK(m != nullptr && m->u.mutex.lockFD == IPC_SHARED_LOCK_RECORD);
      CHILD_CHECK(OSMutexLock(m, 40) == expected);
      if (expected == SM_STATUS_SUCCESS) CHILD_CHECK(OSMutexUnLock(m) == SM_STATUS_SUCCESS);
      OSMutexDestroy(m);
      return 0;
    });
  };
  EXPECT_TRUE(ExitedCleanly(trySecond(SM_STATUS_TIMEOUT)));
  holder.Release();
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
  EXPECT_TRUE(ExitedCleanly(trySecond(SM_STATUS_SUCCESS)));

  // Without the record-lock file such a mutex cannot be locked, and a failed
  // lock leaves nothing held (the next try fails the same way, no timeout).
  ASSERT_EQ(unlink((box.ipcDir() + "/.sharedipc").c_str()), 0);
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(DropFileAccessOverride());
    OSSyncInfo* m = OSMutexCreate("second");
    CHILD_CHECK(m != nullptr && m->u.mutex.lockFD == IPC_SHARED_LOCK_RECORD);
    CHILD_CHECK(OSMutexLock(m, 0) == SM_STATUS_UNSUCCESSFUL);
    CHILD_CHECK(OSMutexLock(m, SM_WAIT_INFINITE) == SM_STATUS_UNSUCCESSFUL);
    CHILD_CHECK(OSMutexUnLock(m) == SM_STATUS_UNSUCCESSFUL);
    OSMutexDestroy(m);
    return 0;
  })));
  chmod(box.ipcDir().c_str(), 0775);
}

}  // namespace
