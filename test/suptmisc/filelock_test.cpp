// File locks: exclusion of other processes that lock the same path text, and
// one shared handle per path within a process, so that threads creating
// their own locks on a file still exclude each other and never break a lock
// held through another create.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include "support/child.hpp"
#include "support/lock_holder.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::LockHolder;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;

// What one attempt without waiting gets in another process: 1 or 0.
int TryFromChild(const std::string& path) {
  const int status = RunInChild([&path] {
    OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
    if (lock == nullptr) return 2;
    const int got = SUPTMiscFileLock(lock, 0);
    if (got == 1) SUPTMiscFileUnLock(lock);
    SUPTMiscFileLockDestroy(lock);
    return got;
  });
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileLock, IgnoresNullArguments) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(SUPTMiscFileLockCreate(nullptr), nullptr);
  EXPECT_EQ(SUPTMiscFileLock(nullptr, 1), 0);
  EXPECT_EQ(SUPTMiscFileLock(nullptr, 0), 0);
  SUPTMiscFileUnLock(nullptr);
  SUPTMiscFileLockDestroy(nullptr);
}

TEST(FileLock, NeedsTheIpcNames) {
  Sandbox::WriteRegistry("");
  ASSERT_EQ(OSSyncInfoAttach(), 0);
  EXPECT_EQ(SUPTMiscFileLockCreate("/tmp/guarded"), nullptr);
}

TEST(FileLock, ExcludesOtherProcesses) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string path = box.path("data.ini");
  LockHolder holder([&path](const LockHolder::Signals& s) {
    OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
    if (lock == nullptr || SUPTMiscFileLock(lock, 1) != 1) return 1;
    s.Held();
    usleep(100 * 1000);
    SUPTMiscFileUnLock(lock);
    s.AwaitRelease();
    SUPTMiscFileLockDestroy(lock);
    return 0;
  });
  ASSERT_TRUE(holder.WaitHeld());

  OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
  ASSERT_NE(lock, nullptr);
  // Every flag but 1 tries once.
  for (const uint16_t flag : {0, 2, 0xFFFF}) EXPECT_EQ(SUPTMiscFileLock(lock, flag), 0) << flag;
  // The lock is the path text: another spelling of the same file is free.
  EXPECT_EQ(TryFromChild(box.root() + "//data.ini"), 1);

  EXPECT_EQ(SUPTMiscFileLock(lock, 1), 1);  // once the holder unlocks
  EXPECT_EQ(TryFromChild(path), 0);
  SUPTMiscFileUnLock(lock);
  EXPECT_EQ(TryFromChild(path), 1);
  SUPTMiscFileLockDestroy(lock);
  holder.Release();
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
}

// Creates of one path text share a handle; destroying one of them leaves the
// lock held through the other in place.
TEST(FileLock, CreatesOfOnePathShareOneHandle) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string path = box.path("shared.log");
  OSSyncInfo* first = SUPTMiscFileLockCreate(path.c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(SUPTMiscFileLock(first, 1), 1);

  OSSyncInfo* second = SUPTMiscFileLockCreate(path.c_str());
  EXPECT_EQ(second, first);
  // Another thread with its own create is excluded.
  std::thread([&path] {
    OSSyncInfo* mine = SUPTMiscFileLockCreate(path.c_str());
    EXPECT_EQ(SUPTMiscFileLock(mine, 0), 0);
    SUPTMiscFileLockDestroy(mine);
  }).join();
  SUPTMiscFileLockDestroy(second);
  EXPECT_EQ(TryFromChild(path), 0);  // still held through first

  OSSyncInfo* other = SUPTMiscFileLockCreate(box.path("other.log").c_str());
  EXPECT_NE(other, first);
  SUPTMiscFileLockDestroy(other);

  SUPTMiscFileUnLock(first);
  EXPECT_EQ(TryFromChild(path), 1);
  SUPTMiscFileLockDestroy(first);
}

// Threads that each create, lock, unlock and destroy their own lock on one
// file, as the store and the logs do per call, exclude each other.
TEST(FileLock, SerialisesThreadsThatCreateTheirOwnLocks) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string path = box.path("busy.ini");
  long counter = 0;  // guarded by the file lock, deliberately not atomic
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
        if (lock == nullptr || SUPTMiscFileLock(lock, 1) != 1) {
          ++failures;
          SUPTMiscFileLockDestroy(lock);
          continue;
        }
        if (inside.fetch_add(1) != 0) ++overlaps;
        const long seen = counter;
        if (i % 16 == 0) std::this_thread::yield();
        counter = seen + 1;
        inside.fetch_sub(1);
        SUPTMiscFileUnLock(lock);
        SUPTMiscFileLockDestroy(lock);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, 4 * 500);
}

// A child forked while other threads create and destroy file locks can use
// file locks itself: it did not inherit the lock table held.
TEST(FileLock, ForkWhileThreadsUseTheTable) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string path = box.path("forked.ini");
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      while (!stop) SUPTMiscFileLockDestroy(SUPTMiscFileLockCreate(path.c_str()));
    });
  }
  for (int i = 0; i < 50; ++i) {
    const int status = RunInChild([&path] {
      alarm(10);  // a child stuck on the table lock dies of the alarm
      OSSyncInfo* lock = SUPTMiscFileLockCreate(path.c_str());
      CHILD_CHECK(lock != nullptr);
      SUPTMiscFileLockDestroy(lock);
      return 0;
    });
    EXPECT_TRUE(ExitedCleanly(status)) << i;
    if (!ExitedCleanly(status)) break;
  }
  stop = true;
  for (auto& t : threads) t.join();
}

}  // namespace
