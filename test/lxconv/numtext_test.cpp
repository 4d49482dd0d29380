// Numeric text: the radix checks, the VT readers by radix format (values,
// saturation and wrap-around, status), the plain 64-bit and floating-point
// readers, the 64-bit decimal writers within their 21 bytes, the time text,
// and the UCS-2 forms with their size protocol and failures.
#include <gtest/gtest.h>
#include <zkvqat/lxconv.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kOk = SM_STATUS_SUCCESS;
constexpr uint32_t kInvalid = SM_STATUS_INVALID_PARAMETER;
// Signed, unlike the other status constants here, because the UCS-2 writers' results are held as
// int32_t.
constexpr int32_t kFailed = SM_STATUS_UNSUCCESSFUL;
constexpr uint32_t kDefault = XLT_FORMAT_DEFAULT;
constexpr uint32_t kBin = XLT_FORMAT_BINARY;
constexpr uint32_t kOct = XLT_FORMAT_OCTAL;
constexpr uint32_t kDec = XLT_FORMAT_DECIMAL;
constexpr uint32_t kHex = XLT_FORMAT_HEX;

// Copies the units and adds the zero that the UCS-2 readers stop at. The result has to stay in a
// variable while its data pointer is in use.
std::vector<uint16_t> Units(const std::u16string& s) {
  std::vector<uint16_t> u(s.begin(), s.end());
  u.push_back(0);
  return u;
}

// Keeps only the low byte of each unit, so it suits ASCII results alone. It reads up to the zero
// unit and must not be given the output of a failed call.
std::string Narrow(const uint16_t* u) {
  std::string s;
  for (; *u != 0; ++u) s.push_back(static_cast<char>(*u));
  return s;
}

