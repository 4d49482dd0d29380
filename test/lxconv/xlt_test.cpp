// Typed value translation: every type and format written (exact text,
// capacity demanded, size reported, the null-buffer query) and read back
// where the format is readable; the readers' range checks, size queries and
// statuses; and that a failure stores nothing in the value or the text.
#include <gtest/gtest.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The statuses are held as uint32_t, the type the tables store and the conversion results are
// compared with. kInvalid answers null arguments and text that fails its syntax check, while
// kBadArg answers type and format codes that a conversion does not take.
constexpr uint32_t kOk = SM_STATUS_SUCCESS;
constexpr uint32_t kBadArg = SM_STATUS_BAD_ARGUMENT;
constexpr uint32_t kTooSmall = SM_STATUS_BUFFER_TOO_SMALL;
constexpr uint32_t kNotReady = SM_STATUS_NOT_READY;
constexpr uint32_t kBadObject = SM_STATUS_BAD_OBJECT;
constexpr uint32_t kInvalid = SM_STATUS_INVALID_PARAMETER;
constexpr uint32_t kTooLarge = SM_STATUS_VALUE_TOO_LARGE;
constexpr uint32_t kTooLow = SM_STATUS_VALUE_TOO_SMALL;
constexpr uint32_t kFailed = static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL);

// A format is ORed onto a type code, so XLT_TYPE_S8 | kHex asks for a signed byte in hexadecimal.
// A code with no format bits is valid too: integers then come out in decimal and binary blocks as
// plain hex digits.
constexpr uint32_t kBin = XLT_FORMAT_BINARY;
constexpr uint32_t kOct = XLT_FORMAT_OCTAL;
constexpr uint32_t kDec = XLT_FORMAT_DECIMAL;
constexpr uint32_t kHex = XLT_FORMAT_HEX;
// A format that is none of the four above. The integer writers fall back to decimal for it, the
// integer readers answer kInvalid, and writing a binary block with it gives kBadArg.
constexpr uint32_t kOddFormat = 0x0500;

// Being nonzero, it shows up even a stray terminator written by a call that should have stored
// nothing.
constexpr uint8_t kSentinel = 0xA5;

