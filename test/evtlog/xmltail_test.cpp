// xmltail_test.cpp - what follows the XML log's closing tag.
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

}  // namespace
}  // namespace zkvqat_test
