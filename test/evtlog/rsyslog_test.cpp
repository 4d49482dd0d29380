// rsyslog_test.cpp - events reach a real system logger and, through its
// forwarding, a collector.
//
// Two rsyslogd processes run inside the test's own mount and network
// namespaces with the test's configuration (see support/rsyslogd.hpp): the
// local logger on the private /dev/log, forwarding over TCP to a collector
// on 127.0.0.1.  Each message must arrive at both with its facility,
// severity, identity and text.  The test stops both loggers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>

#include "evtlog/log_fixture.hpp"
#include "support/private_dev.hpp"
#include "support/rsyslogd.hpp"

namespace zkvqat_test {
namespace {

constexpr int kCollectorPort = 10514;

TEST(Rsyslog, EventsArriveAtTheLoggerAndTheCollector) {
  ASSERT_NE(RsyslogdPath(), nullptr) << "rsyslogd is missing: run tools/install-deps";
  LogSandbox logs;
  ASSERT_TRUE(UsePrivateDev()) << std::strerror(errno);
  const std::string dir = logs.box().makeDir("rsyslog");
  Rsyslogd collector(dir, "collector", CollectorConfig(dir, kCollectorPort),
                     [] { return Listening(kCollectorPort); });
  ASSERT_TRUE(collector.ready());
  Rsyslogd local(dir, "local", LocalConfig(dir, kCollectorPort),
                 [] { return FileExists("/dev/log"); });
  ASSERT_TRUE(local.ready());

  const struct {
    uint16_t type, category;
    uint32_t id;
    const char* source;
    const char* description;
    const char* line;  // as both loggers write it
  } kEvents[] = {
      {1, 2, 1001, "QORA", "Fan stopped", "daemon err QORA: Cordane EventID: 1001  Fan stopped"},
      {2, 3, 1002, "QORA", "Disk\r\nnearly full",
       "daemon warning QORA: Fennick EventID: 1002  Disk #012nearly full"},
      {4, 1, 4294967295u, "agent", "Started",
       "daemon info agent: Ambrel EventID: 4294967295  "
       "Started"},
      {8, 5, 7, "audit", "Login", "daemon info audit: Pelloran EventID: 7  Login"},
      {16, 6, 8, "audit", "Denied", "daemon info audit: Tarvish EventID: 8  Denied"},
  };
  std::vector<std::string> lines;
  for (const auto& e : kEvents) {
    ASSERT_EQ(
        AppendToSMLog(SM_LOG_SYSTEM, e.type, e.category, e.id, e.source, e.description, nullptr, 0),
        0);
    lines.push_back(e.line);
  }
  ASSERT_EQ(OSAppendToSysLog(1, 4, 9, "direct", "Through the writer", nullptr, 0), 0);
  lines.push_back("daemon err direct: Orbisk EventID: 9  Through the writer");

  for (const char* file : {"/local.log", "/collector.log"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> got = WaitForLines(dir + file, lines);
    for (const std::string& want : lines) {
      bool found = false;
      for (const std::string& line : got) found = found || line == want;
      EXPECT_TRUE(found) << "missing: " << want;
    }
  }
  local.Stop();
  collector.Stop();
}

}  // namespace
}  // namespace zkvqat_test
