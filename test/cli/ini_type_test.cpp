// ini_type_test.cpp - "zkvqat ini --type": typed values set from the
// command line's text and shown as text, the text they leave in the file,
// and what the tool refuses.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::ReadFile;
using zkvqat_test::Result;
using zkvqat_test::RunTool;
using zkvqat_test::Sandbox;
using zkvqat_test::WriteFile;

// Checks how typed values pass between command-line text, the INI file and printed text. SetUp
// fixes one path that each test uses throughout, and Ini() runs the tool on it. Writing is strict
// and reading is lenient: set refuses text that does not fully match the type, while get converts
// what is already stored and may clamp it or read it as zero. Refused text gives status 2, stored
// text that cannot be shown gives 1.
class IniTypeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = sandbox_.path("etcdir");
    // The directory is made but the file is not, so in a test that does not write it first, the
    // first set creates it.
    mkdir(dir.c_str(), 0775);
    file_ = dir + "/store.ini";
  }
  // Options go ahead of the action in args, as in {"--type", "u32", "get", ...}, because "ini" is
  // the only word added here.
  Result Ini(const std::vector<std::string>& args) {
    std::vector<std::string> v{"ini"};
    v.insert(v.end(), args.begin(), args.end());
    return RunTool(sandbox_.root(), v);
  }
  Sandbox sandbox_;
  std::string file_;
};

