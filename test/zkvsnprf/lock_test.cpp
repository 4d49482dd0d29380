// The formatter's process-wide mutex: attach and detach (status, variables,
// a second attach, a failed creation), calls waiting on the held mutex while
// __vsnprintf does not, and eight threads formatting at once giving the text
// one thread gives.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zkvqat/zkvsnprf.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/child.hpp"

namespace {

TEST(FormatAttach, CreatesTheMutexOnceAndDetachClearsIt) {
  EXPECT_EQ(pGOSvsnprfLock, nullptr);
  EXPECT_EQ(bGOSvsnprfInit, 0);
  EXPECT_EQ(bGOSvsnprfInitStatus, 0);

  EXPECT_EQ(OSvsnprfAttach(), 1);
  OSSyncInfo* const first = pGOSvsnprfLock;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bGOSvsnprfInit, 1);
  EXPECT_EQ(bGOSvsnprfInitStatus, 1);

  // A second attach changes nothing.
  EXPECT_EQ(OSvsnprfAttach(), 1);
  EXPECT_EQ(pGOSvsnprfLock, first);

  OSvsnprfDetach();
  EXPECT_EQ(pGOSvsnprfLock, nullptr);
  EXPECT_EQ(bGOSvsnprfInit, 0);
  EXPECT_EQ(bGOSvsnprfInitStatus, 1);  // left as it was
  OSvsnprfDetach();
  EXPECT_EQ(bGOSvsnprfInit, 0);

  // Formatting runs unserialised again, and a new attach makes a new mutex.
  char buf[16];
  EXPECT_EQ(OSsnprintf(buf, sizeof buf, "%d-%s", 7, "x"), 3);
  EXPECT_STREQ(buf, "7-x");
  EXPECT_EQ(OSvsnprfAttach(), 1);
  EXPECT_NE(pGOSvsnprfLock, nullptr);
  OSvsnprfDetach();
}

// An attach after a detach whose mutex cannot be made reports 0, not the 1
// the earlier attach left behind.  The child runs out of address space.
TEST(FormatAttach, FailedCreationReportsFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not fail under an address-space limit";
#else
  const int status = zkvqat_test::RunInChild([] {
    CHILD_CHECK(OSvsnprfAttach() == 1);
    OSvsnprfDetach();
    rlimit limit{};
    CHILD_CHECK(getrlimit(RLIMIT_AS, &limit) == 0);
    limit.rlim_cur = 0;  // no new mappings at all
    CHILD_CHECK(setrlimit(RLIMIT_AS, &limit) == 0);
    // Use up what the heap already holds, free blocks of every size class
    // included (a small request does not take a cached block of another size).
    void* list = nullptr;
    for (size_t size = 1 << 16; size >= sizeof(void*); size /= 2) {
      while (void* p = std::malloc(size)) {
        *static_cast<void**>(p) = list;
        list = p;
      }
    }
    const int32_t attached = OSvsnprfAttach();
    const bool init = bGOSvsnprfInit == 1;
    const bool noLock = pGOSvsnprfLock == nullptr;
    const bool flag = bGOSvsnprfInitStatus == 0;
    CHILD_CHECK(attached == 0);
    CHILD_CHECK(init);
    CHILD_CHECK(noLock);
    CHILD_CHECK(flag);
    // Not retried until a detach.
    CHILD_CHECK(OSvsnprfAttach() == 0);
    return 0;
  });
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(status));
#endif
}

int32_t Unlocked(char* buf, uint32_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int32_t n = __vsnprintf(buf, size, nullptr, format, ap);
  va_end(ap);
  return n;
}

// OSsnprintf waits for the mutex another thread holds; __vsnprintf does not.
TEST(FormatLock, CallsRunUnderTheMutex) {
  ASSERT_EQ(OSvsnprfAttach(), 1);
  ASSERT_EQ(OSMutexLock(pGOSvsnprfLock, SM_WAIT_INFINITE), 0);

  char unlocked[16];
  EXPECT_EQ(Unlocked(unlocked, sizeof unlocked, "%05d", 42), 5);
  EXPECT_STREQ(unlocked, "00042");

  std::atomic<bool> done{false};
  char buf[16] = {};
  std::thread t([&] {
    OSsnprintf(buf, sizeof buf, "%s", "after");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());
  EXPECT_EQ(OSMutexUnLock(pGOSvsnprfLock), 0);
  t.join();
  EXPECT_TRUE(done.load());
  EXPECT_STREQ(buf, "after");
  OSvsnprfDetach();
}

using Producer = int32_t (*)(char*, uint32_t);

int32_t Call(char* buf, uint32_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int32_t n = OSvsnprintf(buf, size, nullptr, format, ap);
  va_end(ap);
  return n;
}

const Producer kIntegerFormats[] = {
    [](char* b, uint32_t n) { return Call(b, n, "%d|%-8u|%#010x|%+.5i", -12345, 77u, 0xbeef, 3); },
    [](char* b, uint32_t n) { return Call(b, n, "%s=%08X %o %c%%", "key", 0xABCDu, 0777u, 'z'); },
    [](char* b, uint32_t n) { return Call(b, n, "%*d|%.*d|%hd", -6, 5, 4, -3, 70000); },
};

const Producer kFloatFormats[] = {
    [](char* b, uint32_t n) {
      return Call(b, n, "%.3f %e %g", 3.14159265358979, 1e-300, 123456789.0);
    },
    [](char* b, uint32_t n) {
      return Call(b, n, "%#.17e|%.20f|%#.15g", 0.1, 2.0 / 3.0, 1.7976931348623157e308);
    },
    [](char* b, uint32_t n) { return Call(b, n, "%.0f %.1f %G %.300f", 2.5, 0.05, 5e-324, 1e-10); },
};

std::string Run(Producer p) {
  char buf[512];
  const int32_t n = p(buf, sizeof buf);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// Eight threads, each over the whole table many times, against the texts of
// one thread.
void ExpectSameFromThreads(const Producer* producers, size_t count) {
  std::vector<std::string> expected;
  for (size_t i = 0; i < count; ++i) expected.push_back(Run(producers[i]));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        const size_t i = static_cast<size_t>(round + t) % count;
        if (Run(producers[i]) != expected[i]) ++mismatches;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(FormatThreads, AttachedGivesTheSameTextAsOneThread) {
  ASSERT_EQ(OSvsnprfAttach(), 1);
  ExpectSameFromThreads(kFloatFormats, std::size(kFloatFormats));
  ExpectSameFromThreads(kIntegerFormats, std::size(kIntegerFormats));
  OSvsnprfDetach();
}

// Without attach the calls run unserialised and still give the texts of one
// thread.
TEST(FormatThreads, UnattachedIntegerFormats) {
  ASSERT_EQ(pGOSvsnprfLock, nullptr);
  ExpectSameFromThreads(kIntegerFormats, std::size(kIntegerFormats));
}

}  // namespace
