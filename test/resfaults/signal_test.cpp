// signal_test.cpp - library calls in a process that a timer signal keeps
// interrupting (a handler without SA_RESTART, every 100 microseconds), while
// another process takes the same locks now and then: no call may fail that
// would not have failed without the signal.  Unbounded waits are tried again
// after a signal; bounded waits keep their pauses, so a signal never makes
// them give up sooner.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>

#include "evtlog/log_fixture.hpp"
#include "resfaults/signal_storm.hpp"
#include "support/child.hpp"
#include "support/lock_holder.hpp"
#include "support/private_dev.hpp"

namespace zkvqat_test {
namespace {

constexpr char kMutexName[] = "storm";
constexpr char kSemaphoreName[] = "storm-sem";
constexpr char kEventName[] = "storm-evt";
constexpr uint32_t kRecord = 4711;
constexpr int kRounds = 200;

// A process that, until the test releases it, takes every lock the calls
// under test wait for, holds them a moment, lets go, and then makes the
// semaphore and the event available once more (only when they are not, so
// that the waits block).  It ends with 0 when every lock worked.
LockHolder Disturb(const std::vector<std::string>& paths) {
  return LockHolder([&paths](const LockHolder::Signals& s) {
    OSSyncInfo* mutex = OSMutexCreate(kMutexName);
    OSSyncInfo* sem = OSSemaphoreOpen(kSemaphoreName);
    OSSyncInfo* event = OSEventOpen(kEventName);
    std::vector<OSSyncInfo*> locks;
    for (const std::string& p : paths) locks.push_back(SUPTMiscFileLockCreate(p.c_str()));
    if (mutex == nullptr || sem == nullptr || event == nullptr) return 10;
    for (OSSyncInfo* l : locks)
      if (l == nullptr) return 11;
    s.Held();
    while (!s.Released()) {
      if (OSMutexLock(mutex, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 12;
      for (OSSyncInfo* l : locks)
        if (SUPTMiscFileLock(l, 1) != 1) return 13;
      if (LockIPCFileRecord(kRecord, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 14;
      usleep(300);
      UnlockIPCFileRecord(kRecord);
      for (OSSyncInfo* l : locks) SUPTMiscFileUnLock(l);
      OSMutexUnLock(mutex);
      if (semctl(sem->u.sem.semID, 0, GETVAL) == 0) OSSemaphoreRelease(sem, 1, nullptr);
      OSEventSet(event);
      usleep(300);
    }
    for (OSSyncInfo* l : locks) SUPTMiscFileLockDestroy(l);
    OSEventDestroy(event);
    OSSemaphoreDestroy(sem);
    OSMutexDestroy(mutex);
    return 0;
  });
}

// One call under test: its name and what it answers (0 is success).
struct Call {
  const char* name;
  std::function<int32_t(int round)> run;
};

TEST(Signals, NoCallFailsBecauseATimerSignalArrived) {
  ASSERT_TRUE(UsePrivateDev());
  LogSocket syslogSink;  // the front's system-log messages land here
  LogSandbox logs;
  const std::string ini = logs.path("storm.ini");
  const std::string text = logs.path("storm.log");
  const std::string xml = logs.path("storm.xml");
  ASSERT_EQ(WriteINIFileValue_astring("s", "k", "0", 2, ini.c_str(), 1), 0);
  OSSyncInfo* sem = OSSemaphoreCreate(kSemaphoreName, 0);
  OSSyncInfo* event = OSEventCreate(kEventName, 0, 0);
  ASSERT_NE(sem, nullptr);
  ASSERT_NE(event, nullptr);
  const int32_t key = GetUniqueKeyFromStr("zksupsmpSTORM");
  ASSERT_NE(key, 0);

  const std::vector<std::string> locked = {
      ini, text, xml, logs.textLog(), logs.xmlLog(), p_gIPCINISemLockName};
  LockHolder disturber = Disturb(locked);
  ASSERT_TRUE(disturber.WaitHeld());
  // The system logger reads its messages as they come.
  std::atomic<bool> done{false};
  std::thread logger([&] {
    while (!done) (void)syslogSink.Receive(10);
  });
  const int status = RunInChild([&] {
    OSSyncInfo* mutex = OSMutexCreate(kMutexName);
    CHILD_CHECK(mutex != nullptr);
    char buf[64];
    const std::vector<Call> calls = {
        {"INI read",
         [&](int) {
           uint32_t size = sizeof buf;
           return ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, ini.c_str(), 1);
         }},
        {"INI write",
         [&](int round) {
           const std::string value = std::to_string(round);
           return WriteINIFileValue_astring(
               "s", "k", value.c_str(), static_cast<uint32_t>(value.size() + 1), ini.c_str(), 1);
         }},
        {"typed INI write",
         [&](int round) {
           const uint32_t value = static_cast<uint32_t>(round);
           return WriteINIFileValue_u32("s", "n", &value, sizeof value, ini.c_str(), 1);
         }},
        {"unbounded mutex lock",
         [&](int) {
           const int32_t rc = OSMutexLock(mutex, SM_WAIT_INFINITE);
           return rc == SM_STATUS_SUCCESS ? OSMutexUnLock(mutex) : rc;
         }},
        {"bounded mutex lock",
         [&](int) {
           const int32_t rc = OSMutexLock(mutex, 400);
           return rc == SM_STATUS_SUCCESS ? OSMutexUnLock(mutex) : rc;
         }},
        {"unbounded record lock",
         [&](int) {
           const int32_t rc = LockIPCFileRecord(kRecord, SM_WAIT_INFINITE);
           return rc == SM_STATUS_SUCCESS ? UnlockIPCFileRecord(kRecord) : rc;
         }},
        {"semaphore wait", [&](int) { return OSSemaphoreAcquireWait(sem, SM_WAIT_INFINITE); }},
        {"event wait", [&](int) { return OSEventWait(event, SM_WAIT_INFINITE); }},
        {"key lookup", [&](int) { return GetUniqueKeyFromStr("zksupsmpSTORM") == key ? 0 : -1; }},
        {"text log append",
         [&](int round) {
           return AppendToUNITXTLog(text.c_str(), 4, 1, static_cast<uint32_t>(round), "storm",
                                    "an event", nullptr, 0, SM_LOG_MAX_SIZE_MIN);
         }},
        {"XML log append",
         [&](int round) {
           return AppendToXMLLog(xml.c_str(), 4, 1, static_cast<uint32_t>(round), nullptr, "storm",
                                 "an event", nullptr, 0, SM_LOG_MAX_SIZE_MIN);
         }},
        {"log front",
         [&](int round) {
           return AppendToSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, 4, 1,
                                static_cast<uint32_t>(round), "storm", "an event", nullptr, 0);
         }},
    };
    std::vector<int> failures(calls.size(), 0);
    {
      SignalStorm storm;
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < calls.size(); ++i) {
          const int32_t rc = calls[i].run(round);
          if (rc != SM_STATUS_SUCCESS && failures[i]++ == 0)
            std::fprintf(stderr, "%s answered %d in round %d\n", calls[i].name, rc, round);
        }
      }
      std::fprintf(stderr, "%lu signals handled\n", SignalStorm::Delivered());
      CHILD_CHECK(SignalStorm::Delivered() > 1000);
    }
    int failed = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (failures[i] == 0) continue;
      std::fprintf(stderr, "%s: %d of %d calls failed\n", calls[i].name, failures[i], kRounds);
      ++failed;
    }
    OSMutexDestroy(mutex);
    return failed == 0 ? 0 : 1;
  });
  done = true;
  logger.join();
  EXPECT_TRUE(ExitedCleanly(status));
  disturber.Release();
  EXPECT_TRUE(ExitedCleanly(disturber.Join()));
  OSEventDestroy(event);
  OSSemaphoreDestroy(sem);
}

// A bounded wait pauses 1000 microseconds between its tries however often a
// signal cuts a pause short, so it waits as long as without the signal: a
// lock released after 50 ms is taken by a wait of 400 (100 pauses).
TEST(Signals, ABoundedWaitKeepsItsPauses) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  LockHolder holder([](const LockHolder::Signals& s) {
    OSSyncInfo* m = OSMutexCreate(kMutexName);
    if (m == nullptr || OSMutexLock(m, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 1;
    s.Held();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    OSMutexUnLock(m);
    OSMutexDestroy(m);
    return 0;
  });
  ASSERT_TRUE(holder.WaitHeld());
  const int status = RunInChild([] {
    OSSyncInfo* m = OSMutexCreate(kMutexName);
    CHILD_CHECK(m != nullptr);
    SignalStorm storm;
    const int32_t rc = OSMutexLock(m, 400);
    if (rc != SM_STATUS_SUCCESS) std::fprintf(stderr, "the bounded lock answered %d\n", rc);
    CHILD_CHECK(rc == SM_STATUS_SUCCESS);
    OSMutexUnLock(m);
    OSMutexDestroy(m);
    return 0;
  });
  EXPECT_TRUE(ExitedCleanly(status));
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
}

// A message for the system log waits while the logger's queue is full; a
// signal meanwhile must not lose it.
TEST(Signals, AMessageForABusyLoggerIsNotLost) {
  ASSERT_TRUE(UsePrivateDev());
  LogSocket logger;
  ASSERT_TRUE(logger.ok());
  // The logger reads only after the child has waited a while, and then
  // everything that came.
  bool found = false;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (std::string m = logger.Receive(); !m.empty(); m = logger.Receive(500))
      found = found || m.find("Fennick EventID: 77  the event") != std::string::npos;
  });
  const int status = RunInChild([] {
    // Fill the logger's queue, so that the next message waits for room.
    const int filler = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    CHILD_CHECK(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    int queued = 0;
    while (send(filler, "filler", 6, MSG_DONTWAIT) == 6) ++queued;
    CHILD_CHECK(queued > 0 && errno == EAGAIN);
    close(filler);
    SignalStorm storm;
    CHILD_CHECK(OSAppendToSysLog(1, 3, 77, "storm", "the event", nullptr, 0) == 0);
    return 0;
  });
  reader.join();
  EXPECT_TRUE(found);
  EXPECT_TRUE(ExitedCleanly(status));
}

}  // namespace
}  // namespace zkvqat_test
