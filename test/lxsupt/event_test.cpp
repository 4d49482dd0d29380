// Events: the states and transitions of automatic- and manual-reset events,
// the manual-reset marker across processes (and within the creating
// process), timeouts by the polling rule, and every status for bad
// arguments and handles of another kind.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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

constexpr uint16_t kAuto = 0;
constexpr uint16_t kManual = 1;

bool Signalled(OSSyncInfo* ev) {
  return SemVal(ev->u.event.semID) == 1;
}

// What another process sees when it opens the event: 1 manual-reset, 0
// automatic-reset, -1 it cannot open it.
int ManualSeenElsewhere(const char* name) {
  const int status = RunInChild([name] {
    OSSyncInfo* ev = OSEventOpen(name);
    if (ev == nullptr) return 2;
    const int manual = ev->u.event.isManualReset;
    OSEventDestroy(ev);
    return manual;
  });
  return WIFEXITED(status) && WEXITSTATUS(status) < 2 ? WEXITSTATUS(status) : -1;
}

class Event : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  Sandbox box_;
};

TEST_F(Event, CreateSetsEveryField) {
  struct Case {
    uint16_t manual;
    uint16_t initial;
    uint16_t isManualReset;
    bool signalled;
  } const cases[] = {
      {kAuto, 0, 0, false},  {kAuto, 1, 0, true}, {kManual, 0, 1, false},
      {kManual, 1, 1, true}, {2, 2, 0, false},  // only 1 means manual, or signalled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.manual) + "/" + std::to_string(c.initial));
    OSSyncInfo* ev = OSEventCreate("fields", c.manual, c.initial);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->syncType, uint32_t{OSSYNC_EVENT});
    EXPECT_EQ(std::string(ev->pName), Derived("fields", OSSYNC_EVENT));
    EXPECT_EQ(ev->u.event.isCreator, 1);
    EXPECT_EQ(ev->u.event.isManualReset, c.isManualReset);
    EXPECT_EQ(Signalled(ev), c.signalled);
    EXPECT_EQ(SemOfKey(KeyOf("fields", OSSYNC_EVENT)), ev->u.event.semID);
    EXPECT_EQ(SemMode(ev->u.event.semID), 0660u);
    const int semID = ev->u.event.semID;
    OSEventDestroy(ev);
    EXPECT_EQ(SemVal(semID), -1);  // removed with its creator handle
  }
}

