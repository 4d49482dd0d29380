// value_test.cpp - the tool's "value" command: texts read as typed values
// and written back, the errors for text that does not read, and bad usage.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Result;
using zkvqat_test::RunTool;
using zkvqat_test::Sandbox;

// Each test hands an argument list to Value, which runs the tool as a separate process in the
// fixture's sandbox, and compares the exit status and captured output with the expected text. The
// status tells the outcomes apart: 0 for a value or the help text on standard output, 1 for text
// that does not read, 2 for bad usage. The failures leave standard output empty and put the reason
// on standard error. Table rows run one after another, each in a new process.
class ValueCommand : public ::testing::Test {
 protected:
  // Puts the subcommand name before the arguments; an empty list still runs "value" alone, which
  // BadUsage needs. No shell takes part, so an empty text or one with spaces reaches the tool as a
  // single argument.
  Result Value(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"value"};
    all.insert(all.end(), args.begin(), args.end());
    // The time rows expect calendar text, which depends on the zone: 0 is Thu Jan  1 00:00:00 1970
    // only in UTC. The variable is set in the child, so the test process keeps its own zone.
    return RunTool(sandbox_.root(), all, {"TZ=UTC"});
  }
  Sandbox sandbox_;
};

TEST_F(ValueCommand, ReadsAndWritesEveryType) {
  struct Case {
    const char* typeArg;
    const char* text;
    const char* out;
  };
  // The output is the value in the type's own form, not an echo. As u32, -1 wraps to 2^32 - 1 =
  // 4294967295; as u64, 18446744073709551617 is 2^64 + 1 and leaves 1. The hex and octal s8 rows
  // give the 32-bit pattern of -1. In 1.2.3 the last number fills the low two bytes, hence
  // 1.2.0.3.
  const Case cases[] = {
      {"u8:hex", "0x1f", "0x1f"},
      {"u8", "255", "255"},
      {"u8:octal", "377", "377"},
      {"bool", "TRUE", "true"},
      {"boolean", "False", "false"},
      {"s8", "-128", "-128"},
      {"s8:hex", "0xffffffff", "0xffffffff"},
      {"s8:octal", "37777777777", "37777777777"},
      {"s16:decimal", "-32768", "-32768"},
      {"s32", "-2147483648", "-2147483648"},
      {"s32:hex", "80000000", "0x80000000"},
      {"u16:hex", "FFFF", "0xffff"},
      {"u32", "-1", "4294967295"},
      {"u32:hex", "0", "0"},
      {"s64", "-9223372036854775808", "-9223372036854775808"},
      {"s64:hex", "ff", "255"},  // 64-bit values are written in decimal
      {"u64", "18446744073709551617", "1"},
      {"d64", "2.5", "2.500"},
      {"d64", "1e30", "1000000000000000019884624838656.000"},  // longer than 32
      {"double", "abc", "0.000"},
      {"double:hex", "0x10", "16.000"},
      {"langid", "ja", "ja"},
      {"langid", "zh_TW", "zh_TW"},
      {"time", "0", "Thu Jan  1 00:00:00 1970"},
      {"time:hex", "499602D2", "Fri Feb 13 23:31:30 2009"},
      {"binary", "01ab", "01AB"},
      {"binary:hex", "0x01,0xAB", "0x01,0xAB"},
      {"astring", "hello world", "hello world"},
      {"string", "", ""},
      {"ustring", "h\xc3\xa9llo \xf0\x9f\x98\x80", "h\xc3\xa9llo \xf0\x9f\x98\x80"},
      {"ipaddr", "1.2.3", "1.2.0.3"},
      {"ipaddr", "0XFF.0XFF.0XFF.0XFF", "255.255.255.255"},
      {"bytes6", "001122aabbcc", "001122AABBCC"},
      {"bytes6", "0011", "001100000000"},  // the bytes not given are zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typeArg) + " " + c.text);
    const Result r = Value({c.typeArg, c.text});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.out) + "\n");
    // Wrapped values such as u32 -1, and "abc" read as the double 0.000, must pass without a
    // warning.
    EXPECT_EQ(r.err, "");
  }
  // A text that starts like an option, after "--".
  const Result r = Value({"--", "s8", "-5"});
  // Rows such as s8 -128 need no "--", because there the type comes first and the number is no
  // longer in option position.
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "-5\n");
}

