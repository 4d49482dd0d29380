// Process services: keyboard poll, shutdown, the millisecond clock and the
// long-file-name switch.
//
// This binary replaces system() (support/fake_system.cpp), so the shutdown
// command is only recorded, and gettimeofday(), which passes through to the
// system clock unless a test sets the time it reports.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "support/child.hpp"
#include "support/fake_system.hpp"

namespace {

// The time of day the next gettimeofday() reports; failure when errno is set.
struct FakeTime {
  timeval tv;
  int error;
};
// Shared by the whole process: while it is empty, calls go to the real clock, so a test that sets
// it must reset it before it ends or later tests would read the faked time.
std::optional<FakeTime> g_fakeTime;

}  // namespace

// Being defined in the test binary, this takes precedence over the C library's function at dynamic
// symbol lookup. The noexcept and __restrict follow the system header's declaration, which this
// one has to match.
extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept {
  if (g_fakeTime) {
    if (g_fakeTime->error != 0) {
      errno = g_fakeTime->error;
      return -1;
    }
    *tv = g_fakeTime->tv;
    return 0;
  }
  using RealFN = int (*)(struct timeval*, void*);
  // RTLD_NEXT finds the next definition after this one, so the call below does not come back here.
  // The lookup is done once and kept.
  static const auto real = reinterpret_cast<RealFN>(dlsym(RTLD_NEXT, "gettimeofday"));
  return real(tv, tz);
}

namespace {

using namespace std::chrono_literals;

// ---- Keyboard poll --------------------------------------------------------

enum class Stdin { kEmptyPipe, kPipeWithAByte, kClosed };

struct KbhitCase {
  const char* name;
  Stdin input;
  int32_t expected;
};

void PrintTo(const KbhitCase& c, std::ostream* os) {
  *os << c.name;
}

class Kbhit : public ::testing::TestWithParam<KbhitCase> {};

// In a child whose standard input is set up by the case: the poll answers at
// once and leaves any waiting byte unread.
TEST_P(Kbhit, PollsWithoutBlockingOrReading) {
  const KbhitCase c = GetParam();
  // The case runs in a child because it replaces descriptor 0 and arms an alarm, neither of which
  // may carry over into the test process.
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([&] {
    int fds[2];
    CHILD_CHECK(pipe(fds) == 0);
    if (c.input == Stdin::kPipeWithAByte) CHILD_CHECK(write(fds[1], "k", 1) == 1);
    // The write end fds[1] stays open, so an empty pipe has nothing to read. With no writer left
    // it would be at end of file, a different condition from the one this case wants.
    CHILD_CHECK(dup2(fds[0], 0) == 0);
    if (c.input == Stdin::kClosed) close(0);
    alarm(10);  // a blocking poll ends the child instead of hanging the test
    const auto before = std::chrono::steady_clock::now();
    const int32_t result = OSkbhit();
    CHILD_CHECK(std::chrono::steady_clock::now() - before < 1s);
    CHILD_CHECK(result == c.expected);
    if (c.input == Stdin::kPipeWithAByte) {
      char byte = 0;
      CHILD_CHECK(read(0, &byte, 1) == 1 && byte == 'k');
      // With the byte consumed the same pipe must answer 0, so the earlier 1 came from the waiting
      // byte and not from the kind of descriptor.
      CHILD_CHECK(OSkbhit() == 0);
    }
    return 0;
  })));
}

