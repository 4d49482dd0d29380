// concurrency_test.cpp - processes writing to the same logs at once: every
// record whole and in its writer's order, and one backup when several
// writers find the log full together.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/text_reader.hpp"
#include "evtlog/xml_reader.hpp"
#include "support/child.hpp"

namespace zkvqat_test {
namespace {

// Starts n children at once (they wait on a pipe until all are forked),
// each running body(k); true when all of them exited with 0.
template <typename Body>
bool RunTogether(int n, Body&& body) {
  // Nothing is ever written to this pipe. A read blocks while any write end is open and returns at
  // end of file when the last one is closed, which releases all the children together.
  int gate[2];
  if (pipe(gate) != 0) return false;
  std::vector<pid_t> pids;
  // A forked child inherits unflushed stdio buffers; emptying them first keeps pending output from
  // being printed twice.
  std::fflush(nullptr);
  for (int k = 0; k < n; ++k) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Each child must drop its inherited write end, or its own copy would keep end of file from
      // arriving and the read would never return.
      close(gate[1]);
      char c;
      (void)!read(gate[0], &c, 1);
      // Leaves without unwinding into the test or running exit handlers, so a child does not
      // destroy the fixture its siblings are still using.
      _exit(body(k));
    }
    pids.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // every child's read returns now
  bool ok = true;
  for (const pid_t pid : pids) {
    int status = 0;
    // The wait stands before "&& ok" so that every child is waited for even after one has failed;
    // otherwise some could still be writing when the caller reads the logs.
    ok = waitpid(pid, &status, 0) == pid && ExitedCleanly(status) && ok;
  }
  return ok;
}

// The order check parses this form with sscanf, and the first test cuts the writer's number out at
// offset 7, so the three must change together.
std::string Description(int writer, int i) {
  return "writer " + std::to_string(writer) + " event " + std::to_string(i);
}

// Checks that the descriptions hold each writer's events 0 to count - 1 once
// and in order (other descriptions are skipped).
void ExpectEveryEventInOrder(const std::vector<std::string>& descriptions, int writers, int count) {
  // Holds the event number expected next from each writer; a writer not seen yet starts at 0.
  std::map<int, int> next;
  for (const std::string& d : descriptions) {
    int writer = 0, i = 0;
    if (std::sscanf(d.c_str(), "writer %d event %d", &writer, &i) != 2) continue;
    EXPECT_EQ(i, next[writer]) << "writer " << writer;
    // Continues from the number seen, so one gap gives one failure: 0, 1, 3, 4 fails at 3 only.
    next[writer] = i + 1;
  }
  // Finds events missing at the end, which the loop above cannot notice: a writer whose last event
  // is 198 leaves 199 here, not 200.
  for (int k = 0; k < writers; ++k) EXPECT_EQ(next[k], count) << "writer " << k;
}

class LogConcurrency : public ::testing::Test {
 protected:
  LogSandbox logs_;
};

TEST_F(LogConcurrency, EightWritersOfTwoHundredEventsEach) {
  // 1600 records go to each log under a maximum of 4 MiB, about 2600 bytes for each, so no log
  // should be moved and one file must hold them all.
  constexpr int kWriters = 8, kEvents = 200;
  const std::string text = logs_.textLog(), xml = logs_.xmlLog();
  ASSERT_TRUE(RunTogether(kWriters, [&](int k) {
    const std::string source = "w" + std::to_string(k);
    for (int i = 0; i < kEvents; ++i) {
      const std::string d = Description(k, i);
      CHILD_CHECK(AppendToUNITXTLog(text.c_str(), 4, 1, i, source.c_str(), d.c_str(), nullptr, 0,
                                    0x400000) == 0);
      CHILD_CHECK(AppendToXMLLog(xml.c_str(), 4, 1, i, nullptr, source.c_str(), d.c_str(), nullptr,
                                 0, 0x400000) == 0);
    }
    return 0;
  }));
  const std::vector<TextRecord> records = ReadTextLog(Slurp(text));
  ASSERT_EQ(records.size(), static_cast<size_t>(kWriters * kEvents));
  std::vector<std::string> descriptions;
  for (const TextRecord& r : records) {
    EXPECT_TRUE(r.whole) << r.id;
    // "writer 3 event 12" has the number from offset 7 to the next space, giving source "w3"; a
    // record mixing two writers' fields would not match.
    EXPECT_EQ(r.source, "w" + r.description.substr(7, r.description.find(' ', 7) - 7));
    descriptions.push_back(r.description);
  }
  ExpectEveryEventInOrder(descriptions, kWriters, kEvents);

  const XmlLog log = ReadXmlLog(Slurp(xml));
  ASSERT_TRUE(log.parsed) << log.error;
  ASSERT_EQ(log.entries.size(), static_cast<size_t>(kWriters * kEvents));
  descriptions.clear();
  for (const XmlEntry& e : log.entries) descriptions.push_back(e.text.at("Description"));
  ExpectEveryEventInOrder(descriptions, kWriters, kEvents);
}

TEST_F(LogConcurrency, WritersThatFindTheLogFullTogetherMakeOneBackup) {
  constexpr int kWriters = 4, kEvents = 50;
  const std::string text = logs_.textLog(), xml = logs_.xmlLog();
  const std::string textBackup = logs_.logDir() + "/zksys32.lo_";
  const std::string xmlBackup = logs_.logDir() + "/zksys32.xm_";
  // Logs a little below their maximum, with one event each.
  ASSERT_EQ(AppendToUNITXTLog(text.c_str(), 4, 1, 0, "old", "old event", nullptr, 0, 0x100000), 0);
  ASSERT_EQ(AppendToXMLLog(xml.c_str(), 4, 1, 0, nullptr, "old", "old event", nullptr, 0, 0x100000),
            0);
  std::string t = Slurp(text);
  // Fills the log to 3000 bytes below the 1 MiB maximum, so the 200 appends cross it during the
  // run. The count is halved because a space takes two bytes in UTF-16.
  t += Utf16(std::string((0x100000 - 3000 - t.size()) / 2, ' '));
  Spit(text, t);
  std::string x = Slurp(xml);
  // The closing tag </EventLog> is 11 characters; the padding goes in before it, so the log stays
  // well-formed XML.
  x.insert(x.size() - 11, std::string(0x100000 - 3000 - x.size(), ' '));
  Spit(xml, x);

  ASSERT_TRUE(RunTogether(kWriters, [&](int k) {
    const std::string source = "w" + std::to_string(k);
    for (int i = 0; i < kEvents; ++i) {
      const std::string d = Description(k, i);
      CHILD_CHECK(AppendToUNITXTLog(text.c_str(), 4, 1, i, source.c_str(), d.c_str(), nullptr, 0,
                                    0x100000) == 0);
      CHILD_CHECK(AppendToXMLLog(xml.c_str(), 4, 1, i, nullptr, source.c_str(), d.c_str(), nullptr,
                                 0, 0x100000) == 0);
    }
    return 0;
  }));

  std::vector<std::string> descriptions;
  int notices = 0;
  // The backup is read first because it holds the older events; joined this way, each writer's
  // numbers must still run upwards across the move.
  for (const std::string& file : {textBackup, text}) {
    for (const TextRecord& r : ReadTextLog(Slurp(file))) {
      EXPECT_TRUE(r.whole || r.description == "old event") << r.id;  // padded after it
      descriptions.push_back(r.description);
      notices += r.description == "Log backup created";
    }
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(descriptions.front(), "old event");
  // The notice must come before any event in the new log, even with other writers waiting to
  // append.
  EXPECT_EQ(ReadTextLog(Slurp(text)).front().description, "Log backup created");
  ExpectEveryEventInOrder(descriptions, kWriters, kEvents);

  descriptions.clear();
  notices = 0;
  for (const std::string& file : {xmlBackup, xml}) {
    const XmlLog log = ReadXmlLog(Slurp(file));
    ASSERT_TRUE(log.parsed) << file << ": " << log.error;
    for (const XmlEntry& e : log.entries) {
      descriptions.push_back(e.text.at("Description"));
      notices += e.text.at("Description") == "Log backup created";
    }
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(descriptions.front(), "old event");
  EXPECT_EQ(ReadXmlLog(Slurp(xml)).entries.front().text.at("Description"), "Log backup created");
  ExpectEveryEventInOrder(descriptions, kWriters, kEvents);
}

TEST_F(LogConcurrency, OnlyOneOfSeveralSizeTestsMovesTheLog) {
  constexpr int kCallers = 8;
  const std::string log = logs_.path("zksys32.log");
  // Exactly the maximum size, which already counts as full.
  const std::string full(0x100000, 'f');
  // Repeated because a race between the callers may not show in a single round.
  for (int round = 0; round < 20; ++round) {
    Spit(log, full);
    // Without this, the previous round's backup could satisfy the last check.
    std::remove(logs_.path("zksys32.lo_").c_str());
    // The children's variables are copies the parent cannot see, so each reports its flag as one
    // byte through this pipe.
    int flags[2];
    ASSERT_EQ(pipe(flags), 0);
    ASSERT_TRUE(RunTogether(kCallers, [&](int) {
      uint16_t backedUp = 0;
      CheckBackupLogFile(log.c_str(), 0x100000, 0, &backedUp);
      // Then each writes to the log, which starts a new one after the move.
      std::FILE* fp = std::fopen(log.c_str(), "ab");
      // The new log is tiny, so a caller testing later must find nothing to move.
      if (fp != nullptr) std::fclose((std::fputc('n', fp), fp));
      const char c = static_cast<char>('0' + backedUp);
      return write(flags[1], &c, 1) == 1 ? 0 : 1;
    }));
    close(flags[1]);
    std::string got(kCallers + 1, '\0');
    // All children have ended and their bytes are waiting in the pipe, so one read takes them all.
    got.resize(static_cast<size_t>(read(flags[0], got.data(), got.size())));
    close(flags[0]);
    EXPECT_EQ(Count(got, "1"), 1u) << got;
    // A second move would have replaced the backup with the short new log.
    EXPECT_EQ(Slurp(logs_.path("zksys32.lo_")), full);
  }
}

}  // namespace
}  // namespace zkvqat_test
