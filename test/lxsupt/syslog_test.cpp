// syslog_test.cpp - the system-log writer: the exact datagram at /dev/log
// (a socket of the test's own in a private /dev), the same bytes as the C
// library's openlog, syslog and closelog would send, priorities, carriage
// returns, long and missing texts, the process's log mask, identities that
// never mix between threads, and the host's own openlog settings left alone.
#include <pthread.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>

#include "support/private_dev.hpp"

namespace zkvqat_test {
namespace {

// The datagram with its time stamp ("Mmm dd hh:mm:ss ") taken out; empty
// when it has none after the priority.
std::string WithoutTime(const std::string& datagram) {
  const size_t close = datagram.find('>');
  if (close == std::string::npos || datagram.size() < close + 17) return "";
  const std::string stamp = datagram.substr(close + 1, 16);
  if (stamp[3] != ' ' || stamp[6] != ' ' || stamp[9] != ':' || stamp[12] != ':' || stamp[15] != ' ')
    return "";
  return datagram.substr(0, close + 1) + datagram.substr(close + 17);
}

class SysLog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(UsePrivateDev()) << std::strerror(errno);
  }
};

TEST_F(SysLog, TheDatagramIsTheOneOpenlogSyslogAndCloselogSend) {
  LogSocket log;
  ASSERT_TRUE(log.ok());
  const struct {
    uint16_t type, category;
    uint32_t id;
    const char* source;
    const char* description;
    const char* want;  // without the time stamp
  } kCases[] = {
      {3, 3, 1001, "QORA", "Disk failed", "<30>QORA: Fennick EventID: 1001  Disk failed"},
      {1, 2, 1001, "QORA", "Fan stopped", "<27>QORA: Cordane EventID: 1001  Fan stopped"},
      {2, 1, 7, "svc", "w", "<28>svc: Ambrel EventID: 7  w"},
      {0, 4, 0, "svc", "n", "<30>svc: Orbisk EventID: 0  n"},
      {4, 5, 1, "svc", "i", "<30>svc: Pelloran EventID: 1  i"},
      {8, 6, 1, "svc", "a", "<30>svc: Tarvish EventID: 1  a"},
      {16, 6, 4294967295u, "svc", "f", "<30>svc: Tarvish EventID: 4294967295  f"},
      {1, 1, 1, "svc", "a\r\nb\rc", "<27>svc: Ambrel EventID: 1  a \nb c"},
      {1, 1, 1, "svc", nullptr, "<27>svc: Ambrel EventID: 1  "},
      {1, 1, 1, "", "empty identity", "<27>: Ambrel EventID: 1  empty identity"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    const time_t before = std::time(nullptr);
    ASSERT_EQ(OSAppendToSysLog(c.type, c.category, c.id, c.source, c.description, nullptr, 0), 0);
    const std::string ours = log.Receive();
    EXPECT_EQ(WithoutTime(ours), c.want);
    // The time stamp is the local time of sending, as "%h %e %T".
    char stamp[32];
    tm t;
    const time_t after = std::time(nullptr);
    bool match = false;
    for (time_t s = before; s <= after && !match; ++s) {
      std::strftime(stamp, sizeof stamp, "%h %e %T ", gmtime_r(&s, &t));
      match = ours.find(stamp) == ours.find('>') + 1;
    }
    EXPECT_TRUE(match) << ours;
    // The C library's own calls send the same bytes.
    if (c.description == nullptr) continue;
    std::string message = GetCategoryUTF8StrFromCatID(c.category) + std::string(" EventID: ") +
                          std::to_string(c.id) + "  " + c.description;
    RemoveCarriageReturns(message.data());
    const int priority = c.type == 1 ? LOG_ERR : c.type == 2 ? LOG_WARNING : LOG_INFO;
    openlog(c.source, LOG_NDELAY, LOG_DAEMON);
    syslog(priority, "%s", message.c_str());
    closelog();
    EXPECT_EQ(WithoutTime(log.Receive()), WithoutTime(ours));
  }
  // The SM entry passes everything on.
  ASSERT_EQ(SMAppendToOSSysLog(1, 1, 2, "sm", "entry", nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()), "<27>sm: Ambrel EventID: 2  entry");
  // Without a source the identity is the program's name.
  ASSERT_EQ(OSAppendToSysLog(4, 1, 3, nullptr, "x", nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()),
            "<30>" + std::string(program_invocation_short_name) + ": Ambrel EventID: 3  x");
  // A category outside 1 to 6 sends nothing.
  EXPECT_EQ(OSAppendToSysLog(1, 0, 1, "s", "d", nullptr, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(SMAppendToOSSysLog(1, 7, 1, "s", "d", nullptr, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_TRUE(log.Empty());
}

TEST_F(SysLog, ALongDescriptionIsCutAtACharacterAndTheMaskApplies) {
  LogSocket log;
  ASSERT_TRUE(log.ok());
  // "Ambrel EventID: 1  " is 19 bytes: 2028 bytes of description fit.
  std::string description(2026, 'x');
  description += "\xE2\x82\xAC";  // a three-byte character across the limit
  ASSERT_EQ(OSAppendToSysLog(1, 1, 1, "s", description.c_str(), nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()), "<27>s: Ambrel EventID: 1  " + std::string(2026, 'x'));
  const std::string exact(2028, 'y');
  ASSERT_EQ(OSAppendToSysLog(1, 1, 1, "s", (exact + "zzz").c_str(), nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()), "<27>s: Ambrel EventID: 1  " + exact);

  // The process's log mask holds back what syslog would hold back.
  const int old = setlogmask(LOG_UPTO(LOG_WARNING));
  ASSERT_EQ(OSAppendToSysLog(4, 1, 1, "s", "info", nullptr, 0), 0);
  ASSERT_EQ(OSAppendToSysLog(2, 1, 1, "s", "warning", nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()), "<28>s: Ambrel EventID: 1  warning");
  EXPECT_TRUE(log.Empty());
  setlogmask(old);
}

TEST_F(SysLog, NoLoggerListening) {
  EXPECT_EQ(OSAppendToSysLog(1, 1, 1, "s", "nobody hears", nullptr, 0), 0);
}

TEST_F(SysLog, TheHostsOpenlogSettingsStayAsTheyWere) {
  LogSocket log;
  ASSERT_TRUE(log.ok());
  openlog("hostprog", LOG_PID | LOG_NDELAY, LOG_LOCAL3);
  ASSERT_EQ(OSAppendToSysLog(1, 1, 1, "QORA", "event", nullptr, 0), 0);
  EXPECT_EQ(WithoutTime(log.Receive()), "<27>QORA: Ambrel EventID: 1  event");
  syslog(LOG_NOTICE, "own message");
  EXPECT_EQ(WithoutTime(log.Receive()),
            "<157>hostprog[" + std::to_string(getpid()) + "]: own message");
  closelog();
}

TEST_F(SysLog, IdentitiesNeverMixBetweenThreads) {
  LogSocket log;
  ASSERT_TRUE(log.ok());
  int big = 1 << 22;
  setsockopt(log.fd(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  constexpr int kThreads = 8, kEach = 300;
  std::vector<std::string> received;
  std::thread reader([&] {
    for (int i = 0; i < kThreads * kEach + kThreads * (kEach / 10); ++i) {
      const std::string d = log.Receive(5000);
      if (d.empty()) break;
      received.push_back(d);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      const std::string source = "thread" + std::to_string(t);
      for (int i = 0; i < kEach; ++i) {
        const std::string text = source + " " + std::to_string(i);
        OSAppendToSysLog(4, 1, 1, source.c_str(), text.c_str(), nullptr, 0);
        // The host's own calls at the same time do not mix in either.
        if (i % 10 == 0) syslog(LOG_INFO, "host %d", t);
      }
    });
  }
  for (auto& w : writers) w.join();
  reader.join();
  size_t ours = 0;
  std::set<std::string> seen;
  for (const std::string& d : received) {
    const std::string body = WithoutTime(d);
    const size_t colon = body.find(": ");
    ASSERT_NE(colon, std::string::npos) << d;
    const std::string ident = body.substr(4, colon - 4);
    if (body.find("EventID") == std::string::npos) continue;  // the host's
    ++ours;
    const std::string text = body.substr(body.find("  ") + 2);
    EXPECT_EQ(text.substr(0, text.find(' ')), ident) << d;
    seen.insert(text);
  }
  EXPECT_EQ(ours, static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace zkvqat_test
