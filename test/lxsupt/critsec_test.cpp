// Critical sections: mutual exclusion between threads started by the library.
#include <atomic>
#include <array>
#include <cerrno>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

namespace {

struct Shared {
  pthread_mutex_t* cs = nullptr;
  long counter = 0;  // guarded by cs, deliberately not atomic
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
};

constexpr int kThreads = 4;
constexpr int kRounds = 20000;

void* Work(void* p) {
  auto* s = static_cast<Shared*>(p);
  for (int i = 0; i < kRounds; ++i) {
    OSEnterCriticalSection(s->cs);
    if (s->inside.fetch_add(1) != 0) s->overlaps.fetch_add(1);
    const long seen = s->counter;
    if (i % 64 == 0) OSThreadYield();
    s->counter = seen + 1;
    s->inside.fetch_sub(1);
    OSExitCriticalSection(s->cs);
  }
  return nullptr;
}

TEST(CriticalSections, ExcludeEachOther) {
  Shared s;
  s.cs = OSInitCriticalSection();
  ASSERT_NE(s.cs, nullptr);
  std::array<OSThreadInfo*, kThreads> threads{};
  for (auto& t : threads) {
    t = OSThreadStart(Work, &s);
    ASSERT_NE(t, nullptr);
  }
  for (auto* t : threads) ASSERT_EQ(OSThreadStop(t), SM_STATUS_SUCCESS);
  EXPECT_EQ(s.overlaps.load(), 0);
  EXPECT_EQ(s.counter, long{kThreads} * kRounds);
  OSDeleteCriticalSection(s.cs);
}

// A plain mutex, not a recursive one: while the section is held, even the
// thread holding it cannot take it a second time.
TEST(CriticalSections, AreNotRecursive) {
  pthread_mutex_t* cs = OSInitCriticalSection();
  ASSERT_NE(cs, nullptr);
  OSEnterCriticalSection(cs);
  EXPECT_EQ(pthread_mutex_trylock(cs), EBUSY);
  OSExitCriticalSection(cs);
  ASSERT_EQ(pthread_mutex_trylock(cs), 0);
  OSExitCriticalSection(cs);
  OSDeleteCriticalSection(cs);
}

TEST(CriticalSections, NullHandleIsIgnored) {
  OSEnterCriticalSection(nullptr);
  OSExitCriticalSection(nullptr);
  OSDeleteCriticalSection(nullptr);
}

}  // namespace