// tzset makes the C library take up the changed variable. Without it, the expected times would
// depend on the machine's zone.
void UseUTC() {
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST(RadixChecks, WhatPassesAndWhatDoesNot) {
  struct Case {
    const char* text;
    // In the hexadecimal check the flag picks one case and does not allow both: "0x1F" passes with
    // 0 and fails with 1, and "0x1f" passes with 1. A bare "0x" passes without digits.
    uint16_t flag;
    bool intPasses, hexPasses, octalPasses;
  };
  // flag: signs allowed for the integer check, lower case for the hex one.
  const Case cases[] = {
      {"0", 1, true, true, true},        {"0", 0, true, true, true},
      {"123", 0, true, true, true},      {"-", 1, true, false, false},
      {"+", 1, true, false, false},      {"-12", 1, true, false, false},
      {"-12", 0, false, false, false},   {"+-1", 1, false, false, false},
      {"1-", 1, false, false, false},    {" 1", 1, false, false, false},
      {"12a", 1, false, true, false},    {"0x1F", 0, false, true, false},
      {"0x1F", 1, false, false, false},  {"0x1f", 1, false, true, false},
      {"0X1F", 0, false, false, false},  {"1aF", 1, false, false, false},
      {"1aF", 0, false, false, false},   {"0x", 1, false, true, false},
      {"0x0x1", 1, false, false, false}, {"x1", 1, false, false, false},
      {"ABCDEF", 0, false, true, false}, {"abcdefg", 1, false, false, false},
      {"777", 0, true, true, true},      {"778", 0, true, true, false},
      {"", 1, false, false, false},      {"", 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" flag " + std::to_string(c.flag));
    EXPECT_EQ(IsASCIIIntNum(c.text, c.flag), c.intPasses ? kOk : kInvalid);
    EXPECT_EQ(IsASCIIHexNum(c.text, c.flag), c.hexPasses ? kOk : kInvalid);
    // The octal check takes no flag, so octalPasses counts only in the rows with flag 0.
    if (c.flag == 0) {
      EXPECT_EQ(IsASCIIOctalNum(c.text), c.octalPasses ? kOk : kInvalid);
    }
  }
  EXPECT_EQ(IsASCIIIntNum(nullptr, 1), kInvalid);
  EXPECT_EQ(IsASCIIHexNum(nullptr, 1), kInvalid);
  EXPECT_EQ(IsASCIIOctalNum(nullptr), kInvalid);
}

// A sign is applied after the magnitude is read: "-42" is 2^32 - 42 = 4294967254 unsigned. Decimal
// text saturates for each type by itself, while hexadecimal and octal text is read as unsigned and
// then reinterpreted, so "ffffffff" is -1 and not INT32_MAX.
TEST(VTReaders, ThirtyTwoBitsByFormat) {
  struct Case {
    const char* text;
    uint32_t format;
    uint32_t status;
    int32_t asSigned;
    uint32_t asUnsigned;
  };
  const Case cases[] = {
      {"42", kDefault, kOk, 42, 42},
      {"-42", kDec, kOk, -42, 4294967254u},
      {"+7", kDefault, kOk, 7, 7},
      {"-", kDefault, kOk, 0, 0},  // passes the check, holds no number
      {"-1", kDefault, kOk, -1, 4294967295u},
      {"2147483647", kDec, kOk, INT32_MAX, 2147483647u},
      // Beyond the range: saturated like the 32-bit platform's strtol and
      // strtoul, never cut to the low 32 bits.
      {"2147483648", kDec, kOk, INT32_MAX, 2147483648u},
      {"-2147483648", kDec, kOk, INT32_MIN, 2147483648u},
      {"-2147483649", kDec, kOk, INT32_MIN, 2147483647u},
      {"4294967296", kDefault, kOk, INT32_MAX, UINT32_MAX},
      {"99999999999999999999999", kDefault, kOk, INT32_MAX, UINT32_MAX},
      {"-4294967296", kDefault, kOk, INT32_MIN, UINT32_MAX},
      {"0x1f", kHex, kOk, 31, 31},
      {"0x1F", kHex, kOk, 31, 31},
      {"1F", kHex, kOk, 31, 31},
      {"0x", kHex, kOk, 0, 0},
      {"ffffffff", kHex, kOk, -1, UINT32_MAX},
      {"80000000", kHex, kOk, INT32_MIN, 0x80000000u},
      {"100000000", kHex, kOk, -1, UINT32_MAX},
      {"777", kOct, kOk, 511, 511},
      {"37777777777", kOct, kOk, -1, UINT32_MAX},
      // Failing checks and refused formats give 0 with 271.
      {"1aF", kHex, kInvalid, 0, 0},
      {"0X1F", kHex, kInvalid, 0, 0},
      {"-1", kHex, kInvalid, 0, 0},
      {"8", kOct, kInvalid, 0, 0},
      {"-7", kOct, kInvalid, 0, 0},
      {"12a", kDefault, kInvalid, 0, 0},
      {" 12", kDefault, kInvalid, 0, 0},
      {"", kDefault, kInvalid, 0, 0},
      {"101", kBin, kInvalid, 0, 0},
      {"5", 0x0500, kInvalid, 0, 0},
      {"5", kHex | XLT_TYPE_U32, kInvalid, 0, 0},  // a whole type code is no format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" format " + std::to_string(c.format));
    // A preset that is no expected status, so the test proves that the reader writes the status on
    // success as well as on failure.
    uint32_t status = 12345;
    EXPECT_EQ(ASCIIToSigned32VT(c.text, c.format, &status), c.asSigned);
    EXPECT_EQ(status, c.status);
    status = 12345;
    EXPECT_EQ(ASCIIToUnSigned32VT(c.text, c.format, &status), c.asUnsigned);
    EXPECT_EQ(status, c.status);
  }
  uint32_t status = 0;
  EXPECT_EQ(ASCIIToSigned32VT(nullptr, kDefault, &status), 0);
  EXPECT_EQ(status, kInvalid);
}

// Here values wrap instead of saturating: 18446744073709551617 is 2^64 + 1 and reads as 1.
// Negative text read as unsigned gives 0 with a success status, whereas the 32-bit reader wraps
// it.
TEST(VTReaders, SixtyFourBitsByFormat) {
  struct Case {
    const char* text;
    uint32_t format;
    uint32_t status;
    int64_t asSigned;
    uint64_t asUnsigned;
  };
  const Case cases[] = {
      {"-5", kDefault, kOk, -5, 0},  // the unsigned reader takes only "+"
      {"+5", kDec, kOk, 5, 5},
      {"-", kDefault, kOk, 0, 0},
      {"9223372036854775807", kDec, kOk, INT64_MAX, 9223372036854775807u},
      {"-9223372036854775808", kDec, kOk, INT64_MIN, 0},
      {"18446744073709551615", kDec, kOk, -1, UINT64_MAX},
      {"18446744073709551617", kDefault, kOk, 1, 1},
      // Octal and hexadecimal text reads in its radix, modulo 2^64.
      {"777", kOct, kOk, 511, 511},
      {"1777777777777777777777", kOct, kOk, -1, UINT64_MAX},
      {"0x1F", kHex, kOk, 31, 31},
      {"ffffffffffffffff", kHex, kOk, -1, UINT64_MAX},
      {"0x10000000000000001", kHex, kOk, 1, 1},
      {"0x", kHex, kOk, 0, 0},
      {"1aF", kHex, kInvalid, 0, 0},
      {"9", kOct, kInvalid, 0, 0},
      {"5x", kDefault, kInvalid, 0, 0},
      {"101", kBin, kInvalid, 0, 0},
      {"5", 0x0600, kInvalid, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" format " + std::to_string(c.format));
    uint32_t status = 12345;
    EXPECT_EQ(ASCIIToSigned64VT(c.text, c.format, &status), c.asSigned);
    EXPECT_EQ(status, c.status);
    status = 12345;
    EXPECT_EQ(ASCIIToUnSigned64VT(c.text, c.format, &status), c.asUnsigned);
    EXPECT_EQ(status, c.status);
  }
}

// The format only chooses how to read: "0x10" is 16 as hexadecimal and "17" is 1 * 8 + 7 = 15 as
// octal. Text that fails the radix check, such as "1.5" with kHex, is read as ordinary floating
// point, and the status stays kOk even for null.
TEST(VTReaders, DoubleNeverFails) {
  struct Case {
    const char* text;
    uint32_t format;
    double value;
  };
  const Case cases[] = {
      {"1.5", kDefault, 1.5}, {"12", kDefault, 12.0},      {"abc", kDefault, 0.0},
      {"-3", kDec, -3.0},     {"0x10", kHex, 16.0},        {"17", kOct, 15.0},
      {"1.5", kHex, 1.5},     {"101", kBin, 101.0},        {"2.5e2", kDefault, 250.0},
      {"", kDefault, 0.0},    {"  7.25x", kDefault, 7.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" format " + std::to_string(c.format));
    uint32_t status = 12345;
    // Exact comparison is sound because all the expected values have exact binary forms.
    EXPECT_EQ(ASCIIToDoubleVT(c.text, c.format, &status), c.value);
    EXPECT_EQ(status, kOk);
  }
  uint32_t status = 12345;
  EXPECT_EQ(ASCIIToDoubleVT(nullptr, kDefault, &status), 0.0);
  EXPECT_EQ(status, kOk);
}

// Letter case is ignored but the whole word must match. A result of 0 means either "false" or a
// refusal, so callers need the status.
TEST(VTReaders, TruthValues) {
  struct Case {
    const char* text;
    uint16_t value;
    uint32_t status;
  };
  const Case cases[] = {
      {"TRUE", 1, kOk},   {"true", 1, kOk},       {"False", 0, kOk}, {"yes", 0, kInvalid},
      {"1", 0, kInvalid}, {"true ", 0, kInvalid}, {"", 0, kInvalid}, {"tru", 0, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t status = 12345;
    EXPECT_EQ(ASCIIToBoolnV(c.text, &status), c.value);
    EXPECT_EQ(status, c.status);
  }
  uint32_t status = kOk;
  EXPECT_EQ(ASCIIToBoolnV(nullptr, &status), 0);
  EXPECT_EQ(status, kInvalid);
}

// Unlike the VT readers, these skip leading white space and stop at the first character that is no
// digit. They wrap too: 99999999999999999999 less five times 2^64 leaves 7766279631452241919.
TEST(PlainReaders, SixtyFourBitsAndDoubles) {
  struct Case {
    const char* text;
    int64_t asSigned;
    uint64_t asUnsigned;
  };
  const Case cases[] = {
      {"  -12ab", -12, 0},
      {"\t\n+34", 34, 34},
      {"18446744073709551617", 1, 1},
      {"-9223372036854775808", INT64_MIN, 0},
      {"99999999999999999999", 7766279631452241919, 7766279631452241919u},
      {"ab", 0, 0},
      {"", 0, 0},
      {"- 5", 0, 0},
      {"007", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ASCIIToSigned64(c.text), c.asSigned);
    EXPECT_EQ(ASCIIToUnSigned64(c.text), c.asUnsigned);
  }
  EXPECT_EQ(ASCIIToSigned64(nullptr), 0);
  EXPECT_EQ(ASCIIToUnSigned64(nullptr), 0u);

  EXPECT_EQ(ASCIIToDouble(" -0.125"), -0.125);
  EXPECT_EQ(ASCIIToDouble("1e3xyz"), 1000.0);
  EXPECT_EQ(ASCIIToDouble("x1"), 0.0);
  EXPECT_EQ(ASCIIToDouble(""), 0.0);
  EXPECT_EQ(ASCIIToDouble(nullptr), 0.0);
}

// The longest texts, INT64_MIN with its sign and UINT64_MAX, have 20 characters. With the
// terminator that makes 21 bytes, so buf[21] must keep its fill.
TEST(DecimalWriters, WithinTwentyOneBytes) {
  struct Case {
    int64_t value;
    const char* text;  // the whole text written, sign included
  };
  const Case cases[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {1000000, "1000000"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[24];
    std::memset(buf, '#', sizeof buf);
    const char* digits = Signed64ToASCII(buf, c.value);
    EXPECT_STREQ(buf, c.text);
    // The signed writer returns the position of the first digit, past any minus sign. The full
    // text starts at buf, so printing the returned pointer would lose the sign.
    EXPECT_EQ(digits, buf + (c.value < 0 ? 1 : 0));
    EXPECT_EQ(ASCIIToSigned64(buf), c.value);
    EXPECT_EQ(buf[21], '#');
  }
  for (const uint64_t v : {uint64_t{0}, uint64_t{42}, UINT64_MAX}) {
    SCOPED_TRACE(v);
    char buf[24];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(UnSigned64ToASCII(buf, v), buf);
    EXPECT_EQ(buf, std::to_string(v));
    EXPECT_EQ(ASCIIToUnSigned64(buf), v);
    EXPECT_EQ(buf[21], '#');
  }
}

// The text has 24 characters and its terminator takes the place of ctime's line feed. That makes
// 25 bytes, so buf[25] stays untouched.
TEST(TimeText, CtimeTextWithoutLineFeed) {
  UseUTC();
  struct Case {
    time_t t;
    const char* text;
  };
  const Case cases[] = {
      {0, "Thu Jan  1 00:00:00 1970"},
      {1234567890, "Fri Feb 13 23:31:30 2009"},
      {-1, "Wed Dec 31 23:59:59 1969"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(TimeToUTF8Str(&c.t, buf), kOk);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(buf[25], '#');
  }
  // Local time follows TZ.
  setenv("TZ", "JST-9", 1);
  // In TZ the offset is what must be added to reach UTC, so "JST-9" lies nine hours ahead and time
  // zero shows as 09:00.
  tzset();
  const time_t zero = 0;
  char buf[26];
  EXPECT_EQ(TimeToUTF8Str(&zero, buf), kOk);
  EXPECT_STREQ(buf, "Thu Jan  1 09:00:00 1970");
}

TEST(TimeText, ATimeThatCannotBeShownLeavesTheBufferAlone) {
  if (sizeof(time_t) < 8) GTEST_SKIP() << "every 32-bit time can be shown";
  UseUTC();
  char buf[26];
  std::memset(buf, '#', sizeof buf);
  // Beyond the four-digit years ctime writes.
  const time_t far = static_cast<time_t>(INT64_C(400000000000));
  // The time is about 12,675 years after 1970, so the year has five digits.
  EXPECT_EQ(TimeToUTF8Str(&far, buf), kFailed);
  EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'));
}

TEST(UCS2Writers, TextsAndTheSizeProtocol) {
  struct Case {
    int32_t result;
    std::string text;
    std::string expected;
  };
  // Runs one writer with ample room and returns its status with the text. The output is read only
  // on success, and a failure gives an empty text, so one comparison covers both.
  auto call = [](auto writer) {
    uint16_t out[160];
    uint32_t size = sizeof out;
    const int32_t r = writer(out, &size);
    const std::string text = r == kOk ? Narrow(out) : "";
    if (r == kOk) {
      EXPECT_EQ(size, 2 * text.size() + 2) << text;
    }
    return std::pair<int32_t, std::string>(r, text);
  };
  auto i32 = [&](int32_t v, int32_t radix) {
    return call([=](uint16_t* o, uint32_t* s) { return UCS2Signed32ToStr(v, radix, o, s); });
  };
  auto u32 = [&](uint32_t v, int32_t radix) {
    return call([=](uint16_t* o, uint32_t* s) { return UCS2UnSigned32ToStr(v, radix, o, s); });
  };
  auto dbl = [&](double v, int32_t decimals) {
    return call([=](uint16_t* o, uint32_t* s) { return UCS2DoubleToStr(v, decimals, o, s); });
  };
  using R = std::pair<int32_t, std::string>;
  // Radix 10 writes the bits as a signed number, even from the unsigned writer, while the other
  // radixes show them unsigned: -5 is 2^32 - 5, or 37777777773 in octal.
  EXPECT_EQ(u32(4294967295u, 10), R(kOk, "-1"));
  EXPECT_EQ(u32(4294967295u, 16), R(kOk, "ffffffff"));
  EXPECT_EQ(u32(2147483648u, 10), R(kOk, "-2147483648"));
  EXPECT_EQ(i32(-5, 8), R(kOk, "37777777773"));
  EXPECT_EQ(i32(5, 2), R(kOk, "101"));
  EXPECT_EQ(i32(-1, 2), R(kOk, std::string(32, '1')));
  EXPECT_EQ(i32(255, 7), R(kOk, "255"));  // another radix writes decimal
  EXPECT_EQ(dbl(2.5, 2), R(kOk, "2.50"));
  // Rounding to no decimals leaves zero, but the sign is kept.
  EXPECT_EQ(dbl(-1.0 / 3, 0), R(kOk, "-0"));
  EXPECT_EQ(dbl(1.0 / 3, 5), R(kOk, "0.33333"));
  // The 128-byte area: 124 integer digits and ".00" fill it exactly, one
  // digit more fails instead of arriving cut; so do too many decimals and a
  // negative count.
  EXPECT_EQ(dbl(std::ldexp(1.0, 410), 2).second.size(), 127u);  // 124 digits
  EXPECT_EQ(dbl(std::ldexp(1.0, 413), 2), R(kFailed, ""));      // 125 digits
  EXPECT_EQ(dbl(1.0, 126), R(kFailed, ""));
  // "1", the point and 125 decimals are 127 characters, which with the terminator fill the 128
  // bytes. The 126 decimals above need one byte more.
  EXPECT_EQ(dbl(1.0, 125).second.size(), 127u);
  EXPECT_EQ(dbl(1.0, -1), R(kFailed, ""));
  EXPECT_EQ(dbl(1.0, 100000000), R(kFailed, ""));
  EXPECT_EQ(dbl(1.0, INT32_MAX), R(kFailed, ""));

  UseUTC();
  const time_t zero = 0;
  EXPECT_EQ(call([&](uint16_t* o, uint32_t* s) { return UCS2TimeToStr(&zero, o, s); }),
            R(kOk, "Thu Jan  1 00:00:00 1970"));
  EXPECT_EQ(call([](uint16_t* o, uint32_t* s) { return UCS2TimeToStr(nullptr, o, s); }),
            R(kFailed, ""));

  // A null output asks for the size; one byte less than it fails.
  uint32_t size = 0;
  EXPECT_EQ(UCS2Signed32ToStr(-123, 10, nullptr, &size), kOk);
  EXPECT_EQ(size, 10u);
  uint16_t out[8];
  std::fill(std::begin(out), std::end(out), 0xAAAA);
  // "-123" needs five units, or 10 bytes. Nine bytes hold four whole units, so out[4] is the first
  // that must stay untouched, and the failure comes back as kFailed, with the size unchanged.
  size = 9;
  EXPECT_EQ(UCS2Signed32ToStr(-123, 10, out, &size), kFailed);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(out[4], 0xAAAA);  // nothing past the capacity
  size = 0;
  EXPECT_EQ(UCS2DoubleToStr(2.5, 2, nullptr, &size), kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(UCS2DoubleToStr(2.5, 2, out, nullptr), kFailed);
}

// The integer readers stop at the first character that does not belong, so "2.5e3" is 2 for them
// and 2500 as a double. For -3000000000 the signed 32-bit reader saturates, and the unsigned one
// gives 2^32 - 3000000000 = 1294967296.
TEST(UCS2Readers, ReadTheAsciiText) {
  struct Case {
    std::u16string text;
    int32_t s32;
    uint32_t u32;
    int64_t s64;
    uint64_t u64;
    double d;
  };
  const Case cases[] = {
      {u" -42", -42, 4294967254u, -42, 0, -42.0},
      {u"+17x", 17, 17, 17, 17, 17.0},
      {u"4294967296", INT32_MAX, UINT32_MAX, 4294967296, 4294967296u, 4294967296.0},
      {u"-3000000000", INT32_MIN, 1294967296u, -3000000000, 0, -3e9},
      {u"2.5e3", 2, 2, 2, 2, 2500.0},
      {u"-9223372036854775808", INT32_MIN, UINT32_MAX, INT64_MIN, 0, -9223372036854775808.0},
      {u"abc", 0, 0, 0, 0, 0.0},
      {u"", 0, 0, 0, 0, 0.0},
      // Any character outside ASCII makes the whole text unreadable.
      {u"12\u00e9", 0, 0, 0, 0, 0.0},
      {u"\u0661", 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.s64));
    const auto u = Units(c.text);
    EXPECT_EQ(UCS2ToSigned32(u.data()), c.s32);
    EXPECT_EQ(UCS2ToUnSigned32(u.data()), c.u32);
    EXPECT_EQ(UCS2ToSigned64(u.data()), c.s64);
    EXPECT_EQ(UCS2ToUnSigned64(u.data()), c.u64);
    EXPECT_EQ(UCS2ToDouble(u.data()), c.d);
  }
  // These readers have no status, so 0 from null or unreadable text looks the same as a real zero.
  EXPECT_EQ(UCS2ToSigned32(nullptr), 0);
  EXPECT_EQ(UCS2ToUnSigned32(nullptr), 0u);
  EXPECT_EQ(UCS2ToSigned64(nullptr), 0);
  EXPECT_EQ(UCS2ToUnSigned64(nullptr), 0u);
  EXPECT_EQ(UCS2ToDouble(nullptr), 0.0);
}

}  // namespace
