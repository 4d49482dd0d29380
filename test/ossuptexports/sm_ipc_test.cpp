// The SM entries of mutexes, semaphores, events and shared memory: each
// reaches its OS operation and hands back what that operation reports.  The
// operations themselves are tested with the OS layer (test/lxsupt).
#include <cstring>

#include <gtest/gtest.h>

#include <zkvqat/ossuptexports.h>

#include "support/child.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;

// Drives the exported IPC entries through create, open, use and destroy, with each test first
// proving that its name does not exist yet. Objects travel as OSSyncInfo pointers, and state is
// shown to be shared by opening the same name again, either through a second handle or in a child
// process. Null handles and, for semaphores and events, handles of the other kind must come back
// as a status. Handles are destroyed last, since the name is expected to vanish only then.
class SMNamedObjects : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no entry runs without an attached
  // sandbox.
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  Sandbox box_;
};

TEST_F(SMNamedObjects, MutexEntries) {
  EXPECT_EQ(SMMutexOpen("sm mutex"), nullptr);
  OSSyncInfo* m = SMMutexCreate("sm mutex");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->syncType, uint32_t{OSSYNC_MUTEX});
  // A wait of 0 only polls. The mutex then stays held across the child run, which is what makes
  // the child time out.
  EXPECT_EQ(SMMutexLock(m, 0), SM_STATUS_SUCCESS);
  // Held: another process times out.
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* other = SMMutexOpen("sm mutex");
    CHILD_CHECK(other != nullptr);
    CHILD_CHECK(SMMutexLock(other, 0) == SM_STATUS_TIMEOUT);
    // This gives up the child's own handle only; the parent must still be able to unlock through
    // m.
    SMMutexDestroy(other);
    return 0;
  })));
  EXPECT_EQ(SMMutexUnLock(m), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMMutexLock(nullptr, 0), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SMMutexUnLock(nullptr), SM_STATUS_INVALID_PARAMETER);
  SMMutexDestroy(nullptr);
  SMMutexDestroy(m);
  // A null name is accepted and gives an object without a name, unlike shared memory, which
  // refuses one.
  OSSyncInfo* unnamed = SMMutexCreate(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->pName, nullptr);
  SMMutexDestroy(unnamed);
}

