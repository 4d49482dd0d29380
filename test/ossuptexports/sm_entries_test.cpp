// The SM entry layer: every entry reaches its OS operation and hands back
// what that operation reports, for good and for refused arguments alike.
// The operations themselves are tested with the OS layer; these cases show
// only that each SM entry gets to the right one.
//
// This binary replaces system() (support/fake_system.cpp): the shutdown
// command is only recorded.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>

#include "support/child.hpp"
#include "support/fake_system.hpp"

namespace {

// The same name is loaded through SMLibLoad, compared with the record's pName, and looked up with
// RTLD_NOLOAD, so it has to be the name under which the loader already knows the library.
constexpr const char kLibm[] = "libm.so.6";
using CosFN = double (*)(double);

// A record no library operation accepts.
OSLibInfo RefusedLibrary() {
  OSLibInfo info{};
  // The record is non-null, so calls on it get past the null check: SMLibUnLoad answers a null
  // record with SM_STATUS_INVALID_PARAMETER but this one with SM_STATUS_BAD_OBJECT. The handle
  // value 1 did not come from dlopen and must never be used as one.
  info.libType = 1;
  info.pName = nullptr;
  info.hLib = reinterpret_cast<void*>(1);
  return info;
}

// Each call is wrapped in a function without arguments, so entries with different parameters fit
// one table.
struct StatusCase {
  const char* name;
  std::function<int32_t()> sm;
  std::function<int32_t()> os;
  int32_t expected;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusEntries : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusEntries, ReportWhatTheOSOperationReports) {
  // Both layers are held to the fixed status and not merely to each other, so a wrong answer they
  // share still fails.
  EXPECT_EQ(GetParam().os(), GetParam().expected);
  EXPECT_EQ(GetParam().sm(), GetParam().expected);
}

// At namespace scope the captureless lambdas below can name it. Several cases and LibraryEntries
// share this one record.
OSLibInfo g_refused = RefusedLibrary();

INSTANTIATE_TEST_SUITE_P(
    SMLayer, StatusEntries,
    ::testing::Values(
        StatusCase{"ThreadStopNull", [] { return SMThreadStop(nullptr); },
                   [] { return OSThreadStop(nullptr); }, SM_STATUS_INVALID_PARAMETER},
        StatusCase{"ThreadYield", [] { return SMThreadYield(); }, [] { return OSThreadYield(); },
                   SM_STATUS_SUCCESS},
        StatusCase{"LibUnLoadNull", [] { return SMLibUnLoad(nullptr); },
                   [] { return OSLibUnLoad(nullptr); }, SM_STATUS_INVALID_PARAMETER},
        StatusCase{"LibUnLoadRefused", [] { return SMLibUnLoad(&g_refused); },
                   [] { return OSLibUnLoad(&g_refused); }, SM_STATUS_BAD_OBJECT},
        StatusCase{"LibUnLinkNull", [] { return SMLibUnLinkFromExportFN(nullptr, "cos"); },
                   [] { return OSLibUnLinkFromExportFN(nullptr, "cos"); },
                   SM_STATUS_INVALID_PARAMETER},
        StatusCase{"LibUnLinkRefused", [] { return SMLibUnLinkFromExportFN(&g_refused, "cos"); },
                   [] { return OSLibUnLinkFromExportFN(&g_refused, "cos"); }, SM_STATUS_BAD_OBJECT},
        StatusCase{"LongFileNamesEnable", [] { return SMLongFileNamesEnable(); },
                   [] { return OSLongFileNamesEnable(); }, SM_STATUS_SUCCESS},
        StatusCase{"LongFileNamesDisable", [] { return SMLongFileNamesDisable(); },
                   [] { return OSLongFileNamesDisable(); }, SM_STATUS_SUCCESS}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(SMLayer, LibraryEntries) {
  EXPECT_EQ(SMLibLoad(nullptr), nullptr);
  EXPECT_EQ(SMLibLoad("libzkvqat-no-such-library.so"), nullptr);
  EXPECT_EQ(SMLibLinkToExportFN(nullptr, "cos"), nullptr);
  EXPECT_EQ(SMLibLinkToExportFN(&g_refused, "cos"), nullptr);

  OSLibInfo* lib = SMLibLoad(kLibm);
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(lib->pName, kLibm);
  auto cosine = reinterpret_cast<CosFN>(SMLibLinkToExportFN(lib, "cos"));
  ASSERT_NE(cosine, nullptr);
  // Resolving the symbol through the OS layer on the same record must give the same address, which
  // shows that both layers work on one handle.
  EXPECT_EQ(reinterpret_cast<void*>(cosine), OSLibLinkToExportFN(lib, "cos"));
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(SMLibLinkToExportFN(lib, "zkvqat_no_such_symbol"), nullptr);
  EXPECT_EQ(SMLibLinkToExportFN(lib, nullptr), nullptr);
  EXPECT_EQ(SMLibUnLinkFromExportFN(lib, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SMLibUnLinkFromExportFN(lib, "cos"), SM_STATUS_SUCCESS);
  EXPECT_EQ(SMLibUnLoad(lib), SM_STATUS_SUCCESS);
}

TEST(SMLayer, LibUnLoadReportsALoaderRefusal) {
  // libm stays mapped as a dependency of this binary, so a copy of a handle
  // that was already closed still names an object the loader can refuse.
  void* mapped = dlopen(kLibm, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD yields a handle only if libm is already mapped, so this checks the precondition.
  // The dlclose after it gives back the reference just taken.
  ASSERT_NE(mapped, nullptr);
  ASSERT_EQ(dlclose(mapped), 0);
  OSLibInfo* lib = SMLibLoad(kLibm);
  ASSERT_NE(lib, nullptr);
  // Copied before the unload, because the record behind lib is not to be read once SMLibUnLoad has
  // taken it.
  OSLibInfo closed = *lib;
  ASSERT_EQ(SMLibUnLoad(lib), SM_STATUS_SUCCESS);
  // A refusal by the loader is reported as SM_STATUS_UNSUCCESSFUL, distinct from the
  // SM_STATUS_BAD_OBJECT of a record turned away by its contents.
  EXPECT_EQ(SMLibUnLoad(&closed), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(OSLibUnLoad(&closed), SM_STATUS_UNSUCCESSFUL);
}

// Only the flag is atomic. The plain fields are written by the started thread and read after
// SMThreadStop has returned.
struct ThreadSeen {
  std::atomic<bool> ran{false};
  void* arg = nullptr;
  unsigned long smID = 0;
  unsigned long osID = 0;
  pthread_t self{};
};

void* Record(void* p) {
  auto* seen = static_cast<ThreadSeen*>(p);
  seen->arg = p;
  // Both identifiers are taken on the started thread, since each call reports on its caller.
  seen->smID = SMThreadGetID();
  seen->osID = OSThreadGetID();
  seen->self = pthread_self();
  seen->ran = true;
  return nullptr;
}

TEST(SMLayer, ThreadEntries) {
  EXPECT_EQ(SMThreadStart(nullptr, nullptr), nullptr);
  EXPECT_EQ(SMThreadGetID(), static_cast<unsigned long>(pthread_self()));

  ThreadSeen seen;
  OSThreadInfo* h = SMThreadStart(Record, &seen);
  ASSERT_NE(h, nullptr);
  // Saved now because the handle must not be used after SMThreadStop.
  const pthread_t started = h->threadID;
  EXPECT_EQ(SMThreadStop(h), SM_STATUS_SUCCESS);
  ASSERT_TRUE(seen.ran);
  EXPECT_EQ(seen.arg, &seen);
  EXPECT_TRUE(pthread_equal(seen.self, started));
  EXPECT_EQ(seen.smID, static_cast<unsigned long>(started));
  EXPECT_EQ(seen.smID, seen.osID);
}

void* SleepForever(void*) {
  // pause returns after a handled signal, hence the loop.
  for (;;) pause();
  return nullptr;
}

TEST(SMLayer, ThreadKillRefusesANullHandle) {
  // Even a kill that should be refused runs only in a child.
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([] {
    CHILD_CHECK(SMThreadKill(nullptr) == SM_STATUS_INVALID_PARAMETER);
    return 0;
  })));
}

TEST(SMLayer, ThreadKillEndsTheProcess) {
  const int status = zkvqat_test::RunInChild([] {
    alarm(10);  // a kill that does not end the process must not hang the test
    OSThreadInfo* h = SMThreadStart(SleepForever, nullptr);
    CHILD_CHECK(h != nullptr);
    SMThreadKill(h);
    // A normal exit with 3 means the kill spared the caller, and WIFSIGNALED then fails. If the
    // alarm ends the child instead, the signal is SIGALRM and the SIGKILL comparison fails.
    return 3;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << zkvqat_test::DescribeStatus(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(SMLayer, KbhitSeesAWaitingByte) {
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([] {
    int fds[2];
    CHILD_CHECK(pipe(fds) == 0);
    // The pipe replaces standard input in the child only. Its write end stays open, so the empty
    // pipe shows neither data nor end of file and the first SMkbhit must return 0.
    CHILD_CHECK(dup2(fds[0], 0) == 0);
    alarm(10);
    CHILD_CHECK(SMkbhit() == 0);
    CHILD_CHECK(write(fds[1], "k", 1) == 1);
    CHILD_CHECK(SMkbhit() == 1);
    return 0;
  })));
}

struct ShutdownCase {
  const char* name;
  int16_t reserved;
  int16_t mode;
  const char* command;
};

void PrintTo(const ShutdownCase& c, std::ostream* os) {
  *os << c.name;
}

class SMOSShutdownEntry : public ::testing::TestWithParam<ShutdownCase> {};

TEST_P(SMOSShutdownEntry, ReturnsOneAndPassesTheMode) {
  // This must stay ahead of the SMOSShutdown call: with the real system() the command would take
  // the machine down.
  ASSERT_TRUE(zkvqat_test::SystemIsFaked()) << "system() is not replaced; not shutting down";
  // The list outlives a single case, and the comparison below expects exactly one command.
  zkvqat_test::SystemCommands().clear();
  const int32_t result = SMOSShutdown(GetParam().reserved, GetParam().mode);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(zkvqat_test::SystemCommands(), std::vector<std::string>{GetParam().command});
}

// Only mode 1 restarts; 0, 2 and -1 all halt. A reserved value of -1 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    SMLayer, SMOSShutdownEntry,
    ::testing::Values(ShutdownCase{"Restart", 0, 1, "/sbin/shutdown -r now &"},
                      ShutdownCase{"RestartNegativeFirst", -1, 1, "/sbin/shutdown -r now &"},
                      ShutdownCase{"HaltMode0", 0, 0, "/sbin/shutdown -h now &"},
                      ShutdownCase{"HaltMode2", 0, 2, "/sbin/shutdown -h now &"},
                      ShutdownCase{"HaltNegativeMode", 0, -1, "/sbin/shutdown -h now &"}),
    [](const ::testing::TestParamInfo<ShutdownCase>& info) {
      return std::string(info.param.name);
    });

uint64_t NowMs() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // Widened before multiplying, so a 32-bit time_t cannot overflow. For example, 1700000000 s and
  // 250999 us give 1700000000250.
  return static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u;
}

TEST(SMLayer, RefTicksKeepsAll64Bits) {
  const uint64_t before = NowMs();
  const uint64_t ticks = SMRefTicksGet();
  const uint64_t after = NowMs();
  // Milliseconds since 1970 need more than 32 bits: 1700000000250 >> 32 is 395, while a value cut
  // to 32 bits would give 0.
  EXPECT_GT(ticks >> 32, 0u);
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, after);
  const uint64_t os = OSRefTicksGet();
  EXPECT_GE(os, ticks);
  EXPECT_LE(os, NowMs());
}

}  // namespace
