// Counting semaphores: named ones across processes, unnamed ones in one
// process, the limits 32767 and 32768, creators and openers, and every
// status for bad arguments and handles of another kind.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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
using zkvqat_test::NoWaitSemops;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;
using zkvqat_test::SemMode;
using zkvqat_test::SemOfKey;
using zkvqat_test::SemVal;

// Drives the semaphore calls through their handles, then reads the System V objects behind them by
// ID or key, so value, mode and removal are checked independently of what a handle reports. The
// fixture attaches a sandbox before each of its tests, and tests that expect key 300001 rely on no
// name having been registered there before. Work in other processes comes back as an exit code,
// which the parent checks. Attempts to take a semaphore are counted in a shared counter that a
// test must set to 0 before the call it measures. The last two tests do without the fixture: one
// runs with named objects unavailable, the other sets up its own sandbox.
class Semaphore : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a sandbox that did
  // not attach.
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  Sandbox box_;
};

TEST_F(Semaphore, NamedCreateMakesTheSemaphoreOfTheNamesKey) {
  OSSyncInfo* s = OSSemaphoreCreate("jobs", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->syncType, uint32_t{OSSYNC_SEMAPHORE});
  EXPECT_EQ(std::string(s->pName), Derived("jobs", OSSYNC_SEMAPHORE));
  EXPECT_EQ(s->u.sem.isCreator, 1);
  EXPECT_EQ(KeyOf("jobs", OSSYNC_SEMAPHORE), 300001);
  EXPECT_EQ(SemOfKey(300001), s->u.sem.semID);
  EXPECT_EQ(SemVal(s->u.sem.semID), 3);
  EXPECT_EQ(SemMode(s->u.sem.semID), 0660u);

  // A second create of the name is a creator handle on the same semaphore,
  // which keeps its value.
  OSSyncInfo* again = OSSemaphoreCreate("jobs", 9);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->u.sem.semID, s->u.sem.semID);
  EXPECT_EQ(again->u.sem.isCreator, 1);
  EXPECT_EQ(SemVal(s->u.sem.semID), 3);
  // This is a second creator handle, so OSSemaphoreDestroy would remove the semaphore that the
  // checks below still use. Freeing the record alone leaves it in place.
  std::free(again);

  OSSyncInfo* opened = OSSemaphoreOpen("jobs");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->u.sem.semID, s->u.sem.semID);
  EXPECT_EQ(opened->u.sem.isCreator, 0);
  // An opened handle leaves the semaphore; the creator's destroy removes it.
  const int semID = s->u.sem.semID;
  OSSemaphoreDestroy(opened);
  EXPECT_EQ(SemVal(semID), 3);
  OSSemaphoreDestroy(s);
  // SemVal gives -1 once the ID names no semaphore. The ID was copied out earlier because s must
  // not be read after its destroy.
  EXPECT_EQ(SemVal(semID), -1);
  EXPECT_EQ(OSSemaphoreOpen("jobs"), nullptr);
}