// Set, Pulse and Reset from either state, and what a wait leaves.
TEST_F(Event, StatesAndTransitions) {
  for (const uint16_t manual : {kAuto, kManual}) {
    SCOPED_TRACE(manual == kManual ? "manual" : "automatic");
    OSSyncInfo* ev = OSEventCreate(nullptr, manual, 0);
    ASSERT_NE(ev, nullptr);
    for (const bool from : {false, true}) {
      for (int32_t (*op)(OSSyncInfo*) : {OSEventSet, OSEventPulse, OSEventReset}) {
        ASSERT_EQ(from ? OSEventSet(ev) : OSEventReset(ev), SM_STATUS_SUCCESS);
        EXPECT_EQ(op(ev), SM_STATUS_SUCCESS);
        EXPECT_EQ(Signalled(ev), op != OSEventReset);
        EXPECT_LE(SemVal(ev->u.event.semID), 1);
      }
    }
    // Three sets and one wait: an automatic-reset event is then not
    // signalled, a manual-reset one still is.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(OSEventSet(ev), SM_STATUS_SUCCESS);
    EXPECT_EQ(OSEventWait(ev, 0), SM_STATUS_SUCCESS);
    EXPECT_EQ(Signalled(ev), manual == kManual);
    if (manual == kManual) {
      EXPECT_EQ(OSEventWait(ev, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
    }
    EXPECT_EQ(OSEventWait(ev, 0), manual == kManual ? SM_STATUS_SUCCESS : SM_STATUS_TIMEOUT);
    ASSERT_EQ(OSEventReset(ev), SM_STATUS_SUCCESS);
    EXPECT_EQ(OSEventWait(ev, 0), SM_STATUS_TIMEOUT);
    OSEventDestroy(ev);
  }
}

TEST_F(Event, WaitsFollowThePollingRule) {
  for (const uint16_t manual : {kAuto, kManual}) {
    OSSyncInfo* ev = OSEventCreate("poll", manual, 0);
    ASSERT_NE(ev, nullptr);
    for (const auto& [timeout, tries] : {std::pair{0u, 1}, std::pair{40u, 11}}) {
      NoWaitSemops() = 0;
      EXPECT_EQ(OSEventWait(ev, timeout), SM_STATUS_TIMEOUT) << manual << " " << timeout;
      EXPECT_EQ(NoWaitSemops().load(), tries) << manual << " " << timeout;
    }
    OSEventDestroy(ev);
  }
}

// A set in another process ends an unbounded wait; a manual-reset event
// releases every waiter and stays signalled, an automatic-reset one
// releases one waiter per set.
TEST_F(Event, SetReleasesWaitersInOtherProcesses) {
  for (const uint16_t manual : {kAuto, kManual}) {
    SCOPED_TRACE(manual == kManual ? "manual" : "automatic");
    OSSyncInfo* ev = OSEventCreate("go", manual, 0);
    OSSyncInfo* done = OSSemaphoreCreate("done", 0);
    ASSERT_NE(ev, nullptr);
    ASSERT_NE(done, nullptr);
    // Opened one after the other: each open probes the marker.
    std::vector<std::unique_ptr<LockHolder>> waiters;
    for (int w = 0; w < 3; ++w) {
      waiters.push_back(std::make_unique<LockHolder>([manual](const LockHolder::Signals& s) {
        OSSyncInfo* mine = OSEventOpen("go");
        OSSyncInfo* finished = OSSemaphoreOpen("done");
        if (mine == nullptr || finished == nullptr) return 1;
        if (mine->u.event.isManualReset != manual) return 2;
        s.Held();
        if (OSEventWait(mine, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 3;
        // Ends without waiting for a release: the other waiters share the
        // release pipes (they were forked after it).
        return OSSemaphoreRelease(finished, 1, nullptr) == SM_STATUS_SUCCESS ? 0 : 4;
      }));
      ASSERT_TRUE(waiters.back()->WaitHeld());
    }
    usleep(20 * 1000);
    EXPECT_EQ(OSSemaphoreAcquireWait(done, 0), SM_STATUS_TIMEOUT);
    if (manual == kManual) {
      ASSERT_EQ(OSEventSet(ev), SM_STATUS_SUCCESS);
      for (int w = 0; w < 3; ++w) EXPECT_EQ(OSSemaphoreAcquireWait(done, 20000), SM_STATUS_SUCCESS);
      EXPECT_TRUE(Signalled(ev));
    } else {
      for (int w = 0; w < 3; ++w) {
        ASSERT_EQ(OSEventSet(ev), SM_STATUS_SUCCESS);
        EXPECT_EQ(OSSemaphoreAcquireWait(done, 20000), SM_STATUS_SUCCESS);
        usleep(5 * 1000);
        EXPECT_EQ(OSSemaphoreAcquireWait(done, 0), SM_STATUS_TIMEOUT) << "one waiter per set";
      }
      EXPECT_FALSE(Signalled(ev));
    }
    for (auto& w : waiters) EXPECT_TRUE(ExitedCleanly(w->Join()));
    OSSemaphoreDestroy(done);
    OSEventDestroy(ev);
  }
}

// The manual-reset property reaches other processes through the creator's
// marker, and goes when the creator does.
TEST_F(Event, OpenersSeeTheCreatorsMarker) {
  LockHolder creator([](const LockHolder::Signals& s) {
    OSSyncInfo* manual = OSEventCreate("manual", kManual, 0);
    OSSyncInfo* automatic = OSEventCreate("automatic", kAuto, 0);
    if (manual == nullptr || automatic == nullptr) return 1;
    s.Held();
    s.AwaitRelease();
    return 0;  // ends without destroying: the semaphores stay
  });
  ASSERT_TRUE(creator.WaitHeld());
  EXPECT_EQ(ManualSeenElsewhere("manual"), 1);
  EXPECT_EQ(ManualSeenElsewhere("automatic"), 0);
  OSSyncInfo* ev = OSEventOpen("manual");
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->u.event.isCreator, 0);
  EXPECT_EQ(ev->u.event.isManualReset, 1);
  OSEventDestroy(ev);
  EXPECT_EQ(ManualSeenElsewhere("manual"), 1);  // an opener's destroy leaves it

  creator.Release();
  ASSERT_TRUE(ExitedCleanly(creator.Join()));
  // The creator ended: the event remains and opens as automatic-reset.
  EXPECT_EQ(ManualSeenElsewhere("manual"), 0);
  EXPECT_EQ(OSEventOpen("never made"), nullptr);
  EXPECT_EQ(OSEventOpen(nullptr), nullptr);
  EXPECT_EQ(OSEventOpen(""), nullptr);
}

// The creating process may open its own manual-reset event by name: the
// open answers from what the process knows it holds and leaves the marker
// in place for everybody else.  Two creator handles of one process each
// keep it until both are gone.
TEST_F(Event, OpeningInTheCreatingProcessKeepsTheMarker) {
  OSSyncInfo* creator = OSEventCreate("own", kManual, 0);
  ASSERT_NE(creator, nullptr);
  OSSyncInfo* opened = OSEventOpen("own");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->u.event.isManualReset, 1);
  EXPECT_EQ(ManualSeenElsewhere("own"), 1);
  // Its waits leave the event signalled, as the creator's do.
  ASSERT_EQ(OSEventSet(opened), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSEventWait(opened, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSEventWait(creator, 0), SM_STATUS_SUCCESS);
  OSEventDestroy(opened);
  EXPECT_EQ(ManualSeenElsewhere("own"), 1);

  OSSyncInfo* second = OSEventCreate("own", kManual, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->u.event.semID, creator->u.event.semID);
  EXPECT_EQ(second->u.event.isManualReset, 1);
  const auto record = static_cast<uint32_t>(creator->u.event.semID);
  auto markerSeenElsewhere = [record] {
    return RunInChild([record] {
      const int32_t rc = LockIPCFileRecord(record, 0);
      return rc == SM_STATUS_TIMEOUT ? 1 : rc == SM_STATUS_SUCCESS ? 0 : 2;
    });
  };
  EXPECT_EQ(WEXITSTATUS(markerSeenElsewhere()), 1);
  OSEventDestroy(creator);  // removes the semaphore; the second handle still holds the marker
  EXPECT_EQ(WEXITSTATUS(markerSeenElsewhere()), 1);
  OSEventDestroy(second);
  EXPECT_EQ(WEXITSTATUS(markerSeenElsewhere()), 0);
}

// A child made by fork holds none of its parent's markers; it sees the
// parent's from outside.
TEST_F(Event, AForkedChildSeesItsParentsMarkerFromOutside) {
  OSSyncInfo* creator = OSEventCreate("parent's", kManual, 1);
  ASSERT_NE(creator, nullptr);
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* ev = OSEventOpen("parent's");
    CHILD_CHECK(ev != nullptr && ev->u.event.isManualReset == 1);
    OSEventDestroy(ev);
    return 0;
  })));
  OSEventDestroy(creator);
}

