// logread_test.cpp - zkvqat log show on damaged text logs: what is not
// text in a record, or a record cut where a killed writer stopped, spoils
// that record alone.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/log_fixture.hpp"

namespace {

using zkvqat_test::Result;

class LogRead : public zkvqat_test::LogToolTest {
 protected:
  void Append(const std::string& description) {
    const Result r = Run({"log", "append", "--logs", "text", "4", "1", "7", "s", description});
    ASSERT_EQ(r.exit, 0) << r.err;
  }
  // The description of each event log show --json prints.
  std::vector<std::string> Shown() {
    const Result r = Run({"log", "show", "--json"});
    EXPECT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> out;
    const std::string key = "\"description\":\"";
    for (size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1)) {
      const size_t end = r.out.find('"', at + key.size());
      out.push_back(r.out.substr(at + key.size(), end - at - key.size()));
    }
    return out;
  }
  const std::string log_ = Log("zksys32.log");
};

TEST_F(LogRead, HalfASurrogatePairSpoilsOnlyItsRecord) {
  // The library takes UTF-8 forms of surrogates as they are, so a record
  // can hold half of a pair; a writer killed between the two halves of a
  // pair leaves one too.
  Append("first");
  Append("half \xED\xA0\x80 a pair");
  Append("third");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "half \xEF\xBF\xBD a pair", "third"}));
}

TEST_F(LogRead, ZeroBytesBetweenRecordsHideNothingAfterThem) {
  Append("first");
  zkvqat_test::WriteFile(log_, zkvqat_test::ReadFile(log_) + std::string(4096, '\0'));
  Append("second");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "second"}));
}

// A writer killed inside its record leaves the start of it, and the next
// record follows directly: the cut record ends where the next one starts.
TEST_F(LogRead, ARecordCutByAKilledWriterEndsWhereTheNextBegins) {
  Append("first");
  const size_t before = zkvqat_test::ReadFile(log_).size();
  Append("second, which the writer did not finish");
  const std::string whole = zkvqat_test::ReadFile(log_);
  const std::string record = whole.substr(before);
  for (const size_t cut : {size_t{2}, size_t{20}, record.find(std::string("D\0e\0s\0c", 7)),
                           record.size() - 100, record.size() - 2}) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes of the record");
    zkvqat_test::WriteFile(log_, whole.substr(0, before + cut));
    Append("third");
    // Once its "EventID: " is there the cut record is shown as well.
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), cut >= 18 ? 3u : 2u);
    EXPECT_EQ(shown.front(), "first");
    EXPECT_EQ(shown.back(), "third");
  }
}

}  // namespace