TEST_F(Semaphore, CountLimits) {
  EXPECT_EQ(OSSemaphoreCreate("limit", 32768), nullptr);
  EXPECT_EQ(OSSemaphoreCreate(nullptr, 32768), nullptr);
  // The registry file is still absent, so the count was refused before the name "limit" was looked
  // up.
  EXPECT_EQ(access((box_.ipcDir() + "/.lxsuptIPCini").c_str(), F_OK), -1);  // refused first
  OSSyncInfo* s = OSSemaphoreCreate("limit", 32767);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SemVal(s->u.sem.semID), 32767);

  // Starts at a value no semaphore can have, so a call that failed to write the previous value
  // would show.
  int32_t previous = -1;
  // 32767 + 1 would pass the limit: the release is refused and the value stays, but the previous
  // value is still reported.
  EXPECT_EQ(OSSemaphoreRelease(s, 1, &previous), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(previous, 32767);
  EXPECT_EQ(OSSemaphoreRelease(s, 1, nullptr), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(SemVal(s->u.sem.semID), 32767);
  // A count of 32768 is a bad argument in itself, whatever the current value, hence a different
  // status from the overflow above.
  EXPECT_EQ(OSSemaphoreRelease(s, 32768, &previous), SM_STATUS_INVALID_PARAMETER);
  // A negative count takes from the value: 32767 - 32767 = 0, the lowest it can reach.
  EXPECT_EQ(OSSemaphoreRelease(s, -32767, nullptr), SM_STATUS_SUCCESS);
  EXPECT_EQ(SemVal(s->u.sem.semID), 0);
  EXPECT_EQ(OSSemaphoreRelease(s, 32767, nullptr), SM_STATUS_SUCCESS);
  EXPECT_EQ(SemVal(s->u.sem.semID), 32767);
  OSSemaphoreDestroy(s);

  // A negative count is refused by the system: the semaphore starts at 0.
  OSSyncInfo* negative = OSSemaphoreCreate(nullptr, -5);
  ASSERT_NE(negative, nullptr);
  EXPECT_EQ(SemVal(negative->u.sem.semID), 0);
  OSSemaphoreDestroy(negative);
}

TEST_F(Semaphore, ReleaseChangesTheValueByTheCount) {
  OSSyncInfo* s = OSSemaphoreCreate(nullptr, 5);
  ASSERT_NE(s, nullptr);
  const int semID = s->u.sem.semID;
  // The rows run in order on one semaphore, each starting from the value the row before left: 5 +
  // 1 = 6, 6 + 0 = 6, 6 - 2 = 4. Then 4 - 5 would fall below 0 and 4 + 32764 = 32768 is one too
  // many, so both are refused and leave 4, while 4 + 32763 = 32767 just fits. Adding or moving a
  // row changes what the later ones must expect.
  struct Case {
    int32_t count;
    int32_t status;
    int valueAfter;
  } const cases[] = {
      {1, SM_STATUS_SUCCESS, 6},
      {0, SM_STATUS_SUCCESS, 6},
      {-2, SM_STATUS_SUCCESS, 4},
      {-5, SM_STATUS_UNSUCCESSFUL, 4},
      // No value is that large; not cut to 16 bits (0 and -4464).
      {-65536, SM_STATUS_UNSUCCESSFUL, 4},
      {-70000, SM_STATUS_UNSUCCESSFUL, 4},
      {32764, SM_STATUS_BUFFER_TOO_SMALL, 4},
      {32763, SM_STATUS_SUCCESS, 32767},
  };
  int before = 5;
  for (const Case& c : cases) {
    int32_t previous = -1;
    EXPECT_EQ(OSSemaphoreRelease(s, c.count, &previous), c.status) << c.count;
    // The previous value is reported for refused releases too, not just for successful ones.
    EXPECT_EQ(previous, before) << c.count;
    EXPECT_EQ(SemVal(semID), c.valueAfter) << c.count;
    before = c.valueAfter;
  }
  OSSemaphoreDestroy(s);
}

TEST_F(Semaphore, AcquireTakesOneOrWaitsByThePollingRule) {
  OSSyncInfo* s = OSSemaphoreCreate("acquire", 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(OSSemaphoreAcquireWait(s, 0), SM_STATUS_SUCCESS);
  // The successful acquire above may have counted as well, so the counter is cleared before each
  // measured call.
  NoWaitSemops() = 0;
  EXPECT_EQ(OSSemaphoreAcquireWait(s, 0), SM_STATUS_TIMEOUT);
  // A timeout of 0 means a single attempt and no retry.
  EXPECT_EQ(NoWaitSemops().load(), 1);
  NoWaitSemops() = 0;
  EXPECT_EQ(OSSemaphoreAcquireWait(s, 40), SM_STATUS_TIMEOUT);
  // A bounded wait polls: one attempt at the start and ten more before the 40 runs out.
  EXPECT_EQ(NoWaitSemops().load(), 11);

  // Another process's release ends an unbounded wait.
  LockHolder releaser([](const LockHolder::Signals& sig) {
    // The child signals only after its open has succeeded, then sleeps, which gives the parent
    // time to be blocked in the acquire when the release comes. Were the release to come first,
    // the acquire would still succeed, but without having waited.
    OSSyncInfo* other = OSSemaphoreOpen("acquire");
    if (other == nullptr) return 1;
    sig.Held();
    usleep(50 * 1000);
    if (OSSemaphoreRelease(other, 1, nullptr) != SM_STATUS_SUCCESS) return 2;
    OSSemaphoreDestroy(other);
    return 0;
  });
  ASSERT_TRUE(releaser.WaitHeld());
  EXPECT_EQ(OSSemaphoreAcquireWait(s, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  EXPECT_TRUE(ExitedCleanly(releaser.Join()));
  OSSemaphoreDestroy(s);
}

// Counting across processes: four processes take and give back a semaphore
// of two, never more than two inside at once.
TEST_F(Semaphore, CountsAcrossProcesses) {
  OSSyncInfo* s = OSSemaphoreCreate("two at once", 2);
  // Holds the number of processes now between acquire and release, kept as a semaphore so that all
  // four can change it.
  OSSyncInfo* inside = OSSemaphoreCreate("inside", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(inside, nullptr);
  std::vector<pid_t> pids;
  // Flushes stdio before the forks, so that no child inherits a copy of pending output.
  std::fflush(nullptr);
  for (int p = 0; p < 4; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child stuck in its unbounded wait is killed by SIGALRM after 60 seconds, so the parent's
      // waitpid returns and the test fails instead of hanging.
      alarm(60);
      OSSyncInfo* mine = OSSemaphoreOpen("two at once");
      OSSyncInfo* count = OSSemaphoreOpen("inside");
      if (mine == nullptr || count == nullptr) _exit(1);
      for (int i = 0; i < 200; ++i) {
        if (OSSemaphoreAcquireWait(mine, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) _exit(2);
        int32_t before = 0;
        // The previous value is how many were inside already: 0 for the first, 1 for the second. A
        // third would see 2 and exit with 3.
        if (OSSemaphoreRelease(count, 1, &before) != SM_STATUS_SUCCESS || before >= 2) _exit(3);
        usleep(10);
        // Must come before giving back "two at once". In the other order a waiting process could
        // enter while this one was still counted, and see 2 although the limit had held.
        if (OSSemaphoreRelease(count, -1, nullptr) != SM_STATUS_SUCCESS) _exit(4);
        if (OSSemaphoreRelease(mine, 1, nullptr) != SM_STATUS_SUCCESS) _exit(5);
      }
      // _exit skips the exit handlers and destructors copied from the parent, and keeps the child
      // from running on into the rest of the test.
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ExitedCleanly(status));
  }
  // Four processes made 200 takes and 200 gives each, so the value must be back at its start; a
  // lost or doubled operation would show here.
  EXPECT_EQ(SemVal(s->u.sem.semID), 2);
  OSSemaphoreDestroy(inside);
  OSSemaphoreDestroy(s);
}

TEST_F(Semaphore, OpenNeedsAnExistingSemaphoreButRegistersTheName) {
  EXPECT_EQ(OSSemaphoreOpen("never made"), nullptr);
  // The lookup registered the name: its key is the first.
  EXPECT_EQ(KeyOf("never made", OSSYNC_SEMAPHORE), 300001);
  EXPECT_EQ(OSSemaphoreOpen(nullptr), nullptr);
  EXPECT_EQ(OSSemaphoreOpen(""), nullptr);
  // An empty name is refused, unlike a null one, which asks for an unnamed semaphore.
  EXPECT_EQ(OSSemaphoreCreate("", 1), nullptr);
  // Created by a process that ended without destroying it: the semaphore
  // stays in the system.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(OSSemaphoreCreate("left behind", 4) != nullptr);
    return 0;
  })));
  OSSyncInfo* s = OSSemaphoreOpen("left behind");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SemVal(s->u.sem.semID), 4);
  OSSemaphoreDestroy(s);
}