TEST_F(IniTypeCommand, EveryTypeIsSetAndShownAsText) {
  // given is the command-line text, stored the text in the file and shown what get prints. A
  // ustring is stored as little-endian 16-bit units with a zero unit at the end: "AB" becomes 41
  // 00 42 00 00 00, and the four-byte UTF-8 character becomes the surrogate pair D83D DE00. Bytes
  // are normalized to two upper-case hex digits, and d64 to eight decimals.
  struct Case {
    const char* type;
    std::string given;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"astring", "hi there", "hi there", "hi there"},
      {"ustring", "AB", "0x41,0x00,0x42,0x00,0x00,0x00", "AB"},
      {"ustring", "\xC3\xA9", "0xE9,0x00,0x00,0x00", "\xC3\xA9"},
      {"ustring", "\xF0\x9F\x98\x80", "0x3D,0xD8,0x00,0xDE,0x00,0x00", "\xF0\x9F\x98\x80"},
      {"ustring", "", "0x00,0x00", ""},
      {"binary", "0x01,0xab", "0x01,0xAB", "0x01,0xAB"},
      {"binary", " 1 , Ff,0X0", "0x01,0xFF,0x00", "0x01,0xFF,0x00"},
      {"booln", "true", "TRUE", "TRUE"},
      {"booln", "FaLsE", "FALSE", "FALSE"},
      {"u32", "4294967295", "4294967295", "4294967295"},
      {"s32", "-2147483648", "-2147483648", "-2147483648"},
      {"u64", "18446744073709551615", "18446744073709551615", "18446744073709551615"},
      {"s64", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
      {"d64", "2.5e3", "2500.00000000", "2500.00000000"},
      {"d64", "0.1", "0.10000000", "0.10000000"},
      {"d64", "-1.5", "-1.50000000", "-1.50000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.given);
    Result r = Ini({"--type", c.type, "set", file_, "s", "k", c.given});
    // Each row overwrites the same key, so a failed set would leave the get reading the previous
    // row's value.
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(file_), "[s]\nk=" + c.stored + "\n");
    // The set used the two-word form of the option and this uses "--type=", so each type goes
    // through both spellings.
    r = Ini({"--type=" + std::string(c.type), "get", file_, "s", "k"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, c.shown + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(IniTypeCommand, TextThatDoesNotReadAsTheTypeIsRefused) {
  WriteFile(file_, "[s]\nk=old\n");
  // A list of 1639 zero bytes, one more than fits. Stored as "0x00" with commas, n bytes take 5n -
  // 1 characters: 1638 need 8189, within the 8192 limit for a value, while 1639 need 8194.
  const std::string block1639 = [] {
    std::string s = "0";
    for (int i = 1; i < 1639; ++i) s += ",0";
    return s;
  }();
  // The integer rows step one past each limit, and also try trailing letters, a leading blank and
  // empty text, since set accepts a number only if the whole argument is one.
  struct Case {
    const char* type;
    std::string given;
    const char* why;  // part of the message
  } cases[] = {
      {"u32", "-1", "from 0 to 4294967295"},
      {"u32", "4294967296", "from 0 to 4294967295"},
      {"u32", "12abc", "from 0 to 4294967295"},
      {"u32", " 12", "from 0 to 4294967295"},
      {"u32", "", "from 0 to 4294967295"},
      {"s32", "2147483648", "from -2147483648 to 2147483647"},
      {"u64", "18446744073709551616", "from 0 to 18446744073709551615"},
      {"s64", "-9223372036854775809", "to 9223372036854775807"},
      {"d64", "abc", "not a finite decimal number"},
      {"d64", "inf", "not a finite decimal number"},
      {"d64", "1e999", "not a finite decimal number"},
      {"d64", "1,5", "not a finite decimal number"},
      {"booln", "yes", "neither TRUE nor FALSE"},
      {"booln", "1", "neither TRUE nor FALSE"},
      {"booln", "true false", "neither TRUE nor FALSE"},
      {"binary", "0x100", "not a list of bytes"},
      {"binary", "1,,2", "not a list of bytes"},
      {"binary", "", "not a list of bytes"},
      {"binary", "0x", "not a list of bytes"},
      {"binary", "zz", "not a list of bytes"},
      {"binary", block1639, "value too long: 1639 bytes as binary, at most 1638"},
      {"ustring", "\xFF", "not valid UTF-8"},
      {"ustring", std::string(819, 'x'), "value too long: 1640 bytes as ustring, at most 1638"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.given.substr(0, 20));
    const Result r = Ini({"--type", c.type, "set", file_, "s", "k", c.given});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    if (r.err.find("too long") == std::string::npos) {
      EXPECT_NE(r.err.find(std::string("as ") + c.type), std::string::npos) << r.err;
    }
  }
  // Refusal comes before any write, so the old value outlives every row.
  EXPECT_EQ(ReadFile(file_), "[s]\nk=old\n");
  // The longest block and string do fit.
  EXPECT_EQ(Ini({"--type", "binary", "set", file_, "s", "k", block1639.substr(2)}).exit, 0);
  // 818 ASCII characters make 818 * 2 + 2 = 1638 bytes with the terminator; 819 made the 1640
  // refused above.
  EXPECT_EQ(Ini({"--type", "ustring", "set", file_, "s", "k", std::string(818, 'x')}).exit, 0);
}

TEST_F(IniTypeCommand, StoredTextIsShownAsTheProgramsReadIt) {
  // Written directly, because set would refuse several of these texts for the types they are read
  // as below.
  WriteFile(file_,
            "[s]\nyes=Yes\nword=  true story\nnum=abc\nbig=4294967296\nbad=zzzz\nodd=0x41,0x00,"
            "0x42\n");
  // Reading looks at the start of the text: "  true story" is TRUE and "abc" is 0. 4294967296 is
  // clamped to the top of the range, which differs for u32 and s32. The three bytes of "odd" are a
  // fine binary block but cannot be a ustring, which needs whole 16-bit units and a zero unit at
  // the end.
  struct Case {
    const char* type;
    const char* key;
    int exit;
    std::string out;
    const char* err;  // part of the message, or "" for none
  } cases[] = {
      {"booln", "word", 0, "TRUE\n", ""},
      {"booln", "yes", 1, "", "as booln: not a truth value"},
      {"u32", "num", 0, "0\n", ""},
      {"u32", "big", 0, "4294967295\n", ""},
      {"s32", "big", 0, "2147483647\n", ""},
      {"d64", "num", 0, "0.00000000\n", ""},
      {"binary", "bad", 1, "", "as binary: a list of no bytes"},
      {"binary", "odd", 0, "0x41,0x00,0x42\n", ""},
      {"ustring", "odd", 1, "", "as ustring: not a zero-terminated UCS-2 string"},
      {"u64", "missing", 1, "", "key \"missing\" not found in section \"s\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.key);
    const Result r = Ini({"--type", c.type, "get", file_, "s", c.key});
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.out, c.out);
    // An empty err is found in any string, so rows without a message are judged by status and
    // output.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST_F(IniTypeCommand, TheTypeOptionItself) {
  WriteFile(file_, "[s]\nk=1\n");
  // Type names are matched by case, so "U32" is unknown, although truth values are not. A known
  // type is still refused with an action that handles no value.
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--type"},
       "--type needs a type (astring, ustring, binary, booln, u32, s32, u64, s64, d64)"},
      {{"--type", "int", "get", file_, "s", "k"}, "unknown type \"int\" (astring, ustring,"},
      {{"--type=U32", "get", file_, "s", "k"}, "unknown type \"U32\""},
      {{"--type", "u32", "keys", file_, "s"}, "--type applies to get and set only"},
      {{"--type", "astring", "delete", file_, "s", "k"}, "--type applies to get and set only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Result r = Ini(c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(file_), "[s]\nk=1\n");
  // The other option may come on either side.
  Result r = Ini({"--type", "u32", "--no-wait", "get", file_, "s", "k"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  // Help asked for is a success and goes to standard output, unlike the refusals above.
  r = Ini({"--help"});
  EXPECT_EQ(r.exit, 0);
  for (const char* word : {"--type TYPE", "astring", "ustring", "binary", "booln", "u64", "d64"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
