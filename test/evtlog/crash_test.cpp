// crash_test.cpp - writers killed at random moments of their appends.
//
// A child appends events to a text log and an XML log, each one's number
// sent down a pipe once its append returned 0, until the parent kills it
// with SIGKILL after a random delay.  Then the XML log must take the next
// append and parse with every event reported; the text log must hold every
// reported record whole, and a record that is not whole may only be one a
// killed writer had not reported.  The number of trials comes from
// ZKVQAT_EVTLOG_CRASH_TRIALS (default 30); the evtlog-crash-long target
// runs hundreds.  Events moved to a backup are looked for there; the logs
// are started again before a second backup could replace the first.
// Event numbers are 64-bit and the logs' IDs carry them modulo 2^31 (the
// text log shows IDs from 2^31 up as negative numbers), so any number of
// trials fits on the 32-bit build as well.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/text_reader.hpp"
#include "evtlog/xml_reader.hpp"

namespace zkvqat_test {
namespace {

int64_t Trials() {
  const char* env = std::getenv("ZKVQAT_EVTLOG_CRASH_TRIALS");
  const int64_t n = env != nullptr ? std::strtoll(env, nullptr, 10) : 0;
  return n > 0 ? n : 30;
}

// Long descriptions and data, so that an append spans pages and a kill can
// cut it.
std::string Description(int64_t n) {
  return "event " + std::to_string(n) + " " + std::string(500 + n % 500, 'p');
}
const std::string kData(2048, 'd');

int64_t NumberOf(const std::string& description) {
  int64_t n = -1;
  return std::sscanf(description.c_str(), "event %" SCNd64 " ", &n) == 1 ? n : -1;
}

constexpr int64_t kIdRange = int64_t{1} << 31;
uint32_t IdOf(int64_t n) {
  return static_cast<uint32_t>(n % kIdRange);
}
// The number of the event with the ID shown in a record, the first one from
// `from` on (the logs hold far fewer than 2^31 numbers).
int64_t NumberOfId(const std::string& id, int64_t from) {
  const int64_t shown = std::strtoll(id.c_str(), nullptr, 10);
  return from + ((shown - from) % kIdRange + kIdRange) % kIdRange;
}

TEST(LogCrash, AKilledWriterLeavesLogsThatTakeTheNextEvent) {
  LogSandbox logs;
  const std::string text = logs.textLog(), xml = logs.xmlLog();
  const std::string textBackup = logs.logDir() + "/zksys32.lo_";
  const std::string xmlBackup = logs.logDir() + "/zksys32.xm_";
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 20000);
  std::set<int64_t> textDone, xmlDone;
  // Numbers start just below 2^31, so that every run passes the point where
  // the IDs wrap and a 32-bit long would overflow.
  int64_t next = kIdRange - 100;
  int64_t logsFrom = next;          // the first event number the logs can hold
  int64_t xmlCut = 0, textCut = 0;  // trials that cut an append
  const int64_t trials = Trials();
  for (int64_t trial = 1; trial <= trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Started again before they reach their maximum, which would move them.
    if (Slurp(text).size() > 0x100000 || Slurp(xml).size() > 0x100000) {
      for (const std::string& file :
           {text, xml, text.substr(0, text.size() - 1) + "_", xml.substr(0, xml.size() - 1) + "_"})
        std::remove(file.c_str());
      textDone.clear();
      xmlDone.clear();
      logsFrom = next;
    }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int64_t first = next;
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(report[0]);
      for (int64_t n = first;; ++n) {
        const std::string d = Description(n);
        char line[32];
        if (AppendToUNITXTLog(text.c_str(), 4, 1, IdOf(n), "crash", d.c_str(), kData.data(), 2048,
                              0x400000) == 0) {
          const int len = std::snprintf(line, sizeof line, "T%" PRId64 "\n", n);
          (void)!write(report[1], line, static_cast<size_t>(len));
        }
        if (AppendToXMLLog(xml.c_str(), 4, 1, IdOf(n), nullptr, "crash", d.c_str(), kData.data(),
                           2048, 0x400000) == 0) {
          const int len = std::snprintf(line, sizeof line, "X%" PRId64 "\n", n);
          (void)!write(report[1], line, static_cast<size_t>(len));
        }
      }
    }
    close(report[1]);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string reported;
    char buf[4096];
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) reported.append(buf, n);
    close(report[0]);
    for (size_t at = 0; at < reported.size();) {
      const size_t end = reported.find('\n', at);
      if (end == std::string::npos) break;
      const int64_t n = std::strtoll(reported.c_str() + at + 1, nullptr, 10);
      (reported[at] == 'T' ? textDone : xmlDone).insert(n);
      next = std::max(next, n + 1);
      at = end + 1;
    }
    next += 1;  // the one that was cut, if any

    // The XML log takes the next event and holds every reported one.
    const std::string before = Slurp(xml);
    xmlCut += before.size() > 11 && before.compare(before.size() - 11, 11, "</EventLog>") != 0;
    const std::string d = Description(next);
    ASSERT_EQ(AppendToXMLLog(xml.c_str(), 4, 1, IdOf(next), nullptr, "parent", d.c_str(), nullptr,
                             0, 0x400000),
              0);
    xmlDone.insert(next);
    const XmlLog log = ReadXmlLog(Slurp(xml));
    ASSERT_TRUE(log.parsed) << log.error;
    std::set<int64_t> inXml;
    std::vector<XmlEntry> entries = log.entries;
    if (FileExists(xmlBackup)) {
      const XmlLog older = ReadXmlLog(Slurp(xmlBackup));
      ASSERT_TRUE(older.parsed) << older.error;
      entries.insert(entries.begin(), older.entries.begin(), older.entries.end());
    }
    for (const XmlEntry& e : entries) {
      if (e.text.at("Description") == "Log backup created") continue;
      const int64_t n = NumberOf(e.text.at("Description"));
      EXPECT_EQ(e.text.at("Description"), Description(n));
      EXPECT_EQ(e.text.at("ID"), std::to_string(IdOf(n)));
      inXml.insert(n);
    }
    for (const int64_t n : xmlDone) ASSERT_TRUE(inXml.count(n)) << "XML event " << n << " lost";

    // The text log holds every reported record whole.
    std::set<int64_t> inText;
    std::vector<TextRecord> records = ReadTextLog(Slurp(text));
    if (FileExists(textBackup)) {
      const std::vector<TextRecord> older = ReadTextLog(Slurp(textBackup));
      records.insert(records.begin(), older.begin(), older.end());
    }
    for (const TextRecord& r : records) {
      if (r.whole && r.description == "Log backup created") continue;
      const int64_t n = NumberOfId(r.id, logsFrom);
      if (r.whole && r.description == Description(n) && r.dumpLines == 128) {
        inText.insert(n);
      } else {
        EXPECT_FALSE(textDone.count(n)) << "reported text record " << n << " is not whole";
        textCut += n >= first;
      }
    }
    for (const int64_t n : textDone) ASSERT_TRUE(inText.count(n)) << "text record " << n << " lost";
    next += 1;
  }
  std::printf("%" PRId64 " trials; cut appends: %" PRId64 " XML, %" PRId64 " text\n", trials,
              xmlCut, textCut);
}

}  // namespace
}  // namespace zkvqat_test