TEST_F(Semaphore, UnnamedSemaphoresArePrivate) {
  OSSyncInfo* a = OSSemaphoreCreate(nullptr, 1);
  OSSyncInfo* b = OSSemaphoreCreate(nullptr, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->pName, nullptr);
  EXPECT_NE(a->u.sem.semID, b->u.sem.semID);
  EXPECT_EQ(OSSemaphoreAcquireWait(a, 0), SM_STATUS_SUCCESS);
  // Both have a count of 1, so if a and b were one semaphore this second acquire would time out.
  EXPECT_EQ(OSSemaphoreAcquireWait(b, 0), SM_STATUS_SUCCESS);
  OSSemaphoreDestroy(a);
  OSSemaphoreDestroy(b);
  // No registry was needed.
  EXPECT_EQ(access((box_.ipcDir() + "/.lxsuptIPCini").c_str(), F_OK), -1);
}

// A semaphore removed by its creator: bounded and unbounded waits of the
// openers fail at once.
TEST_F(Semaphore, WaitsOnARemovedSemaphoreFailAtOnce) {
  OSSyncInfo* opened = nullptr;
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(OSSemaphoreCreate("removed", 0) != nullptr);
    return 0;
  })));
  opened = OSSemaphoreOpen("removed");
  ASSERT_NE(opened, nullptr);
  // Creating an existing name yields a creator handle, so this child's destroy removes a semaphore
  // that another process made, while the parent holds only an opener's handle.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* creator = OSSemaphoreCreate("removed", 0);
    CHILD_CHECK(creator != nullptr);
    OSSemaphoreDestroy(creator);
    return 0;
  })));
  NoWaitSemops() = 0;
  EXPECT_EQ(OSSemaphoreAcquireWait(opened, 4000), SM_STATUS_UNSUCCESSFUL);
  // One attempt out of a 4000 wait: the removal is taken as final and not retried until the
  // timeout.
  EXPECT_EQ(NoWaitSemops().load(), 1);
  EXPECT_EQ(OSSemaphoreAcquireWait(opened, SM_WAIT_INFINITE), SM_STATUS_UNSUCCESSFUL);
  int32_t previous = 77;
  EXPECT_EQ(OSSemaphoreRelease(opened, 1, &previous), SM_STATUS_UNSUCCESSFUL);
  // With the semaphore gone there is no value to report, so the caller's variable keeps its 77.
  EXPECT_EQ(previous, 77);
  EXPECT_EQ(OSSemaphoreRelease(opened, 1, nullptr), SM_STATUS_UNSUCCESSFUL);
  OSSemaphoreDestroy(opened);
}