// A manual-reset event needs ".sharedipc" for its marker: without it the
// create fails and removes the semaphore, and opens fail.
TEST_F(Event, WithoutTheRecordLockFile) {
  OSSyncInfo* automatic = OSEventCreate("auto", kAuto, 0);
  ASSERT_NE(automatic, nullptr);
  ASSERT_EQ(unlink((box_.ipcDir() + "/.sharedipc").c_str()), 0);
  EXPECT_EQ(OSEventCreate("manual", kManual, 1), nullptr);
  EXPECT_EQ(SemOfKey(KeyOf("manual", OSSYNC_EVENT)), -1);
  EXPECT_EQ(OSEventCreate(nullptr, kManual, 1), nullptr);
  EXPECT_EQ(OSEventOpen("auto"), nullptr);
  // The event itself works on.
  EXPECT_EQ(OSEventSet(automatic), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSEventWait(automatic, 0), SM_STATUS_SUCCESS);
  OSEventDestroy(automatic);
}

// An event removed by its creator: waits fail at once, sets fail.
TEST_F(Event, OperationsOnARemovedEvent) {
  for (const uint16_t manual : {kAuto, kManual}) {
    LockHolder creator([manual](const LockHolder::Signals& s) {
      OSSyncInfo* ev = OSEventCreate("gone", manual, 0);
      if (ev == nullptr) return 1;
      s.Held();
      s.AwaitRelease();
      OSEventDestroy(ev);
      return 0;
    });
    ASSERT_TRUE(creator.WaitHeld());
    OSSyncInfo* ev = OSEventOpen("gone");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->u.event.isManualReset, manual);
    creator.Release();
    ASSERT_TRUE(ExitedCleanly(creator.Join()));
    NoWaitSemops() = 0;
    EXPECT_EQ(OSEventWait(ev, 4000), SM_STATUS_UNSUCCESSFUL) << manual;
    EXPECT_EQ(NoWaitSemops().load(), 1) << manual;
    EXPECT_EQ(OSEventWait(ev, SM_WAIT_INFINITE), SM_STATUS_UNSUCCESSFUL) << manual;
    EXPECT_EQ(OSEventSet(ev), SM_STATUS_UNSUCCESSFUL) << manual;
    EXPECT_EQ(OSEventPulse(ev), SM_STATUS_UNSUCCESSFUL) << manual;
    OSEventDestroy(ev);
  }
}

TEST(EventUnattached, OnlyUnnamedAutomaticEvents) {
  Sandbox::WriteRegistry("");
  ASSERT_EQ(OSSyncInfoAttach(), 0);
  EXPECT_EQ(OSEventCreate("named", kAuto, 0), nullptr);
  EXPECT_EQ(OSEventOpen("named"), nullptr);
  // The marker of a manual-reset event needs the record-lock file.
  EXPECT_EQ(OSEventCreate(nullptr, kManual, 0), nullptr);
  OSSyncInfo* ev = OSEventCreate(nullptr, kAuto, 1);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(OSEventWait(ev, 0), SM_STATUS_SUCCESS);
  OSEventDestroy(ev);
}

}  // namespace