TEST_F(ValueCommand, TextThatDoesNotReadFailsWithTheReason) {
  struct Case {
    const char* typeArg;
    const char* text;
    const char* err;
  };
  // Range errors follow from how the text is first read: as u8, -1 becomes the 32-bit 4294967295
  // and so is above 255, not below 0. 0x80 as s8 is 128, over 127, although 0xffffffff is accepted
  // above. Messages use the type's main name, so bool is reported as boolean.
  const Case cases[] = {
      {"u8", "256", "value 256 is above the largest u8 (255)"},
      {"u8", "-1", "value -1 is above the largest u8 (255): it reads as 4294967295"},
      {"u16", "65536", "value 65536 is above the largest u16 (65535)"},
      {"s8", "128", "value 128 is above the largest s8 (127)"},
      {"s8", "-129", "value -129 is below the smallest s8 (-128)"},
      {"s16", "-32769", "value -32769 is below the smallest s16 (-32768)"},
      {"s8:hex", "0x80", "value 0x80 is above the largest s8 (127)"},
      {"u32", "12a", "cannot read \"12a\" as u32: not a decimal number"},
      {"u32:octal", "9", "cannot read \"9\" as u32: not an octal number"},
      {"s32:hex", "0X1F", "cannot read \"0X1F\" as s32: not a hexadecimal number"},
      {"s64:hex", "-5", "cannot read \"-5\" as s64: not a hexadecimal number"},
      {"u8:binary", "101", "u8 values are not read in binary"},
      {"bool", "yes", "cannot read \"yes\" as boolean: neither true nor false"},
      {"langid", "xx", "cannot read \"xx\" as langid: not a known locale name"},
      {"ipaddr", "abc", "cannot read \"abc\" as ipaddr: not a dotted IPv4 address"},
      {"binary", "zz", "cannot read \"zz\" as binary: no hex digits"},
      {"binary:hex", "0x01,0x1FF",
       "cannot read \"0x01,0x1FF\" as binary: not a hex list such as 0x01,0xAB"},
      {"binary:octal", "01", "binary values are not read in octal format"},
      {"binary:binary", "01", "binary values are not read in binary format"},
      {"bytes6", "q", "cannot read \"q\" as bytes6: no hex digits"},
      {"ustring", "a\xff", "cannot read \"a\xff\" as ustring: not valid UTF-8"},
      {"time", "soon", "cannot read \"soon\" as time: not a decimal number of seconds"},
      {"time:binary", "1", "time values are not read in binary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typeArg) + " " + c.text);
    const Result r = Value({c.typeArg, c.text});
    // A known format that the type does not support, such as u8:binary, also ends with 1; only an
    // unknown format name is bad usage.
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    // The whole stream is compared, so a usage line after the reason would fail here.
    EXPECT_EQ(r.err, std::string("zkvqat value: ") + c.err + "\n");
  }
}

TEST_F(ValueCommand, BadUsage) {
  const std::string usage = "usage: zkvqat value TYPE[:FORMAT] TEXT (see zkvqat value --help)\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Names must match exactly, case included. An empty part counts as a name: ":hex" has an empty
  // type and "u8:" an empty format, so a trailing colon is not the same as no format.
  const Case cases[] = {
      {{}, "expected TYPE[:FORMAT] and TEXT"},
      {{"u8"}, "expected TYPE[:FORMAT] and TEXT"},
      {{"u8", "1", "2"}, "expected TYPE[:FORMAT] and TEXT"},
      {{"u9", "1"}, "unknown type \"u9\""},
      {{"U8", "1"}, "unknown type \"U8\""},
      {{":hex", "1"}, "unknown type \"\""},
      {{"u8:hexa", "1"}, "unknown format \"hexa\""},
      {{"u8:", "1"}, "unknown format \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Result r = Value(c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zkvqat value: " + c.err + "\n" + usage);
  }
}

TEST_F(ValueCommand, Help) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"-h", "u8", "1"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = Value(args);
    EXPECT_EQ(r.exit, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the rest of the help text is free to change.
    EXPECT_EQ(r.out.rfind("usage: zkvqat value", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // After the first operand "-h" is the text.
  const Result r = Value({"u8", "-h"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "zkvqat value: cannot read \"-h\" as u8: not a decimal number\n");
}

}  // namespace
