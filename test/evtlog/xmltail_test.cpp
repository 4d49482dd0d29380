// xmltail_test.cpp - what follows the XML log's closing tag, and the
// backup of a log that a killed append left cut.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/xml_reader.hpp"

namespace zkvqat_test {
namespace {

const std::string kEnd = "</EventLog>";

std::vector<std::string> Descriptions(const XmlLog& log) {
  std::vector<std::string> out;
  for (const XmlEntry& e : log.entries) out.push_back(e.text.at("Description"));
  return out;
}

class XmlTail : public ::testing::Test {
 protected:
  int32_t Append(const std::string& path, const char* description, uint32_t maxSize = 0x100000) {
    return AppendToXMLLog(path.c_str(), 4, 1, 1, nullptr, "s", description, nullptr, 0, maxSize);
  }
  LogSandbox logs_;
  const std::string file_ = logs_.path("hv/events.xml");
};

// Bytes after the closing tag are not part of the log: the append's
// closing tag ends the file, however long they were.
TEST_F(XmlTail, WhatFollowsTheClosingTagIsReplaced) {
  const struct {
    const char* what;
    std::string trailer;
  } kCases[] = {
      {"a line feed", "\n"},
      {"line feeds longer than the element", std::string(4000, '\n')},
      {"a comment longer than the element", "<!-- " + std::string(4000, 'c') + " -->"},
  };
  ASSERT_EQ(Append(file_, "first"), 0);
  const std::string log = Slurp(file_);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Spit(file_, log + c.trailer);
    ASSERT_EQ(Append(file_, "second"), 0);
    const std::string now = Slurp(file_);
    EXPECT_EQ(now.substr(0, log.size() - kEnd.size()), log.substr(0, log.size() - kEnd.size()));
    EXPECT_EQ(now.substr(now.size() - kEnd.size()), kEnd);
    const XmlLog read = ReadXmlLog(now);
    ASSERT_TRUE(read.parsed) << read.error;
    EXPECT_EQ(Descriptions(read), (std::vector<std::string>{"first", "second"}));
  }
}

// A log that a killed append left without its closing tag and that the
// next append finds full goes to its backup closed again: a document of the
// entries that were whole in it.
TEST_F(XmlTail, ACutLogMovedToItsBackupIsADocumentThere) {
  const std::string backup = logs_.path("hv/events.xm_");
  ASSERT_EQ(Append(file_, "first"), 0);
  const std::string before = Slurp(file_);
  ASSERT_EQ(Append(file_, "second"), 0);
  const std::string after = Slurp(file_);
  const size_t at = before.size() - kEnd.size();
  const std::string written = after.substr(at);
  for (size_t n = 0; n < written.size(); ++n) {
    std::string cut = before.substr(0, at) + written.substr(0, n);
    if (at + n < before.size()) cut += before.substr(at + n);
    SCOPED_TRACE("cut after " + std::to_string(n) + " bytes: ..." +
                 cut.substr(cut.size() > 40 ? cut.size() - 40 : 0));
    std::remove(backup.c_str());
    Spit(file_, cut);
    ASSERT_EQ(Append(file_, "third", static_cast<uint32_t>(cut.size())), 0);
    const XmlLog older = ReadXmlLog(Slurp(backup));
    ASSERT_TRUE(older.parsed) << older.error;
    const bool whole = n >= written.size() - kEnd.size();
    EXPECT_EQ(Descriptions(older), whole ? (std::vector<std::string>{"first", "second"})
                                         : (std::vector<std::string>{"first"}));
    const XmlLog log = ReadXmlLog(Slurp(file_));
    ASSERT_TRUE(log.parsed) << log.error;
    EXPECT_EQ(Descriptions(log), (std::vector<std::string>{"Log backup created", "third"}));
  }
  // A new log cut while its start was written: the backup is an empty one.
  std::remove(file_.c_str());
  ASSERT_EQ(Append(file_, "first"), 0);
  const std::string fresh = Slurp(file_);
  for (size_t n = 1; n < 75; ++n) {
    SCOPED_TRACE("a start of " + std::to_string(n) + " bytes");
    Spit(file_, fresh.substr(0, n));
    ASSERT_EQ(Append(file_, "second", static_cast<uint32_t>(n)), 0);
    const XmlLog older = ReadXmlLog(Slurp(backup));
    ASSERT_TRUE(older.parsed) << older.error;
    EXPECT_TRUE(older.entries.empty());
  }
}

}  // namespace
}  // namespace zkvqat_test