TEST_F(SMNamedObjects, SemaphoreEntries) {
  // 32768 is one above the 16-bit signed maximum. The open that follows shows that the refused
  // create left no object behind.
  EXPECT_EQ(SMSemaphoreCreate("sm semaphore", 32768), nullptr);
  EXPECT_EQ(SMSemaphoreOpen("sm semaphore"), nullptr);
  OSSyncInfo* s = SMSemaphoreCreate("sm semaphore", 1);
  ASSERT_NE(s, nullptr);
  OSSyncInfo* opened = SMSemaphoreOpen("sm semaphore");
  ASSERT_NE(opened, nullptr);
  // Equal IDs mean one underlying semaphore, so taking its single count through opened leaves
  // nothing for s.
  EXPECT_EQ(opened->u.sem.semID, s->u.sem.semID);
  EXPECT_EQ(SMSemaphoreAcquireWait(opened, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMSemaphoreAcquireWait(s, 0), SM_STATUS_TIMEOUT);
  int32_t previous = -1;
  EXPECT_EQ(SMSemaphoreRelease(s, 3, &previous), SM_STATUS_SUCCESS);
  EXPECT_EQ(previous, 0);
  // The count is 3, and 3 + 32767 would pass the maximum, so the release is refused; previous is
  // still filled in with 3.
  EXPECT_EQ(SMSemaphoreRelease(s, 32767, &previous), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(previous, 3);
  // Here the amount alone is out of range, which gives a different status from an overflow of the
  // count.
  EXPECT_EQ(SMSemaphoreRelease(s, 32768, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SMSemaphoreAcquireWait(nullptr, 0), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SMSemaphoreRelease(nullptr, 1, nullptr), SM_STATUS_INVALID_PARAMETER);
  OSSyncInfo* event = SMEventCreate(nullptr, 0, 0);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(SMSemaphoreAcquireWait(event, 0), SM_STATUS_BAD_OBJECT);
  // The event has to survive this call, because the next line destroys it properly.
  SMSemaphoreDestroy(event);  // ignored
  SMEventDestroy(event);
  SMSemaphoreDestroy(nullptr);
  SMSemaphoreDestroy(opened);
  SMSemaphoreDestroy(s);
  EXPECT_EQ(SMSemaphoreOpen("sm semaphore"), nullptr);
}

TEST_F(SMNamedObjects, EventEntries) {
  EXPECT_EQ(SMEventOpen("sm event"), nullptr);
  OSSyncInfo* ev = SMEventCreate("sm event", 1, 0);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->u.event.isManualReset, 1);
  OSSyncInfo* opened = SMEventOpen("sm event");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->u.event.isManualReset, 1);
  EXPECT_EQ(SMEventWait(opened, 0), SM_STATUS_TIMEOUT);
  EXPECT_EQ(SMEventSet(ev), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMEventWait(opened, 0), SM_STATUS_SUCCESS);
  // A satisfied wait does not reset a manual-reset event. If it did, this infinite wait would hang
  // instead of returning at once.
  EXPECT_EQ(SMEventWait(opened, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMEventReset(ev), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMEventWait(ev, 0), SM_STATUS_TIMEOUT);
  EXPECT_EQ(SMEventPulse(ev), SM_STATUS_SUCCESS);
  // With nobody waiting during the pulse, a later poll still succeeds, so callers cannot assume
  // the event is unsignalled after SMEventPulse.
  EXPECT_EQ(SMEventWait(ev, 0), SM_STATUS_SUCCESS);
  for (int32_t (*op)(OSSyncInfo*) : {SMEventSet, SMEventReset, SMEventPulse})
    EXPECT_EQ(op(nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SMEventWait(nullptr, 0), SM_STATUS_INVALID_PARAMETER);
  OSSyncInfo* semaphore = SMSemaphoreCreate(nullptr, 0);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(SMEventSet(semaphore), SM_STATUS_BAD_OBJECT);
  EXPECT_EQ(SMEventWait(semaphore, 0), SM_STATUS_BAD_OBJECT);
  SMEventDestroy(semaphore);  // ignored
  SMSemaphoreDestroy(semaphore);
  SMEventDestroy(nullptr);
  SMEventDestroy(opened);
  SMEventDestroy(ev);
  EXPECT_EQ(SMEventOpen("sm event"), nullptr);
}

TEST_F(SMNamedObjects, SharedMemEntries) {
  EXPECT_EQ(SMSharedMemOpen("sm area"), nullptr);
  // An area can only be created under a name.
  EXPECT_EQ(SMSharedMemCreate(nullptr, 64), nullptr);
  OSSyncInfo* area = SMSharedMemCreate("sm area", 64);
  ASSERT_NE(area, nullptr);
  // A duplicate create fails rather than returning the existing area; sharing goes through
  // SMSharedMemOpen.
  EXPECT_EQ(SMSharedMemCreate("sm area", 64), nullptr);
  char* p = static_cast<char*>(SMSharedMemGetAddressPtr(area));
  ASSERT_NE(p, nullptr);
  std::strcpy(p, "shared");
  // The child attaches by name and must see the bytes written above, which proves that the memory
  // itself is shared.
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* opened = SMSharedMemOpen("sm area");
    CHILD_CHECK(opened != nullptr);
    CHILD_CHECK(std::strcmp(static_cast<char*>(SMSharedMemGetAddressPtr(opened)), "shared") == 0);
    SMSharedMemFree(opened);
    return 0;
  })));
  EXPECT_EQ(SMSharedMemGetAddressPtr(nullptr), nullptr);
  SMSharedMemFree(nullptr);
  SMSharedMemFree(area);
  EXPECT_EQ(SMSharedMemOpen("sm area"), nullptr);
}

}  // namespace
