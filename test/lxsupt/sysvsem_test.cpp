// The System V semaphore layer: identifiers never 0, permission bits, the
// polling rule of bounded waits, a removed set, and the undo flag.
//
// This file supplies semop() and shmat() for the whole test binary (see
// sysv_counter.hpp).
#include <dlfcn.h>
#include <grp.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "lxsupt/sysv_counter.hpp"
#include "support/child.hpp"
#include "support/ipc_objects.hpp"
#include "support/lock_holder.hpp"

namespace zkvqat_test {

std::atomic<int>& NoWaitSemops() {
  static std::atomic<int> count{0};
  return count;
}

std::function<void()>& AfterNextShmat() {
  static std::function<void()> step;
  return step;
}

}  // namespace zkvqat_test

extern "C" int semop(int semid, struct sembuf* sops, size_t nsops) {
  using SemopFn = int (*)(int, struct sembuf*, size_t);
  static const auto real = reinterpret_cast<SemopFn>(dlsym(RTLD_NEXT, "semop"));
  bool noWait = nsops != 0;
  for (size_t i = 0; i < nsops; ++i) noWait = noWait && (sops[i].sem_flg & IPC_NOWAIT) != 0;
  if (noWait) ++zkvqat_test::NoWaitSemops();
  return real(semid, sops, nsops);
}

extern "C" void* shmat(int shmid, const void* addr, int flags) {
  using ShmatFn = void* (*)(int, const void*, int);
  static const auto real = reinterpret_cast<ShmatFn>(dlsym(RTLD_NEXT, "shmat"));
  void* attached = real(shmid, addr, flags);
  if (auto step = std::exchange(zkvqat_test::AfterNextShmat(), nullptr)) step();
  return attached;
}

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::LockHolder;
using zkvqat_test::NoWaitSemops;
using zkvqat_test::RunInChild;
using zkvqat_test::SemMode;
using zkvqat_test::SemOfKey;
using zkvqat_test::SemSetsInUse;
using zkvqat_test::SemVal;

constexpr int32_t kKey = 0x5EED;

// Turns the process into another user (with gid as its only group); false
// where there is no other user to be (in a user namespace of one user).
bool BecomeUser(uid_t uid, gid_t gid) {
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// The first set of a fresh IPC namespace would be number 0, which this
// layer uses for "none": it is made again under another number.
TEST(SysVSemaphore, NeverHandsOutIdentifierZero) {
  ASSERT_EQ(SemSetsInUse(), 0) << "the test needs an IPC namespace of its own";
  const int32_t id = CreateSemaphore(kKey, 3);
  ASSERT_GT(id, 0);
  EXPECT_EQ(SemOfKey(kKey), id);
  EXPECT_EQ(OpenSemaphore(kKey), id);
  EXPECT_EQ(SemVal(id), 3);
  EXPECT_EQ(SemSetsInUse(), 1);  // no placeholder left
  // A private set is never 0 either, and has no key to be found by.
  const int32_t priv = CreateSemaphore(0, 1);
  EXPECT_GT(priv, 0);
  EXPECT_NE(priv, id);
  EXPECT_EQ(OpenSemaphore(0), 0);
  DestroySemaphore(priv);
  DestroySemaphore(id);
  EXPECT_EQ(SemOfKey(kKey), -1);
  EXPECT_EQ(OpenSemaphore(kKey), 0);
  DestroySemaphore(0);  // ignored
}

TEST(SysVSemaphore, CreateKeepsAnExistingSetAndItsValue) {
  const int32_t id = CreateSemaphore(kKey, 5);
  ASSERT_GT(id, 0);
  EXPECT_EQ(CreateSemaphore(kKey, 1), id);
  EXPECT_EQ(SemVal(id), 5);
  // Values the system refuses leave a new set at 0.
  for (const int32_t refused : {-1, 32768}) {
    const int32_t other = CreateSemaphore(kKey + refused, refused);
    ASSERT_GT(other, 0) << refused;
    EXPECT_EQ(SemVal(other), 0) << refused;
    DestroySemaphore(other);
  }
  DestroySemaphore(id);
}

// Only the owner and the group may use a service's semaphores.
TEST(SysVSemaphore, SetsAreForTheOwnerAndTheGroup) {
  const int32_t id = CreateSemaphore(kKey, 1);
  ASSERT_GT(id, 0);
  EXPECT_EQ(SemMode(id), 0660u);
  // The group may look it up and use it, anybody else may not (this needs
  // other users, which exist only when the tests run as the real root).
  const gid_t group = getegid();
  const int status = RunInChild([group] {
    if (!BecomeUser(65534, group)) return 77;
    const int32_t found = OpenSemaphore(kKey);
    CHILD_CHECK(found > 0);
    CHILD_CHECK(WaitForSemaphore(found, 0) == SM_STATUS_SUCCESS);
    CHILD_CHECK(ReleaseSemaphore(found) == SM_STATUS_SUCCESS);
    return 0;
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no other user to be";
  EXPECT_TRUE(ExitedCleanly(status));
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(BecomeUser(65534, 65534));
    CHILD_CHECK(OpenSemaphore(kKey) == 0);
    return 0;
  })));
  DestroySemaphore(id);
}