// A plain TEST, because the fixture would attach a sandbox. After this attach returns 0, named
// calls give null, while an unnamed semaphore needs no key and works as usual.
TEST(SemaphoreUnattached, OnlyUnnamedSemaphores) {
  Sandbox::WriteRegistry("");
  ASSERT_EQ(OSSyncInfoAttach(), 0);
  EXPECT_EQ(OSSemaphoreCreate("named", 1), nullptr);
  EXPECT_EQ(OSSemaphoreOpen("named"), nullptr);
  OSSyncInfo* s = OSSemaphoreCreate(nullptr, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(OSSemaphoreAcquireWait(s, 0), SM_STATUS_SUCCESS);
  OSSemaphoreDestroy(s);
}

}  // namespace

namespace {

// Every operation of semaphores and events refuses a null handle with 271
// and a handle of another kind with 257, and their Destroy leaves a record
// of another kind alone.
TEST(SyncHandles, NullAndOtherKindsAreRefused) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  // The five objects can share a name because the kind enters into the derived name and key.
  OSSyncInfo* mutex = OSMutexCreate("other kind");
  OSSyncInfo* semaphore = OSSemaphoreCreate("other kind", 1);
  OSSyncInfo* event = OSEventCreate("other kind", 0, 1);
  OSSyncInfo* area = OSSharedMemCreate("other kind", 64);
  OSSyncInfo* rwlock = OSRWLCreate("other kind", sizeof(OSSyncInfo));
  ASSERT_TRUE(mutex && semaphore && event && area && rwlock);