// Copies the value's bytes in host order, so a comparison with what a reader stored holds on any
// byte order. The explicit template argument sets the width: B<uint16_t>(1) is two bytes, and that
// size becomes both the value size passed in and the size expected back. T must be trivially
// copyable because of the memcpy.
template <typename T>
Bytes B(T v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

Bytes Units(const std::u16string& s) {
  Bytes b((s.size() + 1) * 2, 0);
  std::memcpy(b.data(), s.data(), s.size() * 2);
  return b;
}

// The range ends one past size() to take in the terminator that c_str() guarantees, so "abc" gives
// 4 bytes and an empty string gives 1.
Bytes Str(const std::string& s) {
  return Bytes(s.c_str(), s.c_str() + s.size() + 1);
}

// The time rows compare exact text, which would shift with the machine's zone. tzset() makes the C
// library pick up the new TZ, and the setting stays in force for the rest of the process.
void UseUTC() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// A text buffer filled with the sentinel, to see what a call stored.
struct TextBuf {
  // The 8 bytes past n are a guard zone: they keep an overrun inside the vector, where it can be
  // seen, and make bytes[n] a valid index for the checks on the first byte past the capacity.
  explicit TextBuf(size_t n) : bytes(n + 8, static_cast<char>(kSentinel)) {}
  char* get() { return bytes.data(); }
  // Scans the guard zone as well as the n usable bytes, so a write anywhere in the vector counts.
  bool Untouched() const {
    for (char c : bytes)
      if (c != static_cast<char>(kSentinel)) return false;
    return true;
  }
  std::vector<char> bytes;
};

// One row drives both directions: the value is written as text, then that text is read with the
// same code. An empty readBack means the original value should return; it is filled in where the
// trip loses something, as when 1/3 is written as 0.333.
struct WriteCase {
  const char* what;
  uint32_t code;
  Bytes value;
  uint32_t demand;  // the capacity demanded
  std::string text;
  uint32_t readStatus = kOk;  // reading the text back with the same code
  Bytes readBack = {};        // the value read back, when not the value itself
};

TEST(XLTWrite, EveryTypeAndFormatAndBack) {
  UseUTC();
  const Bytes block = {0x01, 0xAB};
  const Bytes six = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  // For integers the demand depends on type and format, not on the value: signed types up to 32
  // bits ask for 17, unsigned ones for 16, and binary digits for 33. Negative narrow values are
  // widened to 32 bits before formatting, so the signed byte -1 gives 0xffffffff in hex and 32
  // ones in binary. Where the writer ignores the format but the reader obeys it, the trip changes
  // the value: 64 is written as "64" and read as octal, 6 * 8 + 4 = 52.
  const WriteCase cases[] = {
      {"true", XLT_TYPE_BOOLN, B<uint16_t>(1), 5, "true"},
      {"false", XLT_TYPE_BOOLN, B<uint16_t>(0), 6, "false"},
      {"2 is false", XLT_TYPE_BOOLN, B<uint16_t>(2), 6, "false", kOk, B<uint16_t>(0)},
      {"s8 -1", XLT_TYPE_S8, B<int8_t>(-1), 17, "-1"},
      {"s8 -1 hex", XLT_TYPE_S8 | kHex, B<int8_t>(-1), 17, "0xffffffff"},
      {"s8 -1 octal", XLT_TYPE_S8 | kOct, B<int8_t>(-1), 17, "37777777777"},
      {"s8 -1 binary", XLT_TYPE_S8 | kBin, B<int8_t>(-1), 33, std::string(32, '1'), kInvalid},
      {"s8 -1 decimal", XLT_TYPE_S8 | kDec, B<int8_t>(-1), 17, "-1"},
      {"s8 other format", XLT_TYPE_S8 | kOddFormat, B<int8_t>(-5), 17, "-5", kInvalid},
      {"s8 max", XLT_TYPE_S8, B<int8_t>(127), 17, "127"},
      {"s16 min", XLT_TYPE_S16, B<int16_t>(-32768), 17, "-32768"},
      {"s16 hex", XLT_TYPE_S16 | kHex, B<int16_t>(-2), 17, "0xfffffffe"},
      {"s32 min", XLT_TYPE_S32, B<int32_t>(INT32_MIN), 17, "-2147483648"},
      {"s32 octal", XLT_TYPE_S32 | kOct, B<int32_t>(8), 17, "10"},
      {"u8 max", XLT_TYPE_U8, B<uint8_t>(255), 16, "255"},
      {"u8 binary", XLT_TYPE_U8 | kBin, B<uint8_t>(5), 33, "101", kInvalid},
      {"u16 hex", XLT_TYPE_U16 | kHex, B<uint16_t>(65535), 16, "0xffff"},
      {"u32 zero hex", XLT_TYPE_U32 | kHex, B<uint32_t>(0), 16, "0"},
      {"u32 255 as 0x0407", 0x0407, B<uint32_t>(255), 16, "0xff"},
      {"u32 max", XLT_TYPE_U32, B<uint32_t>(UINT32_MAX), 16, "4294967295"},
      {"u32 other format", XLT_TYPE_U32 | kOddFormat, B<uint32_t>(7), 16, "7", kInvalid},
      {"s64 min", XLT_TYPE_S64, B<int64_t>(INT64_MIN), 33, "-9223372036854775808"},
      // 64-bit values are written in decimal whatever the format; decimal
      // text with a sign then fails the hexadecimal check.
      {"s64 hex", XLT_TYPE_S64 | kHex, B<int64_t>(-5), 33, "-5", kInvalid},
      {"s64 octal", XLT_TYPE_S64 | kOct, B<int64_t>(64), 33, "64", kOk, B<int64_t>(52)},
      {"u64 max", XLT_TYPE_U64, B<uint64_t>(UINT64_MAX), 32, "18446744073709551615"},
      {"u64 binary", XLT_TYPE_U64 | kBin, B<uint64_t>(3), 32, "3", kInvalid},
      {"d64 2.0", XLT_TYPE_D64, B<double>(2.0), 32, "2.000"},
      {"d64 -0.5", XLT_TYPE_D64, B<double>(-0.5), 32, "-0.500"},
      {"d64 rounds", XLT_TYPE_D64, B<double>(1.0 / 3), 32, "0.333", kOk, B<double>(0.333)},
      {"d64 1e20", XLT_TYPE_D64, B<double>(1e20), 32, "100000000000000000000.000"},
      {"langid ja", XLT_TYPE_LANGID, B<uint32_t>(0x0411), 16, "ja"},
      {"langid unknown", XLT_TYPE_LANGID, B<uint32_t>(0x1234), 16, "en_US", kOk,
       B<uint32_t>(0x0409)},
      {"time 0", XLT_TYPE_TIME, B<time_t>(0), 64, "Thu Jan  1 00:00:00 1970", kBadArg},
      {"binary hex digits", XLT_TYPE_BINARY, block, 5, "01AB"},
      {"binary hex list", XLT_TYPE_BINARY | kHex, block, 10, "0x01,0xAB"},
      {"binary dump", XLT_TYPE_BINARY | kBin, block, 82,
       "0x00000000: 01 AB" + std::string(45, ' ') + ".." + std::string(15, ' ') + "\r\n", kBadArg},
      {"astring", XLT_TYPE_ASTRING, Str("abc"), 4, "abc"},
      {"astring empty", XLT_TYPE_ASTRING, Str(""), 1, ""},
      {"ustring", XLT_TYPE_USTRING, Units(u"h\u00e9\u20ac"), 7, "h\xc3\xa9\xe2\x82\xac"},
      {"ustring pair", XLT_TYPE_USTRING, Units(u"\U0001F600"), 5, "\xf0\x9f\x98\x80"},
      {"bytes6", XLT_TYPE_BYTES6, six, 13, "001122AABBCC"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto valueSize = static_cast<uint32_t>(c.value.size());
    // The query: a null buffer with the demand as capacity.
    uint32_t size = c.demand;
    // The capacity offered would be enough, so it is the null pointer that makes this a query and
    // gives kTooSmall.
    EXPECT_EQ(XLTTypeValueToUTF8(c.value.data(), valueSize, nullptr, &size, c.code), kTooSmall);
    EXPECT_EQ(size, c.demand);
    // One byte short: 16, the demand reported, nothing stored.  (The UCS-2
    // conversion reports no size of its own; see UStringSizes.)
    if (c.code != XLT_TYPE_USTRING) {
      // The buffer really has the full demand and more, and only the size passed claims one byte
      // less. A call that ignored the claim would therefore leave a visible mark without
      // corrupting memory.
      TextBuf shortBuf(c.demand);
      size = c.demand - 1;
      EXPECT_EQ(XLTTypeValueToUTF8(c.value.data(), valueSize, shortBuf.get(), &size, c.code),
                kTooSmall);
      EXPECT_EQ(size, c.demand);
      EXPECT_TRUE(shortBuf.Untouched());
    }
    // The demand exactly: the text, its length + 1, nothing past it.
    TextBuf buf(c.demand);
    size = c.demand;
    // The size argument is both input and output, so it is set afresh before each call. The
    // assertion ends the test on failure because the steps below read the text.
    ASSERT_EQ(XLTTypeValueToUTF8(c.value.data(), valueSize, buf.get(), &size, c.code), kOk);
    EXPECT_EQ(std::string(buf.get()), c.text);
    // The size reported on success is that of the text, not the demand: the signed byte -1 demands
    // 17 but reports 3. Bytes between the terminator and the demand are left unchecked.
    EXPECT_EQ(size, c.text.size() + 1);
    EXPECT_EQ(buf.bytes[c.demand], static_cast<char>(kSentinel));

    // Back again.
    const Bytes expected = c.readBack.empty() ? c.value : c.readBack;
    // The extra 8 bytes are offered as capacity too, so the size reported must come from the
    // conversion and not from the room given.
    Bytes back(expected.size() + 8, kSentinel);
    size = static_cast<uint32_t>(back.size());
    EXPECT_EQ(XLTUTF8ToTypeValue(buf.get(), back.data(), &size, c.code), c.readStatus);
    if (c.readStatus == kOk) {
      EXPECT_EQ(size, expected.size());
      EXPECT_EQ(Bytes(back.begin(), back.begin() + expected.size()), expected);
    } else {
      // A refused read must leave the whole buffer alone. The size is not compared here because
      // refusals differ in what they put there; ReadCase records that for its own rows.
      EXPECT_EQ(back, Bytes(expected.size() + 8, kSentinel));
    }
  }
}

// Binary digits are checked against two demands in turn, the ordinary one for the type and then
// 33, so a caller starting from a small buffer may have to grow it twice. The size is deliberately
// not reset between calls: 10 is refused with 17, 17 is refused with 33, and 33 succeeds. A
// capacity of 32 passes the first check and is told 33 at once, as the table above expects.
TEST(XLTWrite, BinaryDigitsDemandTheNarrowRoomFirst) {
  const int8_t s8 = -1;
  const uint8_t u8 = 5;
  struct Case {
    const void* value;
    uint32_t code;
    uint32_t first;
  };
  for (const Case& c : {Case{&s8, XLT_TYPE_S8 | kBin, 17}, Case{&u8, XLT_TYPE_U8 | kBin, 16}}) {
    SCOPED_TRACE(c.code);
    char buf[40];
    uint32_t size = 10;
    EXPECT_EQ(XLTTypeValueToUTF8(c.value, 1, buf, &size, c.code), kTooSmall);
    EXPECT_EQ(size, c.first);
    EXPECT_EQ(XLTTypeValueToUTF8(c.value, 1, buf, &size, c.code), kTooSmall);
    EXPECT_EQ(size, 33u);
    EXPECT_EQ(XLTTypeValueToUTF8(c.value, 1, buf, &size, c.code), kOk);
  }
  // The fixed demand holds whatever the value: 5 needs 2 bytes, 10 fail.
  const uint32_t five = 5;
  char buf[16];
  uint32_t size = 10;
  EXPECT_EQ(XLTTypeValueToUTF8(&five, 4, buf, &size, XLT_TYPE_U32), kTooSmall);
  EXPECT_EQ(size, 16u);
  size = 0;
  EXPECT_EQ(XLTTypeValueToUTF8(&five, 4, nullptr, &size, XLT_TYPE_U32), kTooSmall);
  EXPECT_EQ(size, 16u);
}

// Block text has no fixed demand, since its length follows from the block's size. The size from
// the query is passed on unchanged as the capacity of the real call, and it must be exact.
TEST(XLTWrite, TheBinaryTextIsSizedByAskingFirst) {
  Bytes block(40);
  // The cast wraps products above 255, so item 37 is 259 - 256 = 3. Item 0 is a zero byte: a dump
  // that copied it raw into its character column would cut the string short and fail the strlen
  // check below.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  for (uint32_t format : {0u, kHex, kBin}) {
    SCOPED_TRACE(format);
    const uint32_t code = XLT_TYPE_BINARY | format;
    uint32_t size = 0;
    ASSERT_EQ(XLTTypeValueToUTF8(block.data(), 40, nullptr, &size, code), kTooSmall);
    const uint32_t need = size;
    // For 40 bytes, plain digits take 2 * 40 + 1 = 81. The list takes five characters an item,
    // "0x00,", with the terminator in place of the last comma, so 200. The dump has 81 characters
    // a line, line end included, and 16 bytes a line, so 40 bytes fill three lines: 243 + 1 = 244.
    EXPECT_EQ(need, format == 0 ? 81u : format == kHex ? 200u : 3 * 81u + 1);
    std::vector<char> buf(need);
    EXPECT_EQ(XLTTypeValueToUTF8(block.data(), 40, buf.data(), &size, code), kOk);
    EXPECT_EQ(size, need);
    EXPECT_EQ(std::strlen(buf.data()) + 1, need);
  }
}

// A null value or size pointer gives kInvalid, whereas an unknown type gives kBadArg. Apart from
// kTooSmall, the refusals tabled here leave the size as the caller set it.
TEST(XLTWrite, StatusesForBadInput) {
  UseUTC();
  const uint32_t v = 1;
  char buf[64];
  uint32_t size = sizeof buf;
  EXPECT_EQ(XLTTypeValueToUTF8(nullptr, 4, buf, &size, XLT_TYPE_U32), kInvalid);
  EXPECT_EQ(XLTTypeValueToUTF8(&v, 4, buf, nullptr, XLT_TYPE_U32), kInvalid);
  struct Case {
    uint32_t code;
    uint32_t valueSize;
    uint32_t status;
  };
  // The low byte selects the type and the next one the format, which is why 0x12340007 still reads
  // as a plain 32-bit unsigned value. An empty binary block is a failure in all three of its
  // formats, unlike an empty string, which converts to empty text.
  const Case cases[] = {
      {17, 4, kBadArg},
      {0xFF, 4, kBadArg},
      {XLT_TYPE_BINARY | kOct, 4, kBadArg},
      {XLT_TYPE_BINARY | kDec, 4, kBadArg},
      {XLT_TYPE_BINARY | kOddFormat, 4, kBadArg},
      {XLT_TYPE_BINARY, 0, kFailed},
      {XLT_TYPE_BINARY | kHex, 0, kFailed},
      {XLT_TYPE_BINARY | kBin, 0, kFailed},
      {0x12340007, 4, kOk},  // higher bits are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::memset(buf, kSentinel, sizeof buf);
    size = sizeof buf;
    EXPECT_EQ(XLTTypeValueToUTF8(&v, c.valueSize, buf, &size, c.code), c.status);
    if (c.status != kOk) {
      EXPECT_EQ(static_cast<uint8_t>(buf[0]), kSentinel);
      EXPECT_EQ(size, sizeof buf);
    }
  }
  // The value needs a 64-bit time_t. It lies around the year 14645, and a year of five digits does
  // not fit the fixed-width time text, so the conversion must fail without storing part of it.
  if (sizeof(time_t) == 8) {
    const time_t far = static_cast<time_t>(INT64_C(400000000000));
    std::memset(buf, kSentinel, sizeof buf);
    size = sizeof buf;
    EXPECT_EQ(XLTTypeValueToUTF8(&far, 8, buf, &size, XLT_TYPE_TIME), kFailed);
    EXPECT_EQ(static_cast<uint8_t>(buf[0]), kSentinel);
  }
}

// The declared size bounds the string, and a terminator inside it ends the text sooner. The demand
// comes from the declared size, with one byte added only when no terminator lies within it:
// "a\0zz" demands 4 although its text, once written, reports 2.
TEST(XLTWrite, AStringWithoutItsTerminatorStaysWithinTheValue) {
  struct Case {
    std::string bytes;  // exactly the value's bytes, no terminator added
    uint32_t demand;
    std::string text;
  };
  const Case cases[] = {
      {std::string("abcd", 4), 5, "abcd"},  // no terminator: one more byte
      {std::string("ab\0", 3), 3, "ab"},    // the declared size with it
      {std::string("a\0zz", 4), 4, "a"},    // text ends at the terminator
      {std::string(), 1, ""},               // size 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The value lives in a block of exactly its size, so a read past it is
    // caught by the sanitizer build.
    std::unique_ptr<char[]> value(new char[c.bytes.size() + 1]);
    std::memcpy(value.get(), c.bytes.data(), c.bytes.size());
    const auto valueSize = static_cast<uint32_t>(c.bytes.size());
    TextBuf buf(c.demand);
    // For the empty value this is a capacity of 0, which must still be refused because the
    // terminator needs a byte.
    uint32_t size = c.demand - 1;
    EXPECT_EQ(XLTTypeValueToUTF8(value.get(), valueSize, buf.get(), &size, XLT_TYPE_ASTRING),
              kTooSmall);
    EXPECT_EQ(size, c.demand);
    EXPECT_TRUE(buf.Untouched());
    size = c.demand;
    ASSERT_EQ(XLTTypeValueToUTF8(value.get(), valueSize, buf.get(), &size, XLT_TYPE_ASTRING), kOk);
    EXPECT_EQ(std::string(buf.get()), c.text);
    EXPECT_EQ(size, c.text.size() + 1);
    EXPECT_EQ(buf.bytes[c.demand], static_cast<char>(kSentinel));
  }
}

// The fixed demand for a double is 32, but three decimals of a large value can run far past it.
// 1e300 has 301 digits, so with ".000" and the terminator it needs 306 bytes; the 30-digit value
// needs 35.
TEST(XLTWrite, ADoubleLongerThanTheRoomAsksForMore) {
  for (double v : {1e300, -1.7976931348623157e308, 123456789012345678901234567890.0}) {
    SCOPED_TRACE(v);
    char expected[400];
    const int len = std::snprintf(expected, sizeof expected, "%.3f", v);
    char small[32];
    std::memset(small, kSentinel, sizeof small);
    // A capacity of 32 already meets the fixed demand, so this refusal comes from the length of
    // the text itself, and the size reported is the exact one.
    uint32_t size = sizeof small;
    EXPECT_EQ(XLTTypeValueToUTF8(&v, 8, small, &size, XLT_TYPE_D64), kTooSmall);
    EXPECT_EQ(size, static_cast<uint32_t>(len) + 1);
    EXPECT_EQ(static_cast<uint8_t>(small[0]), kSentinel);
    // One retry with the reported size is enough here, unlike for binary digits.
    std::vector<char> buf(size);
    ASSERT_EQ(XLTTypeValueToUTF8(&v, 8, buf.data(), &size, XLT_TYPE_D64), kOk);
    EXPECT_STREQ(buf.data(), expected);
    EXPECT_EQ(size, static_cast<uint32_t>(len) + 1);
  }
  // The longest text that fits the fixed room of 32.
  const double v = 1234567890123456768.0;
  char buf[32];
  uint32_t size = sizeof buf;
  EXPECT_EQ(XLTTypeValueToUTF8(&v, 8, buf, &size, XLT_TYPE_D64), kOk);
  EXPECT_STREQ(buf, "1234567890123456768.000");
}

TEST(XLTWrite, UStringSizes) {
  const Bytes value = Units(u"\u00e9t\u00e9");  // 5 UTF-8 bytes + 1
  uint32_t size = 0;
  // The value size is given as 0, and the string is still converted in full: its zero unit ends
  // it, not the size argument. The two accented letters take two bytes each and the "t" one, so 5
  // + 1 = 6.
  EXPECT_EQ(XLTTypeValueToUTF8(value.data(), 0, nullptr, &size, XLT_TYPE_USTRING), kTooSmall);
  EXPECT_EQ(size, 6u);
  // Short: the conversion's 16 keeps the capacity given.
  char buf[8];
  // A caller refused here learns nothing from the size and has to make the null-buffer query to
  // find the room needed.
  size = 5;
  EXPECT_EQ(XLTTypeValueToUTF8(value.data(), 0, buf, &size, XLT_TYPE_USTRING), kTooSmall);
  EXPECT_EQ(size, 5u);
  // A lone low surrogate is malformed, with a buffer and without.
  const Bytes broken = Units(u"a\xdc00");
  size = sizeof buf;
  EXPECT_EQ(XLTTypeValueToUTF8(broken.data(), 0, buf, &size, XLT_TYPE_USTRING), kBadObject);
  // Malformed input wins over the size query: the answer is kBadObject where well-formed text
  // would give kTooSmall.
  size = 0;
  EXPECT_EQ(XLTTypeValueToUTF8(broken.data(), 0, nullptr, &size, XLT_TYPE_USTRING), kBadObject);
}

// What the size holds after a refusal depends on the kind of type. Fixed-width types report their
// width even when the text is rejected, unknown types and times report 0, and the binary, BYTES6
// and UCS-2 failures leave the 16 that was passed in.
struct ReadCase {
  const char* text;
  uint32_t code;
  uint32_t status;
  Bytes stored;   // empty: nothing stored
  uint32_t size;  // the size argument afterwards
};

TEST(XLTRead, ValuesRangesAndStatuses) {
  // Hex text for a narrow signed type is read as 32 bits and then range-checked: 0xffffffff is -1
  // and fits a signed byte, but 0x80 is 128 and does not. Out-of-range text is not always refused:
  // 4294967296 is clamped to INT32_MAX for a signed 32-bit value, "-1" becomes UINT32_MAX for an
  // unsigned one, and "-5" becomes 0 for an unsigned 64-bit one. BYTES6 does not insist on six
  // bytes: 14 digits store seven, so the capacity passed must match the real buffer.
  const ReadCase cases[] = {
      {"TRUE", XLT_TYPE_BOOLN, kOk, B<uint16_t>(1), 2},
      {"fAlSe", XLT_TYPE_BOOLN, kOk, B<uint16_t>(0), 2},
      {"yes", XLT_TYPE_BOOLN, kInvalid, {}, 2},
      {"-128", XLT_TYPE_S8, kOk, B<int8_t>(-128), 1},
      {"128", XLT_TYPE_S8, kTooLarge, {}, 1},
      {"-129", XLT_TYPE_S8, kTooLow, {}, 1},
      {"0xffffffff", XLT_TYPE_S8 | kHex, kOk, B<int8_t>(-1), 1},
      {"0x80", XLT_TYPE_S8 | kHex, kTooLarge, {}, 1},
      {"-", XLT_TYPE_S8, kOk, B<int8_t>(0), 1},
      {"12a", XLT_TYPE_S8, kInvalid, {}, 1},
      {"101", XLT_TYPE_S8 | kBin, kInvalid, {}, 1},
      {"12", XLT_TYPE_S8 | kOddFormat, kInvalid, {}, 1},
      {"32768", XLT_TYPE_S16, kTooLarge, {}, 2},
      {"-32769", XLT_TYPE_S16, kTooLow, {}, 2},
      {"-32768", XLT_TYPE_S16, kOk, B<int16_t>(-32768), 2},
      {"4294967296", XLT_TYPE_S32, kOk, B<int32_t>(INT32_MAX), 4},
      {"255", XLT_TYPE_U8, kOk, B<uint8_t>(255), 1},
      {"377", XLT_TYPE_U8 | kOct, kOk, B<uint8_t>(255), 1},
      {"256", XLT_TYPE_U8, kTooLarge, {}, 1},
      {"-1", XLT_TYPE_U8, kTooLarge, {}, 1},
      {"4294967296", XLT_TYPE_U8, kTooLarge, {}, 1},  // not cut to 0
      {"65536", XLT_TYPE_U16, kTooLarge, {}, 2},
      {"0xFFFF", XLT_TYPE_U16 | kHex, kOk, B<uint16_t>(65535), 2},
      {"-1", XLT_TYPE_U32, kOk, B<uint32_t>(UINT32_MAX), 4},
      {"1aF", XLT_TYPE_U32 | kHex, kInvalid, {}, 4},
      {"-5", XLT_TYPE_U64, kOk, B<uint64_t>(0), 8},
      {"777", XLT_TYPE_S64 | kOct, kOk, B<int64_t>(511), 8},
      {"ffffffffffffffff", XLT_TYPE_S64 | kHex, kOk, B<int64_t>(-1), 8},
      {"2.5", XLT_TYPE_D64, kOk, B<double>(2.5), 8},
      {"abc", XLT_TYPE_D64, kOk, B<double>(0.0), 8},
      {"ja", XLT_TYPE_LANGID, kOk, B<uint32_t>(0x0411), 4},
      {"xx", XLT_TYPE_LANGID, kFailed, {}, 4},
      {"Thu Jan  1 00:00:00 1970", XLT_TYPE_TIME, kBadArg, {}, 0},
      {"1", 17, kBadArg, {}, 0},
      {"1", 0xFF, kBadArg, {}, 0},
      {"01AB", XLT_TYPE_BINARY, kOk, {0x01, 0xAB}, 2},
      {"01a", XLT_TYPE_BINARY, kOk, {0x01, 0x0A}, 2},
      {"0x01,0xAB", XLT_TYPE_BINARY | kHex, kOk, {0x01, 0xAB}, 2},
      {"0x01,0x1FF", XLT_TYPE_BINARY | kHex, kFailed, {}, 16},
      {"zz", XLT_TYPE_BINARY, kFailed, {}, 16},
      {"", XLT_TYPE_BINARY, kFailed, {}, 16},
      {"01AB", XLT_TYPE_BINARY | kBin, kBadArg, {}, 16},
      {"01AB", XLT_TYPE_BINARY | kOct, kBadArg, {}, 16},
      {"01AB", XLT_TYPE_BINARY | kDec, kBadArg, {}, 16},
      {"001122AABBCC", XLT_TYPE_BYTES6, kOk, {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}, 6},
      {"0011", XLT_TYPE_BYTES6, kOk, {0x00, 0x11}, 2},
      {"00112233445566", XLT_TYPE_BYTES6 | kHex, kOk, {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 7},
      {"q", XLT_TYPE_BYTES6, kFailed, {}, 16},
      {"abc", XLT_TYPE_ASTRING, kOk, Str("abc"), 4},
      {"", XLT_TYPE_ASTRING, kOk, Str(""), 1},
      {"h\xc3\xa9", XLT_TYPE_USTRING, kOk, Units(u"h\u00e9"), 6},
      {"a\xff", XLT_TYPE_USTRING, kBadObject, {}, 16},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" code " + std::to_string(c.code));
    // 16 bytes are more than any row stores, so bytes written past the expected value are caught
    // by the comparison of the whole buffer.
    Bytes value(16, kSentinel);
    uint32_t size = 16;
    EXPECT_EQ(XLTUTF8ToTypeValue(c.text, value.data(), &size, c.code), c.status);
    EXPECT_EQ(size, c.size);
    Bytes expected = c.stored;
    // Pads the expected value with sentinels to the buffer's full size. For a row that stores
    // nothing, this makes the whole buffer sentinels.
    expected.resize(16, kSentinel);
    // The exception to the rule that a failure stores nothing: "a" has already been converted when
    // the bad byte is met. Its unit is expected low byte first. Callers must not use the buffer
    // after this failure.
    if (c.stored.empty() && c.code == XLT_TYPE_USTRING) {
      expected[0] = 'a';  // the conversion stores up to the failing character
      expected[1] = 0;
    }
    EXPECT_EQ(value, expected);
  }
}

// Each row is asked twice, with a null buffer of capacity 0 and then with a real buffer one byte
// short; both must report the same need. Fixed-width types are measured before the text is parsed,
// so "abc" as an address still answers 4, while blocks and strings are measured from the text.
TEST(XLTRead, TooSmallAndSizeQueries) {
  struct Case {
    const char* text;
    uint32_t code;
    uint32_t need;
  };
  const Case cases[] = {
      {"true", XLT_TYPE_BOOLN, 2},
      {"1", XLT_TYPE_S8, 1},
      {"1", XLT_TYPE_U16, 2},
      {"1", XLT_TYPE_S32, 4},
      {"1", XLT_TYPE_U64, 8},
      {"1.5", XLT_TYPE_D64, 8},
      {"xx", XLT_TYPE_LANGID, 4},  // the width, before any reading
      {"abc", XLT_TYPE_IPADDR, 4},
      {"01AB", XLT_TYPE_BINARY, 2},
      {"0x01,0x02,0x03", XLT_TYPE_BINARY | kHex, 3},
      {"00112233445566", XLT_TYPE_BYTES6, 7},
      {"abc", XLT_TYPE_ASTRING, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" code " + std::to_string(c.code));
    uint32_t size = 0;
    EXPECT_EQ(XLTUTF8ToTypeValue(c.text, nullptr, &size, c.code), kTooSmall);
    EXPECT_EQ(size, c.need);
    Bytes value(16, kSentinel);
    size = c.need - 1;
    EXPECT_EQ(XLTUTF8ToTypeValue(c.text, value.data(), &size, c.code), kTooSmall);
    EXPECT_EQ(size, c.need);
    EXPECT_EQ(value, Bytes(16, kSentinel));
  }
  // A block that does not decode answers no size.
  uint32_t size = 0;
  // The size of a block can only come from decoding it, so bad digits give a failure even in a
  // query.
  EXPECT_EQ(XLTUTF8ToTypeValue("zz", nullptr, &size, XLT_TYPE_BINARY), kFailed);
  // The UCS-2 conversion answers the query itself.
  size = 0;
  // Here a successful query returns kOk rather than kTooSmall, so code that sizes buffers for
  // several types has to accept both. Two units and the terminator make 6 bytes.
  EXPECT_EQ(XLTUTF8ToTypeValue("h\xc3\xa9", nullptr, &size, XLT_TYPE_USTRING), kOk);
  EXPECT_EQ(size, 6u);
  // Null pointers.
  uint32_t v = 0;
  size = 4;
  EXPECT_EQ(XLTUTF8ToTypeValue(nullptr, &v, &size, XLT_TYPE_U32), kInvalid);
  EXPECT_EQ(XLTUTF8ToTypeValue("1", &v, nullptr, XLT_TYPE_U32), kInvalid);
  // A null value counts as a size query only while the capacity is too small. With the full 4
  // bytes claimed it is an argument error, whereas the writer treats a null buffer as a query even
  // at full capacity.
  EXPECT_EQ(XLTUTF8ToTypeValue("1", nullptr, &size, XLT_TYPE_U32), kInvalid);
  EXPECT_EQ(size, 4u);
}

TEST(XLTRead, TheHexListTextIsLeftIntact) {
  // A writable array rather than a literal, so a change to the input would show in the comparison
  // at the end. A splitter that overwrote each comma with a terminator would leave just "0x01".
  char text[] = "0x01,0x02,0xFF";
  uint8_t value[3] = {};
  uint32_t size = sizeof value;
  EXPECT_EQ(XLTUTF8ToTypeValue(text, value, &size, XLT_TYPE_BINARY | kHex), kOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(value[2], 0xFF);
  EXPECT_STREQ(text, "0x01,0x02,0xFF");
}

// This test must run before IPSuptAttach() is called in the process. The next test attaches and
// does not detach, so the order of the two matters.
TEST(XLTIPAddr, NotReadyBeforeAttach) {
  // Addresses are held in network byte order, hence htonl on the host-order constant for 10.0.0.1.
  const uint32_t addr = htonl(0x0A000001);
  char buf[16];
  uint32_t size = sizeof buf;
  EXPECT_EQ(XLTTypeValueToUTF8(&addr, 4, buf, &size, XLT_TYPE_IPADDR), kNotReady);
  uint32_t value = 77;
  size = 4;
  EXPECT_EQ(XLTUTF8ToTypeValue("10.0.0.1", &value, &size, XLT_TYPE_IPADDR), kNotReady);
  EXPECT_EQ(value, 77u);
}

TEST(XLTIPAddr, BothWaysOnceAttached) {
  ASSERT_EQ(IPSuptAttach(), 1);
  const uint32_t addr = htonl(0x0A000001);
  TextBuf buf(16);
  // The text is 8 characters and needs 9 bytes with its terminator. Unlike the numeric types, the
  // address writer leaves the size at 8 instead of reporting the need, so a caller must bring
  // enough room itself.
  uint32_t size = 8;
  EXPECT_EQ(XLTTypeValueToUTF8(&addr, 4, buf.get(), &size, XLT_TYPE_IPADDR), kTooSmall);
  EXPECT_EQ(size, 8u);
  EXPECT_TRUE(buf.Untouched());
  size = 16;
  // With enough capacity claimed, a null buffer is an error here and not a size query.
  EXPECT_EQ(XLTTypeValueToUTF8(&addr, 4, nullptr, &size, XLT_TYPE_IPADDR), kBadArg);
  size = 9;
  ASSERT_EQ(XLTTypeValueToUTF8(&addr, 4, buf.get(), &size, XLT_TYPE_IPADDR), kOk);
  EXPECT_STREQ(buf.get(), "10.0.0.1");
  EXPECT_EQ(size, 9u);

  // hostOrder keeps the table readable; it goes through htonl before the comparison because the
  // reader stores network order.
  struct Case {
    const char* text;
    uint32_t status;
    uint32_t hostOrder;
  };
  // With three parts the last one fills the low 16 bits, so "1.2.3" means 1.2.0.3. The all-ones
  // address is a valid result and must be told apart from a failure, in decimal and in hexadecimal
  // form alike.
  const Case cases[] = {
      {"10.0.0.1", kOk, 0x0A000001},
      {"1.2.3", kOk, 0x01020003},
      {"255.255.255.255", kOk, 0xFFFFFFFF},
      {"0XFF.0XFF.0XFF.0XFF", kOk, 0xFFFFFFFF},
      {"abc", kFailed, 0},
      {"1.2.3.256", kFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Four sentinel bytes, the same in either byte order, so a failed read can be checked to have
    // left the value alone.
    uint32_t value = 0xA5A5A5A5;
    size = 4;
    EXPECT_EQ(XLTUTF8ToTypeValue(c.text, &value, &size, XLT_TYPE_IPADDR), c.status);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, c.status == kOk ? htonl(c.hostOrder) : 0xA5A5A5A5u);
  }
}

}  // namespace
