// log_test.cpp - the tool's "log" command run as an administrator runs it:
// events written to the three logs of a private installation, the logs
// shown as a table and as JSON, cleared, their paths, and bad usage.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>

#include "cli/json_check.hpp"
#include "cli/log_fixture.hpp"

namespace {

using zkvqat_test::Result;

// A subclass of its own gives these tests their own suite name; the registry, host name and
// private /dev come from the base fixture's SetUp.
class LogCommand : public zkvqat_test::LogToolTest {};

TEST_F(LogCommand, AppendShowAndClear) {
  // The socket has to exist before the first append, or the system log message would have no
  // receiver in the test.
  zkvqat_test::LogSocket syslog;
  ASSERT_TRUE(syslog.ok());
  zkvqat_test::WriteFile(box_.path("data.bin"), "AB");
  // Without --logs the event goes to all three logs. Type and category are given here as
  // lower-case names, and the two bytes of data.bin come back further down in the XML log.
  Result r = Run({"log", "append", "--data", box_.path("data.bin"), "error", "cordane", "1001",
                  "QORA", "Fan stopped"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(syslog.Receive().find("QORA: Cordane EventID: 1001  Fan stopped"), std::string::npos);
  // The same arguments as numbers: type 4 is shown below as Information and category 6 as Tarvish.
  // Since --logs leaves out the system log, the socket must stay empty.
  r = Run({"log", "append", "--logs", "text,xml", "4", "6", "7", "agent", "two\nlines"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(syslog.Empty());

  // With no log named, show reads the text log: one line of headings and two events. The XML log
  // would give a third event, the entry of its start.
  r = Run({"log", "show"});
  ASSERT_EQ(r.exit, 0) << r.err;
  // Splits at each newline and drops a last piece that has none, so a missing final newline would
  // show up as a missing line in the count below.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> v;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
      v.push_back(r.out.substr(at, end - at));
    return v;
  }();
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // The column is as wide as its longest content plus two spaces: a date such as "Thu Jan  1
  // 00:00:01 1970" has 24 characters, which makes 26.
  EXPECT_EQ(lines[0].substr(0, 26), "DATE AND TIME             ");
  EXPECT_NE(lines[0].find("TYPE         CATEGORY  ID    SOURCE  COMPUTER  DESCRIPTION"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("  Error        Cordane   1001  QORA    node1     Fan stopped"),
            std::string::npos)
      << lines[1];
  // The newline in the description is printed as a backslash and an n, so that an event keeps to
  // one row of the table.
  EXPECT_NE(lines[2].find("  Information  Tarvish   7     agent   node1     two\\nlines"),
            std::string::npos)
      << lines[2];

  // The XML log began with the "Log was cleared" of its start.
  r = Run({"log", "show", "--json", "xml"});
  ASSERT_EQ(r.exit, 0) << r.err;
  // The start entry carries the source of the append that created the log, here QORA, and has ID
  // 0. The closing brace and newline in the pattern tie the match to the end of a line.
  EXPECT_NE(r.out.find("\"type\":\"Information\",\"category\":\"Ambrel\",\"id\":0,\"source\":"
                       "\"QORA\",\"computer\":\"node1\",\"user\":\"Local System\","
                       "\"description\":\"Log was cleared\",\"data\":\"\"}\n"),
            std::string::npos)
      << r.out;
  // The bytes "AB" are listed as comma-separated hex values, 0x41 and 0x42.
  EXPECT_NE(r.out.find("\"type\":\"Error\",\"category\":\"Cordane\",\"id\":1001,\"source\":"
                       "\"QORA\",\"computer\":\"node1\",\"user\":\"\",\"description\":\"Fan "
                       "stopped\",\"data\":\"0x41,0x42\"}\n"),
            std::string::npos)
      << r.out;
  // Two events are in the text log, and --tail 1 must keep the later one.
  r = Run({"log", "show", "--json", "--tail", "1", "text"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out.find("{\"date\":\""), 0u) << r.out;
  EXPECT_NE(r.out.find("\"description\":\"two\\nlines\",\"data\":\"\"}\n"), std::string::npos)
      << r.out;
  // If the first newline is also the last character, the output is exactly one line. The same test
  // is used for the headings and after clearing.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  // A log can also be named by its path. A tail of 0 is a valid count that shows no events, not a
  // request for all of them.
  r = Run({"log", "show", "--tail", "0", Log("zksys32.xml")});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // the headings alone

  // Clearing without --logs empties both files, and each then holds a single entry with ID 0 under
  // the category and source given here.
  r = Run({"log", "clear", "--category", "Fennick", "--source", "admin"});
  ASSERT_EQ(r.exit, 0) << r.err;
  for (const char* log : {"text", "xml"}) {
    r = Run({"log", "show", "--json", log});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_NE(r.out.find("\"category\":\"Fennick\",\"id\":0,\"source\":\"admin\""),
              std::string::npos)
        << r.out;
  }
}

// Every line of --json is a JSON document an independent parser reads back:
// texts with quotes, backslashes and control characters, bytes that are not
// UTF-8 in a log file given by name, and an ID that is not a number.  The
// text log's negative form of a large ID comes back as the ID.
TEST_F(LogCommand, ShowAsJsonParsesLineByLine) {
  // Each line goes through the parser by itself, so a document spread over two lines fails. A line
  // that does not parse becomes "invalid: ...", which none of the expected parts match.
  const auto lines = [this](const Result& r) {
    std::vector<std::string> canonical;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
      canonical.push_back(zkvqat_test::CanonicalJson(box_.root(), r.out.substr(at, end - at)));
    return canonical;
  };
  // 4294967295 is the largest 32-bit number and reads as -1 when taken as signed. The source holds
  // a quote, the description a backslash, a control character and a tab, all of which JSON must
  // escape.
  Result r = Run({"log", "append", "--logs", "text", "information", "ambrel", "4294967295",
                  "q\"uote", "back\\slash\x01\ttab"});
  ASSERT_EQ(r.exit, 0) << r.err;
  r = Run({"log", "show", "--json", "text"});
  ASSERT_EQ(r.exit, 0) << r.err;
  std::vector<std::string> got = lines(r);
  ASSERT_EQ(got.size(), 1u) << r.out;
  // The parts are raw strings, so their backslashes are those of the JSON text. The space after
  // each colon comes from the canonical form, not from the tool.
  for (const char* part : {R"("id": 4294967295)", R"("source": "q\"uote")",
                           R"("description": "back\\slash\u0001\ttab")", R"("data": "")"})
    EXPECT_NE(got[0].find(part), std::string::npos) << got[0];

  // A log written by hand can hold what append refuses or would not produce: type 3, an ID of
  // letters, a byte that is not UTF-8 and a carriage return as a character reference.
  zkvqat_test::WriteFile(
      box_.path("old.xml"),
      std::string(xmlLogFileHdr) +
          "<EventLog><LogEntry><TimeStamp>1</TimeStamp><DateTime>Thu Jan  1 00:00:01 "
          "1970</DateTime><ComputerName>n&amp;1</ComputerName><Type>3</Type><ID>abc</ID>"
          "<UserInfo></UserInfo><Source>s</Source><Category>Ambrel</Category><Description>bad "
          "\xff byte&#13;</Description><Data>0x01</Data></LogEntry></EventLog>");
  r = Run({"log", "show", "--json", box_.path("old.xml")});
  ASSERT_EQ(r.exit, 0) << r.err;
  got = lines(r);
  ASSERT_EQ(got.size(), 1u) << r.out;
  // The entity becomes a plain ampersand, the bad byte U+FFFD, and the ID null because it is no
  // number. Type 3 has no label and stays the string "3". Keys are in alphabetical order because
  // the canonical form sorts them.
  EXPECT_EQ(got[0], R"({"category": "Ambrel", "computer": "n&1", "data": "0x01", )"
                    R"("date": "Thu Jan  1 00:00:01 1970", "description": "bad \ufffd byte\r", )"
                    R"("id": null, "source": "s", "type": "3", "user": ""})");
}

TEST_F(LogCommand, Paths) {
  Result r = Run({"log", "path"});
  ASSERT_EQ(r.exit, 0) << r.err;
  // With no log named, each path has a label, and "xml" gets an extra space so that the paths line
  // up. Naming one log, as below, prints the bare path.
  EXPECT_EQ(r.out, "text " + Log("zksys32.log") + "\nxml  " + Log("zksys32.xml") + "\n");
  r = Run({"log", "path", "--backup", "text"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, Log("zksys32.lo_") + "\n");
  EXPECT_TRUE(zkvqat_test::Exists(Log("zksys32.xml")));  // the query started it
}

TEST_F(LogCommand, BadUsageAndFailures) {
  // Status 2 marks arguments refused as such, and 1 a request that was understood but failed.
  // 4294967296 is one past the largest 32-bit ID, and "-1" is taken for an option before it is
  // looked at as a number. The last case needs the text log to be absent still, so no case before
  // it may write an event.
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* message;
  } kCases[] = {
      {{"log"}, 2, "which?"},
      {{"log", "rotate"}, 2, "unknown subcommand"},
      {{"log", "append", "fatal", "1", "1", "s", "d"}, 2, "unknown event type \"fatal\""},
      {{"log", "append", "error", "7", "1", "s", "d"}, 2, "unknown category \"7\""},
      {{"log", "append", "error", "1", "-1", "s", "d"}, 2, "unknown option \"-1\""},
      {{"log", "append", "error", "1", "4294967296", "s", "d"}, 2, "is not a number"},
      {{"log", "append", "error", "1", "1", "", "d"}, 2, "must not be empty"},
      {{"log", "append", "error", "1", "1", "s"}, 2, "append needs TYPE CATEGORY ID"},
      {{"log", "append", "--logs", "disk", "error", "1", "1", "s", "d"}, 2, "--logs takes"},
      {{"log", "append", "3", "1", "1", "s", "d"}, 2, "no label for event type 3"},
      {{"log", "append", "--data", "/nonexistent", "error", "1", "1", "s", "d"},
       1,
       "cannot read /nonexistent"},
      {{"log", "clear", "--logs", "system"}, 2, "the system log cannot be cleared"},
      {{"log", "path", "both"}, 2, "path takes"},
      {{"log", "show", "--tail", "x"}, 2, "--tail needs a number"},
      {{"log", "show", "text"}, 1, "cannot read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const Result r = Run(c.args);
    EXPECT_EQ(r.exit, c.exit) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The message has to begin with the command's name, so nothing may be printed to standard
    // error ahead of it.
    EXPECT_EQ(r.err.find("zkvqat log: "), 0u) << r.err;
  }
  // A file that is not a log; a registry without the log directory.
  zkvqat_test::WriteFile(box_.path("other"), "hello");
  Result r = Run({"log", "show", box_.path("other")});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("is not an event log"), std::string::npos) << r.err;
  // This replaces the fixture's registry for the rest of the test, so checks that need the log
  // directory belong above it. Help still works without one.
  zkvqat_test::Sandbox::WriteRegistry("plovik.vardatapath=" + box_.root() + "\n");
  r = Run({"log", "append", "--logs", "text", "error", "1", "1", "s", "d"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("Halvorsk.logpath"), std::string::npos) << r.err;
  r = Run({"log", "--help"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_NE(r.out.find("usage: zkvqat log append"), std::string::npos);
}

}  // namespace