INSTANTIATE_TEST_SUITE_P(Process, Kbhit,
                         ::testing::Values(KbhitCase{"NothingTyped", Stdin::kEmptyPipe, 0},
                                           KbhitCase{"AByteWaits", Stdin::kPipeWithAByte, 1},
                                           KbhitCase{"NoStandardInput", Stdin::kClosed, 0}),
                         [](const ::testing::TestParamInfo<KbhitCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Shutdown ---------------------------------------------------------------

constexpr const char kRestart[] = "/sbin/shutdown -r now &";
// The trailing & in both commands lets the shell return at once instead of waiting for shutdown.
constexpr const char kHalt[] = "/sbin/shutdown -h now &";

struct ShutdownCase {
  const char* name;
  int32_t reserved;
  int16_t mode;
  const char* command;
};

void PrintTo(const ShutdownCase& c, std::ostream* os) {
  *os << c.name;
}

class Shutdown : public ::testing::TestWithParam<ShutdownCase> {};

TEST_P(Shutdown, RunsTheCommandOfTheMode) {
  // A fatal assertion, so the test body returns before OSShutdown could reach the real system().
  ASSERT_TRUE(zkvqat_test::SystemIsFaked()) << "system() is not replaced; not shutting down";
  // The record outlives a single case; clearing it lets the comparison below demand exactly one
  // command from this call.
  zkvqat_test::SystemCommands().clear();
  EXPECT_EQ(OSShutdown(GetParam().reserved, GetParam().mode), 1);
  EXPECT_EQ(zkvqat_test::SystemCommands(), std::vector<std::string>{GetParam().command});
}

// Only mode 1 restarts. Mode 257 is 0x0101, whose low byte is 1, so it would restart if the mode
// were narrowed to a byte.
INSTANTIATE_TEST_SUITE_P(Process, Shutdown,
                         ::testing::Values(ShutdownCase{"Mode1Restarts", 0, 1, kRestart},
                                           ShutdownCase{"FirstArgumentUnused", -1, 1, kRestart},
                                           ShutdownCase{"Mode0Halts", 0, 0, kHalt},
                                           ShutdownCase{"Mode2Halts", 0, 2, kHalt},
                                           ShutdownCase{"NegativeModeHalts", 1, -1, kHalt},
                                           ShutdownCase{"Mode257Halts", 0, 257, kHalt}),
                         [](const ::testing::TestParamInfo<ShutdownCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Millisecond clock ------------------------------------------------------

uint64_t NowMs() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // The seconds are widened before the multiplication, as 1700000000 * 1000 does not fit in 32
  // bits. Microseconds are cut, not rounded: 999 us adds 0 ms.
  return static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u;
}

TEST(RefTicks, FollowsTheWallClock) {
  const uint64_t before = NowMs();
  const uint64_t ticks = OSRefTicksGet();
  const uint64_t after = NowMs();
  // Equality is allowed on both sides, since all three readings can fall within one millisecond.
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, after);
  // Milliseconds since 1970 no longer fit in 32 bits.
  EXPECT_GT(ticks, uint64_t{1} << 32);
}

TEST(RefTicks, NeverGoesBack) {
  uint64_t last = OSRefTicksGet();
  for (int i = 0; i < 10000; ++i) {
    const uint64_t now = OSRefTicksGet();
    ASSERT_GE(now, last);
    last = now;
  }
}

struct TicksCase {
  time_t sec;
  suseconds_t usec;
  uint64_t expected;
};

// Expected values are sec * 1000 + usec / 1000, rounded down: 999999 us gives 999 ms, and
// 0x7FFFFFFF s gives 2147483647000 + 999.
TEST(RefTicks, ConvertsTheTimeOfDay) {
  const TicksCase cases[] = {
      {1700000000, 500000, 1700000000500ull}, {1700000000, 0, 1700000000000ull},
      {1700000000, 999999, 1700000000999ull}, {1700000000, 1000, 1700000000001ull},
      {1700000000, 999, 1700000000000ull},    {0, 0, 0},
      {0x7FFFFFFF, 999999, 2147483647999ull},
  };
  for (const TicksCase& c : cases) {
    g_fakeTime = FakeTime{{c.sec, c.usec}, 0};
    // Not a fatal assertion: an early return would skip the reset below and leave the clock faked.
    EXPECT_EQ(OSRefTicksGet(), c.expected) << c.sec << " s " << c.usec << " us";
  }
  g_fakeTime.reset();
}

TEST(RefTicks, UnreadableClockGivesAllOnes) {
  // A nonzero error makes the replacement return -1 without writing a time. The expected all ones
  // differs from 0, which is a valid result for the epoch itself.
  g_fakeTime = FakeTime{{}, EFAULT};
  EXPECT_EQ(OSRefTicksGet(), ~uint64_t{0});
  g_fakeTime.reset();
}

// ---- Long file names ----------------------------------------------------------

TEST(LongFileNames, SwitchDoesNothing) {
  EXPECT_EQ(OSLongFileNamesEnable(), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSLongFileNamesDisable(), SM_STATUS_SUCCESS);
}

}  // namespace
