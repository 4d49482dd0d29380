// Named shared memory: the states of a name row by row (never made, live,
// orphaned, segment gone with the guard left), a creator that dies, the
// takeover of its area, and concurrent creators.
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "lxsupt/sysv_counter.hpp"
#include "support/child.hpp"
#include "support/ipc_objects.hpp"
#include "support/lock_holder.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Derived;
using zkvqat_test::ExitedCleanly;
using zkvqat_test::KeyOf;
using zkvqat_test::LockHolder;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;
using zkvqat_test::SemMode;
using zkvqat_test::SemOfKey;
using zkvqat_test::SemVal;
using zkvqat_test::ShmMode;
using zkvqat_test::ShmOfKey;

constexpr uint32_t kSize = 4096;
constexpr char kText[] = "written by the creator";

class SharedMem : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }

  int32_t Key() { return KeyOf("area", OSSYNC_SHAREDMEM); }
  int Guard() { return SemOfKey(Key()); }
  int Segment() { return ShmOfKey(Key()); }

  // A process that creates "area", writes kText at offset 100 and then, on
  // release, frees it or ends without freeing (leaving it orphaned).
  static int Creator(const LockHolder::Signals& s, bool free) {
    OSSyncInfo* area = OSSharedMemCreate("area", kSize);
    if (area == nullptr || area->u.shm.isOwner != 1) return 1;
    std::memcpy(static_cast<char*>(OSSharedMemGetAddressPtr(area)) + 100, kText, sizeof kText);
    // While it lives, nobody else creates the name, not even this process.
    if (OSSharedMemCreate("area", kSize) != nullptr) return 2;
    s.Held();
    s.AwaitRelease();
    if (free) OSSharedMemFree(area);
    return 0;
  }

  // Leaves "area" orphaned: created, written and abandoned by a process
  // that ended.
  void Orphan() {
    LockHolder creator([](const LockHolder::Signals& s) { return Creator(s, false); });
    ASSERT_TRUE(creator.WaitHeld());
    creator.Release();
    ASSERT_TRUE(ExitedCleanly(creator.Join()));
  }

  Sandbox box_;
};

bool AllZero(const void* p, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Row "never created": create makes both the segment and the guard; open
// finds nothing.
TEST_F(SharedMem, NeverCreated) {
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  OSSyncInfo* area = OSSharedMemCreate("area", kSize);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->syncType, uint32_t{OSSYNC_SHAREDMEM});
  EXPECT_EQ(std::string(area->pName), Derived("area", OSSYNC_SHAREDMEM));
  const OSSyncSharedMemFields& f = area->u.shm;
  EXPECT_EQ(f.isOwner, 1);
  EXPECT_EQ(f.shmID, Segment());
  EXPECT_EQ(f.semID, Guard());
  EXPECT_EQ(SemVal(f.semID), 0);  // held by its live creator
  EXPECT_EQ(ShmMode(f.shmID), 0660u);
  EXPECT_EQ(SemMode(f.semID), 0660u);
  ASSERT_NE(f.pAddress, nullptr);
  EXPECT_EQ(OSSharedMemGetAddressPtr(area), f.pAddress);
  EXPECT_TRUE(AllZero(f.pAddress, kSize));
  struct shmid_ds ds = {};
  ASSERT_EQ(shmctl(f.shmID, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_segsz, kSize);

  // Its free removes both; the name then starts afresh, zero-filled.
  std::memset(f.pAddress, 0xAB, kSize);
  OSSharedMemFree(area);
  EXPECT_EQ(Segment(), -1);
  EXPECT_EQ(Guard(), -1);
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  area = OSSharedMemCreate("area", kSize);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(AllZero(area->u.shm.pAddress, kSize));
  OSSharedMemFree(area);
}

// Row "live": other processes open it and see what the creator wrote at the
// same offsets; nobody else creates it.
TEST_F(SharedMem, LiveCreator) {
  LockHolder creator([](const LockHolder::Signals& s) { return Creator(s, true); });
  ASSERT_TRUE(creator.WaitHeld());
  EXPECT_EQ(OSSharedMemCreate("area", kSize), nullptr);
  EXPECT_EQ(OSSharedMemCreate("area", 16), nullptr);
  OSSyncInfo* opened = OSSharedMemOpen("area");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->u.shm.isOwner, 0);
  char* seen = static_cast<char*>(OSSharedMemGetAddressPtr(opened));
  EXPECT_STREQ(seen + 100, kText);
  // Writes go both ways.
  std::memcpy(seen + 2000, "reply", 6);
  const int guard = Guard();
  EXPECT_EQ(SemVal(guard), 0);  // the opener does not take the guard

  creator.Release();
  ASSERT_TRUE(ExitedCleanly(creator.Join()));
  // Freed by its creator: removed for every process, while the opener stays
  // attached to its memory until it frees its handle.
  EXPECT_EQ(Segment(), -1);
  EXPECT_EQ(SemVal(guard), -1);
  EXPECT_STREQ(seen + 2000, "reply");
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  OSSharedMemFree(opened);
}