TEST(SysVSemaphore, WaitAndReleaseCountByOne) {
  const int32_t id = CreateSemaphore(kKey, 2);
  ASSERT_GT(id, 0);
  EXPECT_EQ(WaitForSemaphore(id, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(WaitForSemaphore(id, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  EXPECT_EQ(SemVal(id), 0);
  EXPECT_EQ(WaitForSemaphore(id, 0), SM_STATUS_TIMEOUT);
  EXPECT_EQ(ReleaseSemaphore(id), SM_STATUS_SUCCESS);
  EXPECT_EQ(SemVal(id), 1);
  EXPECT_EQ(ResetSemaphore(id), SM_STATUS_SUCCESS);
  EXPECT_EQ(SemVal(id), 0);
  // 32767 is the limit.
  ASSERT_GT(CreateSemaphore(kKey + 1, 32767), 0);
  EXPECT_EQ(ReleaseSemaphore(OpenSemaphore(kKey + 1)), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(SemVal(OpenSemaphore(kKey + 1)), 32767);

  for (const uint32_t timeout : {0u, 40u, SM_WAIT_INFINITE}) {
    EXPECT_EQ(WaitForSemaphore(0, timeout), SM_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(WaitForSemaphoreUndo(0, timeout), SM_STATUS_UNSUCCESSFUL);
  }
  EXPECT_EQ(ReleaseSemaphore(0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ResetSemaphore(0), SM_STATUS_UNSUCCESSFUL);
  DestroySemaphore(id);
}

// A bounded wait tries once, then once after each pause until the count
// reaches the timeout.
TEST(SysVSemaphore, BoundedWaitsFollowThePollingRule) {
  const int32_t id = CreateSemaphore(kKey, 0);
  ASSERT_GT(id, 0);
  struct Case {
    uint32_t timeout;
    int tries;
  } const cases[] = {{0, 1}, {3, 2}, {4, 2}, {5, 3}, {40, 11}};
  for (const Case& c : cases) {
    NoWaitSemops() = 0;
    EXPECT_EQ(WaitForSemaphore(id, c.timeout), SM_STATUS_TIMEOUT) << c.timeout;
    EXPECT_EQ(NoWaitSemops().load(), c.tries) << c.timeout;
    NoWaitSemops() = 0;
    EXPECT_EQ(WaitForSemaphoreUndo(id, c.timeout), SM_STATUS_TIMEOUT) << c.timeout;
    EXPECT_EQ(NoWaitSemops().load(), c.tries) << c.timeout;
  }
  DestroySemaphore(id);
}

// A set that is gone cannot become available: a bounded wait on it fails at
// its first try instead of polling out its time.
TEST(SysVSemaphore, BoundedWaitOnARemovedSetFailsAtOnce) {
  const int32_t id = CreateSemaphore(kKey, 0);
  ASSERT_GT(id, 0);
  DestroySemaphore(id);
  for (const uint32_t timeout : {0u, 400u, 40000u}) {
    NoWaitSemops() = 0;
    EXPECT_EQ(WaitForSemaphore(id, timeout), SM_STATUS_UNSUCCESSFUL) << timeout;
    EXPECT_EQ(NoWaitSemops().load(), 1) << timeout;
    NoWaitSemops() = 0;
    EXPECT_EQ(WaitForSemaphoreUndo(id, timeout), SM_STATUS_UNSUCCESSFUL) << timeout;
    EXPECT_EQ(NoWaitSemops().load(), 1) << timeout;
  }
  EXPECT_EQ(WaitForSemaphore(id, SM_WAIT_INFINITE), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ReleaseSemaphore(id), SM_STATUS_UNSUCCESSFUL);

  // Removed while a bounded wait polls: it ends at the next try.
  const int32_t again = CreateSemaphore(kKey, 0);
  ASSERT_GT(again, 0);
  LockHolder remover([again](const LockHolder::Signals& s) {
    s.Held();
    usleep(20 * 1000);
    DestroySemaphore(again);
    return 0;
  });
  ASSERT_TRUE(remover.WaitHeld());
  NoWaitSemops() = 0;
  EXPECT_EQ(WaitForSemaphore(again, 40000), SM_STATUS_UNSUCCESSFUL);
  EXPECT_LT(NoWaitSemops().load(), 1000);
  EXPECT_TRUE(ExitedCleanly(remover.Join()));
}

// An unbounded wait ends when another process releases, and when the set is
// removed under it.
TEST(SysVSemaphore, UnboundedWaitEndsAtAReleaseOrARemoval) {
  for (const bool remove : {false, true}) {
    const int32_t id = CreateSemaphore(kKey, 0);
    ASSERT_GT(id, 0);
    LockHolder other([id, remove](const LockHolder::Signals& s) {
      s.Held();
      usleep(50 * 1000);
      if (remove)
        DestroySemaphore(id);
      else
        ReleaseSemaphore(id);
      return 0;
    });
    ASSERT_TRUE(other.WaitHeld());
    EXPECT_EQ(WaitForSemaphore(id, SM_WAIT_INFINITE),
              remove ? SM_STATUS_UNSUCCESSFUL : SM_STATUS_SUCCESS);
    EXPECT_TRUE(ExitedCleanly(other.Join()));
    DestroySemaphore(id);
  }
}

// What a process took with the undo flag comes back when it ends; what it
// took without stays taken.
TEST(SysVSemaphore, UndoGivesBackWhenTheProcessEnds) {
  const int32_t id = CreateSemaphore(kKey, 2);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(ExitedCleanly(RunInChild([id] {
    CHILD_CHECK(WaitForSemaphoreUndo(id, 0) == SM_STATUS_SUCCESS);
    CHILD_CHECK(WaitForSemaphore(id, 0) == SM_STATUS_SUCCESS);
    CHILD_CHECK(SemVal(id) == 0);
    return 0;
  })));
  EXPECT_EQ(SemVal(id), 1);
  DestroySemaphore(id);
}

}  // namespace