  struct Op {
    const char* name;
    uint32_t kind;  // the kind it takes
    // Calls with extra arguments are wrapped in lambdas that capture nothing, so they convert to
    // this plain function pointer.
    int32_t (*run)(OSSyncInfo*);
  } const ops[] = {
      {"OSSemaphoreAcquireWait", OSSYNC_SEMAPHORE,
       [](OSSyncInfo* h) { return OSSemaphoreAcquireWait(h, 0); }},
      {"OSSemaphoreAcquireWait infinite", OSSYNC_SEMAPHORE,
       [](OSSyncInfo* h) { return OSSemaphoreAcquireWait(h, SM_WAIT_INFINITE); }},
      {"OSSemaphoreRelease", OSSYNC_SEMAPHORE,
       [](OSSyncInfo* h) {
         int32_t previous = 0;
         return OSSemaphoreRelease(h, 1, &previous);
       }},
      {"OSEventWait", OSSYNC_EVENT, [](OSSyncInfo* h) { return OSEventWait(h, 0); }},
      {"OSEventWait infinite", OSSYNC_EVENT,
       [](OSSyncInfo* h) { return OSEventWait(h, SM_WAIT_INFINITE); }},
      {"OSEventSet", OSSYNC_EVENT, OSEventSet},
      {"OSEventReset", OSSYNC_EVENT, OSEventReset},
      {"OSEventPulse", OSSYNC_EVENT, OSEventPulse},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(op.run(nullptr), SM_STATUS_INVALID_PARAMETER);
    for (OSSyncInfo* other : {mutex, semaphore, event, area, rwlock}) {
      // Skipping the operation's own kind also keeps the objects unchanged: an acquire here would
      // use up the semaphore's single count, and a reset would clear the event, both of which are
      // waited on below.
      if (other->syncType == op.kind) continue;
      EXPECT_EQ(op.run(other), SM_STATUS_BAD_OBJECT) << other->syncType;
    }
  }
  // A count above 32767 is refused before the handle's kind is looked at.
  EXPECT_EQ(OSSemaphoreRelease(event, 32768, nullptr), SM_STATUS_INVALID_PARAMETER);

  // Destroy and Free of the wrong kind, or of null, do nothing: every
  // object still works.
  for (OSSyncInfo* h : {mutex, event, area, rwlock}) OSSemaphoreDestroy(h);
  // Each of these lists leaves out the one kind that its call would really destroy.
  for (OSSyncInfo* h : {mutex, semaphore, area, rwlock}) OSEventDestroy(h);
  for (OSSyncInfo* h : {mutex, semaphore, event, rwlock}) OSSharedMemFree(h);
  OSSemaphoreDestroy(nullptr);
  OSEventDestroy(nullptr);
  EXPECT_EQ(OSMutexLock(mutex, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(mutex), SM_STATUS_SUCCESS);
  // Takes the one count given at creation, which shows that none of the refused calls used it.
  EXPECT_EQ(OSSemaphoreAcquireWait(semaphore, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSEventWait(event, 0), SM_STATUS_SUCCESS);
  EXPECT_NE(OSSharedMemGetAddressPtr(area), nullptr);
  EXPECT_EQ(rwlock->syncType, uint32_t{OSSYNC_RWLOCK});
  // Mutexes refuse the new kinds too.
  for (OSSyncInfo* h : {semaphore, event, area})
    EXPECT_EQ(OSMutexLock(h, 0), SM_STATUS_BAD_OBJECT) << h->syncType;

  OSRWLDestroy(rwlock);
  OSSharedMemFree(area);
  OSEventDestroy(event);
  OSSemaphoreDestroy(semaphore);
  OSMutexDestroy(mutex);
}

}  // namespace