// Row "orphaned": the creator ended without freeing.  The system gave the
// guard back, so the area is refused by openers and taken over, contents
// and all, by the next creator, which is no owner: its free leaves the area.
TEST_F(SharedMem, ADeadCreatorsAreaIsRefusedThenTakenOver) {
  Orphan();
  EXPECT_EQ(SemVal(Guard()), 1);
  EXPECT_NE(Segment(), -1);
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  // Too small for what is asked: refused, left as it is.
  EXPECT_EQ(OSSharedMemCreate("area", kSize + 1), nullptr);
  EXPECT_EQ(SemVal(Guard()), 1);

  const int segment = Segment();
  EXPECT_TRUE(ExitedCleanly(RunInChild([segment] {
    OSSyncInfo* area = OSSharedMemCreate("area", kSize);
    CHILD_CHECK(area != nullptr);
    CHILD_CHECK(area->u.shm.isOwner == 0);
    CHILD_CHECK(area->u.shm.shmID == segment);
    CHILD_CHECK(std::strcmp(static_cast<char*>(area->u.shm.pAddress) + 100, kText) == 0);
    CHILD_CHECK(SemVal(area->u.shm.semID) == 0);
    // While the new creator lives, the area is open to others again.
    CHILD_CHECK(RunInChild([] {
                  OSSyncInfo* opened = OSSharedMemOpen("area");
                  return opened != nullptr && opened->u.shm.isOwner == 0 ? 0 : 1;
                }) == 0);
    OSSharedMemFree(area);
    // The free of a takeover removes nothing and keeps the guard held
    // until the process ends.
    CHILD_CHECK(ShmOfKey(KeyOf("area", OSSYNC_SHAREDMEM)) == segment);
    CHILD_CHECK(SemVal(SemOfKey(KeyOf("area", OSSYNC_SHAREDMEM))) == 0);
    return 0;
  })));
  // That creator ended too: orphaned again, and taken over by a create
  // asking for less.
  EXPECT_EQ(Segment(), segment);
  EXPECT_EQ(SemVal(Guard()), 1);
  OSSyncInfo* small = OSSharedMemCreate("area", 16);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->u.shm.isOwner, 0);
  OSSharedMemFree(small);
}

// A creator killed outright: the system gives the guard back all the same.
TEST_F(SharedMem, AKilledCreatorLeavesAnOrphan) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(60);
    if (OSSharedMemCreate("area", kSize) == nullptr) _exit(1);
    (void)!write(ready[1], "r", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(SemVal(Guard()), 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SemVal(Guard()), 1);
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  OSSyncInfo* area = OSSharedMemCreate("area", kSize);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->u.shm.isOwner, 0);
  OSSharedMemFree(area);
}

// Row "segment gone, guard left": the creator makes a new segment and keeps
// the guard it found.
TEST_F(SharedMem, SegmentGoneGuardLeft) {
  Orphan();
  const int guard = Guard();
  ASSERT_EQ(shmctl(Segment(), IPC_RMID, nullptr), 0);
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
  OSSyncInfo* area = OSSharedMemCreate("area", kSize);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->u.shm.isOwner, 1);
  EXPECT_EQ(area->u.shm.semID, guard);
  EXPECT_EQ(SemVal(guard), 0);
  EXPECT_TRUE(AllZero(area->u.shm.pAddress, kSize));
  OSSharedMemFree(area);
  EXPECT_EQ(Segment(), -1);
  EXPECT_EQ(Guard(), -1);
}

