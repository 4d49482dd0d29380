// Threads started, stopped and killed through thread handles.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "support/child.hpp"

namespace {

using namespace std::chrono_literals;

// What a started routine saw, filled from inside the thread.
struct Probe {
  std::atomic<bool> done{false};
  void* arg = nullptr;
  unsigned long id = 0;
  pthread_t self{};
  uint32_t context = 0xFFFFFFFF;
  std::chrono::milliseconds delay{0};
};

void* RecordAndReturn(void* p) {
  auto* probe = static_cast<Probe*>(p);
  std::this_thread::sleep_for(probe->delay);
  probe->arg = p;
  probe->id = OSThreadGetID();
  probe->self = pthread_self();
  OSGetExportContext(&probe->context);
  probe->done = true;
  return p;
}

TEST(Threads, StartRunsTheRoutineAndStopWaitsForIt) {
  Probe probe;
  probe.delay = 50ms;
  OSThreadInfo* h = OSThreadStart(RecordAndReturn, &probe);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->pfnStart, &RecordAndReturn);
  EXPECT_EQ(h->pArg, &probe);
  ASSERT_NE(h->pExportContext, nullptr);
  EXPECT_EQ(*h->pExportContext, 0u);
  const pthread_t started = h->threadID;

  EXPECT_EQ(OSThreadStop(h), SM_STATUS_SUCCESS);
  // Stop joined the thread: everything the routine did is visible.
  ASSERT_TRUE(probe.done);
  EXPECT_EQ(probe.arg, &probe);
  EXPECT_TRUE(pthread_equal(probe.self, started));
  EXPECT_EQ(probe.id, static_cast<unsigned long>(started));
  EXPECT_EQ(probe.context, 0u);
}

TEST(Threads, StopAfterTheRoutineReturned) {
  Probe probe;
  OSThreadInfo* h = OSThreadStart(RecordAndReturn, &probe);
  ASSERT_NE(h, nullptr);
  while (!probe.done) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(OSThreadStop(h), SM_STATUS_SUCCESS);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST(Threads, NullRoutineStartsNothing) {
  EXPECT_EQ(OSThreadStart(nullptr, nullptr), nullptr);
}

TEST(Threads, NullHandles) {
  EXPECT_EQ(OSThreadStop(nullptr), SM_STATUS_INVALID_PARAMETER);
  // Even a kill that should be refused runs only in a child.
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([] {
    CHILD_CHECK(OSThreadKill(nullptr) == SM_STATUS_INVALID_PARAMETER);
    return 0;
  })));
}

TEST(Threads, StubIgnoresANullRecord) {
  EXPECT_EQ(OSThreadStub(nullptr), nullptr);
}

// The stub run on the calling thread with a record that lives on the stack:
// it runs the routine, drops the routine's (non-null) result, and neither
// frees nor changes the record (freeing a stack block would abort).
TEST(Threads, StubRunsTheRoutineAndLeavesTheRecord) {
  Probe probe;
  uint32_t context = 0;
  OSThreadInfo record{RecordAndReturn, &probe, pthread_self(), &context};
  EXPECT_EQ(OSThreadStub(&record), nullptr);
  ASSERT_TRUE(probe.done);
  EXPECT_EQ(probe.arg, &probe);
  EXPECT_TRUE(pthread_equal(probe.self, pthread_self()));
  EXPECT_EQ(record.pfnStart, &RecordAndReturn);
  EXPECT_EQ(record.pArg, &probe);
  EXPECT_EQ(record.pExportContext, &context);
  EXPECT_EQ(context, 0u);
}

void* SleepForever(void*) {
  for (;;) pause();
  return nullptr;
}

TEST(Threads, KillEndsTheWholeProcess) {
  const int status = zkvqat_test::RunInChild([] {
    alarm(10);  // a kill that does not end the process must not hang the test
    OSThreadInfo* h = OSThreadStart(SleepForever, nullptr);
    CHILD_CHECK(h != nullptr);
    OSThreadKill(h);
    // Reached only if the kill spared the calling thread.
    return 3;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << zkvqat_test::DescribeStatus(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(Threads, GetIDIdentifiesTheCallingThread) {
  EXPECT_EQ(OSThreadGetID(), static_cast<unsigned long>(pthread_self()));
  Probe probe;
  OSThreadInfo* h = OSThreadStart(RecordAndReturn, &probe);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(OSThreadStop(h), SM_STATUS_SUCCESS);
  EXPECT_NE(probe.id, OSThreadGetID());
  EXPECT_EQ(probe.id, static_cast<unsigned long>(probe.self));
}

TEST(Threads, YieldSucceeds) {
  EXPECT_EQ(OSThreadYield(), SM_STATUS_SUCCESS);
}

// A thousand threads started and stopped, a batch at a time so that their
// stacks fit in a 32-bit address space.  Leaks of records or context blocks
// show under the leak checker.
TEST(Threads, ThousandStartsAndStops) {
  constexpr int kBatch = 50;
  constexpr int kRounds = 20;
  std::atomic<int> ran{0};
  auto count = [](void* p) -> void* {
    static_cast<std::atomic<int>*>(p)->fetch_add(1);
    return nullptr;
  };
  for (int round = 0; round < kRounds; ++round) {
    std::array<OSThreadInfo*, kBatch> handles{};
    for (auto& h : handles) {
      h = OSThreadStart(count, &ran);
      ASSERT_NE(h, nullptr);
    }
    for (auto* h : handles) ASSERT_EQ(OSThreadStop(h), SM_STATUS_SUCCESS);
  }
  EXPECT_EQ(ran.load(), kBatch * kRounds);
}

}  // namespace