// A segment without a guard (made by hand, or by a creator stopped before
// it made the guard) is no orphan: create refuses it, open attaches.
TEST_F(SharedMem, SegmentWithoutAGuard) {
  const int segment = shmget(Key(), kSize, IPC_CREAT | 0600);
  ASSERT_GE(segment, 0);
  EXPECT_EQ(OSSharedMemCreate("area", kSize), nullptr);
  OSSyncInfo* opened = OSSharedMemOpen("area");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->u.shm.shmID, segment);
  OSSharedMemFree(opened);
  EXPECT_EQ(Segment(), segment);
  shmctl(segment, IPC_RMID, nullptr);
}

// Two creators of an orphan: the one that finds the guard taken since it
// looked gives up at once instead of waiting for the other to end, and
// leaves the segment the other now uses.
TEST_F(SharedMem, ACreatorBeatenToTheGuardGivesUp) {
  Orphan();
  const int guard = Guard();
  const int segment = Segment();
  std::optional<LockHolder> rival;
  zkvqat_test::AfterNextShmat() = [&] {
    rival.emplace([guard](const LockHolder::Signals& s) {
      alarm(3);  // ends, giving the guard back, unless released sooner
      if (WaitForSemaphoreUndo(guard, 0) != SM_STATUS_SUCCESS) return 1;
      s.Held();
      s.AwaitRelease();
      return 0;
    });
    rival->WaitHeld();
  };
  EXPECT_EQ(OSSharedMemCreate("area", kSize), nullptr);
  ASSERT_TRUE(rival.has_value());
  EXPECT_EQ(SemVal(guard), 0);
  EXPECT_EQ(Segment(), segment);
  rival->Release();
  EXPECT_TRUE(ExitedCleanly(rival->Join()));
  EXPECT_EQ(SemVal(guard), 1);
}

TEST_F(SharedMem, BadArgumentsAndHandlesOfAnotherKind) {
  EXPECT_EQ(OSSharedMemCreate(nullptr, kSize), nullptr);
  EXPECT_EQ(OSSharedMemCreate("", kSize), nullptr);
  EXPECT_EQ(OSSharedMemCreate("empty", 0), nullptr);
  EXPECT_EQ(ShmOfKey(KeyOf("empty", OSSYNC_SHAREDMEM)), -1);
  EXPECT_EQ(SemOfKey(KeyOf("empty", OSSYNC_SHAREDMEM)), -1);
  EXPECT_EQ(OSSharedMemOpen(nullptr), nullptr);
  EXPECT_EQ(OSSharedMemOpen(""), nullptr);
  EXPECT_EQ(OSSharedMemGetAddressPtr(nullptr), nullptr);
  OSSharedMemFree(nullptr);

  OSSyncInfo* sem = OSSemaphoreCreate("area", 1);
  ASSERT_NE(sem, nullptr);
  EXPECT_EQ(OSSharedMemGetAddressPtr(sem), nullptr);
  OSSharedMemFree(sem);  // ignored: still a working semaphore
  EXPECT_EQ(OSSemaphoreAcquireWait(sem, 0), SM_STATUS_SUCCESS);
  OSSemaphoreDestroy(sem);
  // The semaphore of a name is not the guard of its area: their names and
  // keys differ.
  EXPECT_NE(KeyOf("area", OSSYNC_SEMAPHORE), Key());
}

TEST(SharedMemUnattached, NeedsTheRegistry) {
  Sandbox::WriteRegistry("");
  ASSERT_EQ(OSSyncInfoAttach(), 0);
  EXPECT_EQ(OSSharedMemCreate("area", kSize), nullptr);
  EXPECT_EQ(OSSharedMemOpen("area"), nullptr);
}

}  // namespace
