// The XML buffer: record lifecycle, the exact text of tags and attributes,
// every value type with its status, formats that need the translation's
// retry, strings bounded by their declared size, and the escaping rule at
// every level.
#include <gtest/gtest.h>
#include <zkvqat/xmlsbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "escape_reference.hpp"

namespace {

// These 65 characters need 66 bytes with the terminator, just over the 64 bytes of the smallest
// record, so the lifecycle tests can use this text to force one growth. It is spelled out here and
// compared with XGBUF_HEADER_TEXT, so a change to the library's constant shows up as a failure.
const std::string kHeader =
    "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?>";

// Owns one record for the length of a scope. The destructor passes flag 0, so the text goes with
// the record; a test that wants to keep the text must call XGBufAlloc and XGBufFree itself. Keep
// one Buf per record, since a copy would free the same pointer twice.
struct Buf {
  explicit Buf(uint32_t capacity = 16, uint16_t header = 0) : b(XGBufAlloc(capacity, header)) {}
  ~Buf() { XGBufFree(b, 0); }
  // Takes the length from strLen and not from the terminator, so a zero byte that slipped into the
  // text makes a comparison fail instead of cutting the string short. It needs a non-null pStr,
  // which is why the capacity 0 case looks at pStr directly.
  std::string text() const { return std::string(b->pStr, b->strLen); }
  XGBuf* b;
};

// The text and status of one value appended to an empty buffer.
struct Written {
  int32_t status;
  std::string text;
};

// Each call starts from a fresh buffer, so the text is exactly what this one value added. The text
// is copied into the result before buf is destroyed.
Written write(const void* value, uint32_t size, uint8_t type,
              const XGBufValueFormat* fmt = nullptr) {
  Buf buf;
  const int32_t status = XGBufCatNodeValue(buf.b, value, size, type, fmt);
  return {status, buf.text()};
}

XGBufValueFormat format(uint16_t flags, uint8_t level = 0) {
  return XGBufValueFormat{flags, level};
}

using zkvqat_test::escapeOnce;
using zkvqat_test::escapeRef;

// Passes the length in and out through a local copy and hands back what the library left there,
// also when the result is null. The string is built up to its terminator, so callers check the
// reported length separately against the text. The library's result is owned here and released
// with std::free.
std::string escape(const char* text, uint32_t length, uint8_t level, uint32_t* lengthOut) {
  uint32_t len = length;
  char* out = XGEscapeXMLUTF8Str(text, &len, level);
  *lengthOut = len;
  if (out == nullptr) return "<null>";
  std::string s(out);
  std::free(out);
  return s;
}

// The capacity asked for is a minimum here: 10 becomes 64, while 1000 is kept. Compare
// XGBufReAllocContent, which has no such minimum.
TEST(XGBufLifecycle, AllocHasAtLeast64BytesAndTheHeaderOnFlag1) {
  {
    Buf buf(10, 1);
    ASSERT_NE(buf.b, nullptr);
    EXPECT_EQ(buf.text(), kHeader);
    EXPECT_EQ(buf.b->strLen, 65u);
    // Created with 64 bytes; the 65 characters made it grow by the rule.
    EXPECT_EQ(buf.b->bufSize, 128u);
  }
  // The header depends on the flag being equal to 1, not on its lowest bit: 0xFFFF has that bit
  // set and still gives an empty text.
  for (uint16_t flag : {0, 2, 0xFFFF}) {
    Buf buf(10, flag);
    ASSERT_NE(buf.b, nullptr);
    EXPECT_EQ(buf.b->bufSize, 64u);
    EXPECT_EQ(buf.text(), "");
    EXPECT_EQ(buf.b->pStr[0], '\0');
  }
  // 1000 bytes hold the header and its terminator, so the size stays as requested and no growth is
  // seen.
  Buf big(1000, 1);
  EXPECT_EQ(big.b->bufSize, 1000u);
  EXPECT_EQ(big.text(), kHeader);
  EXPECT_EQ(std::string(XGBUF_HEADER_TEXT), kHeader);
}

TEST(XGBufLifecycle, ReAllocContentTakesExactlyTheCapacity) {
  EXPECT_EQ(XGBufReAllocContent(nullptr, 100, 1), nullptr);
  Buf buf(10, 1);
  XGBufCatEmptyNode(buf.b, "a", nullptr);
  // Asking for 5 after a larger text checks two things: the old contents are dropped, not cut to
  // fit, and the size is 5 rather than the 64 that XGBufAlloc would give.
  char* text = XGBufReAllocContent(buf.b, 5, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text, buf.b->pStr);
  EXPECT_EQ(buf.b->bufSize, 5u);
  EXPECT_EQ(buf.text(), "");
  text = XGBufReAllocContent(buf.b, 300, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(buf.b->bufSize, 300u);
  EXPECT_EQ(buf.text(), kHeader);
  // Capacity 0 creates nothing: the old text is gone and appends do nothing.
  EXPECT_EQ(XGBufReAllocContent(buf.b, 0, 1), nullptr);
  EXPECT_EQ(buf.b->pStr, nullptr);
  // An append to a record without text reports success, so a caller can't tell from the status
  // that nothing was written.
  EXPECT_EQ(XGBufCatEmptyNode(buf.b, "a", nullptr), SM_STATUS_SUCCESS);
  EXPECT_EQ(buf.b->pStr, nullptr);
  // The record stays usable.
  ASSERT_NE(XGBufReAllocContent(buf.b, 8, 0), nullptr);
  // The tag has 10 characters and needs 11 bytes, more than the 8 just allocated, so this also
  // shows that a record rebuilt after capacity 0 can grow again.
  XGBufCatEmptyNode(buf.b, "abcdef", nullptr);
  EXPECT_EQ(buf.text(), "<abcdef />");
}

TEST(XGBufLifecycle, FreeKeepsTheTextOnlyWithFlag1) {
  EXPECT_EQ(XGBufFree(nullptr, 1), nullptr);
  EXPECT_EQ(XGBufFree(nullptr, 0), nullptr);
  XGBuf* b = XGBufAlloc(0, 0);
  ASSERT_NE(b, nullptr);
  XGBufCatEmptyNode(b, "kept", nullptr);
  // With flag 1 the record is gone but its text now belongs to the caller, who must release it
  // with XGBufFreeContent. Don't touch b after this call.
  char* text = XGBufFree(b, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "<kept />");
  XGBufFreeContent(text);
  XGBufFreeContent(nullptr);
  // Any other flag frees the text with the record (the leak checker of the
  // sanitizer build sees a text left behind).
  for (uint16_t flag : {0, 2}) {
    // The record is created with the header so that there is a text to leave behind if the free
    // misses it.
    b = XGBufAlloc(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(XGBufFree(b, flag), nullptr);
  }
}

TEST(XGBufTags, ExactText) {
  Buf attrs;
  // The size of 2 counts the terminator of "1". String sizes are passed this way throughout these
  // tests, except where a case is about a wrong size.
  XGBufCatAttribute(attrs.b, "x", "1", 2, XLT_TYPE_ASTRING, nullptr);
  const uint16_t yes = 1;
  XGBufCatAttribute(attrs.b, "y", &yes, sizeof yes, XLT_TYPE_BOOLN, nullptr);
  EXPECT_EQ(attrs.text(), "x=\"1\" y=\"true\"");
  // An allocated list of length 0 must act like a null list. If only the pointer were tested, the
  // tag would get a stray space, as in "<a >".
  Buf emptyList;

  struct Case {
    const char* what;
    int op;  // 0 begin, 1 end, 2 empty
    const SSUTF8Str* list;
    const char* text;
  } cases[] = {
      {"begin, no list", 0, nullptr, "<a>"},
      {"begin, empty list", 0, emptyList.b, "<a>"},
      {"begin, list", 0, attrs.b, "<a x=\"1\" y=\"true\">"},
      {"end", 1, nullptr, "</a>"},
      {"empty, no list", 2, nullptr, "<a />"},
      {"empty, empty list", 2, emptyList.b, "<a />"},
      {"empty, list", 2, attrs.b, "<a x=\"1\" y=\"true\" />"},
  };
  // Each row runs its operation three times: with good arguments, with a null name and with a null
  // buffer. The op number picks the same function in all three, so a new operation must be added
  // to each of the conditionals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buf buf;
    const int32_t status = c.op == 0   ? XGBufCatBeginNode(buf.b, "a", c.list)
                           : c.op == 1 ? XGBufCatEndNode(buf.b, "a")
                                       : XGBufCatEmptyNode(buf.b, "a", c.list);
    EXPECT_EQ(status, SM_STATUS_SUCCESS);
    EXPECT_EQ(buf.text(), c.text);
    // Null buffer or name: 271 and nothing written.
    Buf other;
    EXPECT_EQ(c.op == 0   ? XGBufCatBeginNode(other.b, nullptr, c.list)
              : c.op == 1 ? XGBufCatEndNode(other.b, nullptr)
                          : XGBufCatEmptyNode(other.b, nullptr, c.list),
              SM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(c.op == 0   ? XGBufCatBeginNode(nullptr, "a", c.list)
              : c.op == 1 ? XGBufCatEndNode(nullptr, "a")
                          : XGBufCatEmptyNode(nullptr, "a", c.list),
              SM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(other.text(), "");
  }
}

TEST(XGBufTags, ElementsReadAsDocumented) {
  Buf buf;
  const uint32_t five = 5;
  XGBufCatBeginNode(buf.b, "a", nullptr);
  EXPECT_EQ(XGBufCatNodeValue(buf.b, &five, sizeof five, XLT_TYPE_U32, nullptr), 0);
  XGBufCatEndNode(buf.b, "a");
  EXPECT_EQ(buf.text(), "<a>5</a>");

  // Names and attribute text are copied unchanged, without tests.
  Buf raw;
  // The list is a local struct, so SSUTF8StrFree below has just its text to release. The text is
  // put in directly rather than through XGBufCatAttribute, which writes double quotes and could
  // not produce this single-quoted form.
  SSUTF8Str list{nullptr, 0, 0};
  SSUTF8StrAlloc(&list, 4);
  SSUTF8StrNCatUTF8Str(&list, "k='<&'", 0);
  XGBufCatEmptyNode(raw.b, "n<&", &list);
  EXPECT_EQ(raw.text(), "<n<& k='<&' />");
  SSUTF8StrFree(&list);

  Buf d;
  XGBufCatEmptyNode(d.b, "d", nullptr);
  EXPECT_EQ(d.text(), "<d />");
}

// The begin tag is written before the value is tried, so a failed value leaves the element open
// and its status is returned. A null value is the exception: XGBufCatNodeValue reports
// SM_STATUS_NOT_FOUND for it, but XGBufCatNode closes the element and returns 0. A caller that
// gets an error therefore has an unfinished element in the buffer.
TEST(XGBufCatNode, ValueStatusDecidesTheEndTag) {
  const uint32_t seven = 7;
  struct Case {
    const char* what;
    const void* value;
    uint8_t type;
    int32_t status;
    const char* text;
  } cases[] = {
      {"value", &seven, XLT_TYPE_U32, 0, "<e k=\"v\">7</e>"},
      {"no value: written empty", nullptr, XLT_TYPE_U32, 0, "<e k=\"v\"></e>"},
      {"type 15: left open", &seven, 15, SM_STATUS_UNSUCCESSFUL, "<e k=\"v\">"},
      {"type 33: left open", &seven, 33, SM_STATUS_BAD_ARGUMENT, "<e k=\"v\">"},
  };
  Buf attrs;
  XGBufCatAttribute(attrs.b, "k", "v", 2, XLT_TYPE_ASTRING, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buf buf;
    EXPECT_EQ(XGBufCatNode(buf.b, "e", attrs.b, c.value, 4, c.type, nullptr), c.status);
    EXPECT_EQ(buf.text(), c.text);
  }
  Buf buf;
  EXPECT_EQ(XGBufCatNode(buf.b, nullptr, nullptr, &seven, 4, XLT_TYPE_U32, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(XGBufCatNode(nullptr, "e", nullptr, &seven, 4, XLT_TYPE_U32, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(buf.text(), "");
}

// Argument checks come before any output, so the three refused calls leave the list empty. After
// that the name and opening quote go in before the value, so a bad type still leaves a complete,
// empty attribute such as b="". The separating space is written when the list already has text, so
// the first attribute has none.
TEST(XGBufCatAttribute, SeparatorQuotesAndFailures) {
  Buf list;
  const uint32_t v = 9;
  EXPECT_EQ(XGBufCatAttribute(nullptr, "a", &v, 4, XLT_TYPE_U32, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(XGBufCatAttribute(list.b, nullptr, &v, 4, XLT_TYPE_U32, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  // A null value is a missing argument here, not "no value".
  EXPECT_EQ(XGBufCatAttribute(list.b, "a", nullptr, 4, XLT_TYPE_U32, nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(list.text(), "");
  EXPECT_EQ(XGBufCatAttribute(list.b, "a", &v, 4, XLT_TYPE_U32, nullptr), 0);
  EXPECT_EQ(list.text(), "a=\"9\"");
  // The closing quote follows whatever the value's status.
  EXPECT_EQ(XGBufCatAttribute(list.b, "b", &v, 4, 15, nullptr), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(XGBufCatAttribute(list.b, "c", &v, 4, 38, nullptr), SM_STATUS_BAD_ARGUMENT);
  // Level 1 is needed here because the value holds a double quote, which would otherwise end the
  // attribute early.
  const XGBufValueFormat esc = format(0, 1);
  EXPECT_EQ(XGBufCatAttribute(list.b, "d", "\"'", 3, XLT_TYPE_ASTRING, &esc), 0);
  EXPECT_EQ(list.text(), "a=\"9\" b=\"\" c=\"\" d=\"&quot;&apos;\"");
}

TEST(XGBufCatNodeValue, EveryTranslatedType) {
  // Just 1 counts as true; 2 is non-zero and still gives "false".
  const uint16_t t = 1, f = 2;
  // Signed values are widened with their sign to 32 bits before the digits are made. So -1 in one
  // byte prints as 0xffffffff and as 32 binary ones, while the unsigned byte 255 gives 8 ones.
  const int8_t s8 = -1;
  const int16_t s16 = -300;
  const int32_t s32 = INT32_MIN;
  const int64_t s64 = INT64_MIN;
  const uint8_t u8 = 255;
  const uint16_t u16 = 65535;
  const uint32_t u32 = UINT32_MAX;
  const uint64_t u64 = UINT64_MAX;
  // Doubles are written with three decimals: -1234.5678 rounds to -1234.568. 1e300 has 301 digits
  // before the point, so its text of 305 characters can't fit a first try of 32.
  const double d = 2.0, neg = -1234.5678, huge = 1e300;
  const uint32_t ja = 0x0411;
  const time_t epoch = 86400 * 365;
  char when[26];
  // The expected text comes from TimeToUTF8Str itself, so the time row checks that both give the
  // same text, not how a date is spelled.
  ASSERT_EQ(TimeToUTF8Str(&epoch, when), 0);
  const unsigned char block[] = {0x01, 0xAB};
  const std::string hugeText = [&] {
    char s[400];
    std::snprintf(s, sizeof s, "%.3f", huge);
    return std::string(s);
  }();

  struct Case {
    const char* what;
    const void* value;
    uint32_t size;
    uint8_t type;
    uint16_t flags;
    std::string text;
  } cases[] = {
      {"bool true", &t, 2, XLT_TYPE_BOOLN, 0, "true"},
      {"bool 2", &f, 2, XLT_TYPE_BOOLN, 0, "false"},
      {"s8", &s8, 1, XLT_TYPE_S8, 0, "-1"},
      {"s8 hex", &s8, 1, XLT_TYPE_S8, XLT_FORMAT_HEX, "0xffffffff"},
      {"s8 octal", &s8, 1, XLT_TYPE_S8, XLT_FORMAT_OCTAL, "37777777777"},
      {"s8 binary digits (retry)", &s8, 1, XLT_TYPE_S8, XLT_FORMAT_BINARY, std::string(32, '1')},
      {"s16", &s16, 2, XLT_TYPE_S16, 0, "-300"},
      {"s32", &s32, 4, XLT_TYPE_S32, 0, "-2147483648"},
      {"s32 binary digits", &s32, 4, XLT_TYPE_S32, XLT_FORMAT_BINARY, "1" + std::string(31, '0')},
      {"s64 (decimal whatever the format)", &s64, 8, XLT_TYPE_S64, XLT_FORMAT_HEX,
       "-9223372036854775808"},
      {"u8", &u8, 1, XLT_TYPE_U8, 0, "255"},
      {"u8 binary digits (retry)", &u8, 1, XLT_TYPE_U8, XLT_FORMAT_BINARY, "11111111"},
      {"u16", &u16, 2, XLT_TYPE_U16, XLT_FORMAT_DECIMAL, "65535"},
      {"u32", &u32, 4, XLT_TYPE_U32, 0, "4294967295"},
      {"u32 hex", &u32, 4, XLT_TYPE_U32, XLT_FORMAT_HEX, "0xffffffff"},
      {"u32 binary digits", &u32, 4, XLT_TYPE_U32, XLT_FORMAT_BINARY, std::string(32, '1')},
      {"u64", &u64, 8, XLT_TYPE_U64, 0, "18446744073709551615"},
      {"double", &d, 8, XLT_TYPE_D64, 0, "2.000"},
      {"negative double", &neg, 8, XLT_TYPE_D64, 0, "-1234.568"},
      {"double longer than 32 (retry)", &huge, 8, XLT_TYPE_D64, 0, hugeText},
      {"language", &ja, 4, XLT_TYPE_LANGID, 0, "ja"},
      {"time", &epoch, sizeof epoch, XLT_TYPE_TIME, 0, when},
      {"block", block, 2, XLT_TYPE_BINARY, 0, "01AB"},
      {"block hex list", block, 2, XLT_TYPE_BINARY, XLT_FORMAT_HEX, "0x01,0xAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XGBufValueFormat fmt = format(c.flags);
    // Rows with flags 0 pass no format record at all, so they also cover the default format of
    // each type.
    const Written w = write(c.value, c.size, c.type, c.flags ? &fmt : nullptr);
    EXPECT_EQ(w.status, SM_STATUS_SUCCESS);
    EXPECT_EQ(w.text, c.text);
  }
}

TEST(XGBufCatNodeValue, BlockHexDumpAndFailures) {
  const unsigned char block[20] = {0x41, 0x42};
  const XGBufValueFormat dump = format(XLT_FORMAT_BINARY);
  Written w = write(block, sizeof block, XLT_TYPE_BINARY, &dump);
  EXPECT_EQ(w.status, 0);
  // The 20 bytes fill one dump line and start a second. The short line is padded to the same 81
  // characters, which gives 162. The 18 characters compared next are the 12 of the offset column
  // and three for each of the first two bytes.
  EXPECT_EQ(w.text.size(), 2u * 81);
  EXPECT_EQ(w.text.substr(0, 18), "0x00000000: 41 42 ");
  // An empty block has no text; an octal block format is refused.
  EXPECT_EQ(write(block, 0, XLT_TYPE_BINARY).status, SM_STATUS_UNSUCCESSFUL);
  const XGBufValueFormat octal = format(XLT_FORMAT_OCTAL);
  w = write(block, 2, XLT_TYPE_BINARY, &octal);
  EXPECT_EQ(w.status, SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(w.text, "");
}

// Walks the whole range of the type byte and skips the types that are translated. Type 36 lies
// between the two refused ranges but is expected to be merely unknown, like 15, so don't join the
// ranges into 33 to 40.
TEST(XGBufCatNodeValue, RefusedAndUnknownTypesAppendNothing) {
  // Eight bytes wide to match the declared size, so a type that wrongly reads its value stays
  // within the variable.
  const uint64_t value = 1;
  for (int type = 0; type <= 255; ++type) {
    const bool refused = (type >= 33 && type <= 35) || (type >= 37 && type <= 40);
    const bool handled = type <= 14 || (type >= 48 && type <= 50);
    if (handled) continue;
    SCOPED_TRACE(type);
    const Written w = write(&value, 8, static_cast<uint8_t>(type));
    EXPECT_EQ(w.status, refused ? SM_STATUS_BAD_ARGUMENT : SM_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(w.text, "");
  }
}

TEST(XGBufCatNodeValue, NullArguments) {
  const uint32_t v = 1;
  EXPECT_EQ(XGBufCatNodeValue(nullptr, &v, 4, XLT_TYPE_U32, nullptr), SM_STATUS_INVALID_PARAMETER);
  // The list mixes translated types with 15 and 33. Those two have statuses of their own for a
  // real value, so getting SM_STATUS_NOT_FOUND shows that the null value is tested before the
  // type.
  for (uint8_t type : {0, 7, 12, 13, 14, 15, 33, 48, 49, 50}) {
    SCOPED_TRACE(static_cast<int>(type));
    const Written w = write(nullptr, 4, type);
    EXPECT_EQ(w.status, SM_STATUS_NOT_FOUND);
    EXPECT_EQ(w.text, "");
  }
  // A pointer type whose string pointer is null has no value either.
  const char* none = nullptr;
  const uint16_t* noneU = nullptr;
  EXPECT_EQ(write(&none, 4, XGBUF_TYPE_ASTRING_PTR).status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(write(&none, 4, XGBUF_TYPE_ASTRING_PTR2).status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(write(&noneU, 4, XGBUF_TYPE_USTRING_PTR).status, SM_STATUS_NOT_FOUND);
}

TEST(XGBufCatNodeValue, OnlyTheFormatByteOfFmtFlagsCounts) {
  // Low bits would turn a one-byte value into a four-byte type (5 | 2 = 7)
  // read past the value: the sanitizer build sees such a read on the heap.
  auto* u8 = static_cast<uint8_t*>(std::malloc(1));
  *u8 = 7;
  const XGBufValueFormat stray = format(0x0002);
  EXPECT_EQ(write(u8, 1, XLT_TYPE_U8, &stray).text, "7");
  // The counterpart of the line above: dropping the stray low bits must not drop the hex format
  // along with them.
  const XGBufValueFormat strayHex = format(XLT_FORMAT_HEX | 0x0002);
  EXPECT_EQ(write(u8, 1, XLT_TYPE_U8, &strayHex).text, "0x7");
  std::free(u8);
}

// The declared size includes the terminator, so size 3 of "abcdef" gives "ab". Sizes 0 and 1 leave
// no length: the plain text is then taken whole, and it stays unescaped even at level 1, in line
// with XGEscapeXMLUTF8Str returning null for length 0. Each level escapes the leading & again, so
// level n turns "&" into & followed by n times "amp;", up to 16.
TEST(XGBufCatNodeValue, UTF8Strings) {
  const char* p = "a<b";
  struct Case {
    const char* what;
    const void* value;
    uint32_t size;
    uint8_t type;
    uint8_t level;
    const char* text;
  } cases[] = {
      {"escaped", "a<b", 4, XLT_TYPE_ASTRING, 1, "a&lt;b"},
      {"not escaped", "a<b", 4, XLT_TYPE_ASTRING, 0, "a<b"},
      {"size 0: whole string, unescaped", "a<b", 0, XLT_TYPE_ASTRING, 1, "a<b"},
      {"size 1: whole string, unescaped", "a<b", 1, XLT_TYPE_ASTRING, 1, "a<b"},
      {"size 0, not escaped", "a<b", 0, XLT_TYPE_ASTRING, 0, "a<b"},
      {"level 2", "&", 2, XLT_TYPE_ASTRING, 2, "&amp;amp;"},
      {"level 17 as 16", "&", 2, XLT_TYPE_ASTRING, 17,
       "&amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;"},
      {"empty", "", 1, XLT_TYPE_ASTRING, 1, ""},
      // The plain text stops at the declared size; the escape, as
      // XGEscapeXMLUTF8Str, takes the size only to start from and escapes
      // the string to its terminator.
      {"size shorter than the string", "abcdef", 3, XLT_TYPE_ASTRING, 0, "ab"},
      {"escaped, size shorter", "a<c&d", 3, XLT_TYPE_ASTRING, 1, "a&lt;c&amp;d"},
      {"escaped twice, size shorter", "a<c", 2, XLT_TYPE_ASTRING, 2, "a&amp;lt;c"},
      {"pointer, escaped, size shorter", &p, 2, XGBUF_TYPE_ASTRING_PTR2, 1, "a&lt;b"},
      {"pointer 48", &p, 4, XGBUF_TYPE_ASTRING_PTR, 1, "a&lt;b"},
      {"pointer 50", &p, 4, XGBUF_TYPE_ASTRING_PTR2, 0, "a<b"},
      {"pointer, size 0", &p, 0, XGBUF_TYPE_ASTRING_PTR, 0, "a<b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XGBufValueFormat fmt = format(0, c.level);
    const Written w = write(c.value, c.size, c.type, &fmt);
    EXPECT_EQ(w.status, SM_STATUS_SUCCESS);
    EXPECT_EQ(w.text, c.text);
  }
  // Without a format record nothing is escaped.
  EXPECT_EQ(write("<>", 3, XLT_TYPE_ASTRING).text, "<>");
}

TEST(XGBufCatNodeValue, StringSizeBeyondTheTerminatorReadsNoFurther) {
  // A heap string of exactly three bytes: a copy of the declared 99 bytes
  // would read past it (the sanitizer build) and put zero bytes into the
  // text.  A size near 4 GiB must not become the escape's first capacity:
  // that allocation would fail and let the string through unescaped.
  for (uint32_t size : {100u, UINT32_MAX}) {
    // Level 0 takes the plain copy and the others the escape, so both paths meet the oversized
    // length. At level 3 the expected text is "a&amp;amp;amp;".
    for (uint8_t level : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " level " << int{level});
      char* s = static_cast<char*>(std::malloc(3));
      std::memcpy(s, "a&", 3);
      const XGBufValueFormat fmt = format(0, level);
      Buf buf;
      EXPECT_EQ(XGBufCatNodeValue(buf.b, s, size, XLT_TYPE_ASTRING, &fmt), 0);
      EXPECT_EQ(buf.text(), escapeRef("a&", level));
      // Equal lengths prove that no zero byte was copied into the middle of the text, where strlen
      // would stop early.
      EXPECT_EQ(std::strlen(buf.b->pStr), buf.b->strLen);
      std::free(s);
    }
  }
}

TEST(XGBufCatNodeValue, UCS2Strings) {
  // The text is turned into UTF-8 first and escaped byte by byte afterwards. 0xE9 becomes the
  // bytes C3 A9 and so yields two references, not a single &#x00e9;.
  const uint16_t text[] = {'<', 0xE9, 'x', 0};
  const uint16_t* p = text;
  const uint16_t empty[] = {0};
  // 0xD800 is a high surrogate with no partner. The conversion fails as a whole, so not even the
  // leading 'a' reaches the buffer.
  const uint16_t broken[] = {'a', 0xD800, 'b', 0};
  const XGBufValueFormat plain = format(0, 0);
  const XGBufValueFormat esc = format(0, 1);
  EXPECT_EQ(write(text, 0, XLT_TYPE_USTRING, &plain).text, "<\xC3\xA9x");
  EXPECT_EQ(write(text, 0, XLT_TYPE_USTRING, nullptr).text, "<\xC3\xA9x");
  EXPECT_EQ(write(text, 0, XLT_TYPE_USTRING, &esc).text, "&lt;&#x00c3;&#x00a9;x");
  EXPECT_EQ(write(&p, 0, XGBUF_TYPE_USTRING_PTR, &esc).text, "&lt;&#x00c3;&#x00a9;x");
  // An empty string is a value and succeeds with no text, unlike an empty binary block, which
  // reports SM_STATUS_UNSUCCESSFUL.
  const Written e = write(empty, 0, XLT_TYPE_USTRING, &esc);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.text, "");
  const Written b = write(broken, 0, XLT_TYPE_USTRING, &esc);
  EXPECT_EQ(b.status, SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(b.text, "");
}

TEST(XGEscapeXMLUTF8Str, ArgumentsAndLength) {
  uint32_t len = 5;
  EXPECT_EQ(XGEscapeXMLUTF8Str(nullptr, &len, 1), nullptr);
  EXPECT_EQ(XGEscapeXMLUTF8Str("a", nullptr, 1), nullptr);
  uint32_t out = 0;
  // Level 0 gives null and leaves the length alone, so null does not always mean a failed
  // allocation; the caller has to use the original text.
  EXPECT_EQ(escape("a<b", 3, 0, &out), "<null>");
  EXPECT_EQ(out, 3u);
  EXPECT_EQ(escape("a<b", 0, 1, &out), "<null>");  // no capacity to start from
  EXPECT_EQ(escape("a<b", 3, 1, &out), "a&lt;b");
  EXPECT_EQ(out, 6u);
  // The length only sizes the first text: the whole string is escaped.
  EXPECT_EQ(escape("a<b<c", 1, 1, &out), "a&lt;b&lt;c");
  EXPECT_EQ(out, 11u);
  EXPECT_EQ(escape("", 5, 1, &out), "");
  EXPECT_EQ(out, 0u);
  // Tab and newline get references like other control characters, with the hex digits in lower
  // case and padded to four.
  EXPECT_EQ(escape("\t\n", 2, 1, &out), "&#x0009;&#x000a;");
  EXPECT_EQ(escape("\xC3\xA9", 2, 1, &out), "&#x00c3;&#x00a9;");
  EXPECT_EQ(out, 16u);
}

TEST(XGEscapeXMLUTF8Str, EveryByteAtOneLevel) {
  for (int b = 1; b <= 255; ++b) {
    SCOPED_TRACE(b);
    // The trailing 'z' shows that the scan goes on correctly after the byte under test.
    const char text[] = {static_cast<char>(b), 'z', '\0'};
    uint32_t out = 0;
    const std::string expected = escapeOnce(std::string(text));
    EXPECT_EQ(escape(text, 2, 1, &out), expected);
    EXPECT_EQ(out, expected.size());
    // Checks the reference itself, so an error shared by it and the library can't pass unseen. The
    // sizes include the 'z': &quot; has 6 characters and gives 7, and a numeric reference has 8
    // and gives 9.
    const size_t want = b == '"' || b == '\''      ? 7
                        : b == '&'                 ? 6
                        : b == '<' || b == '>'     ? 5
                        : (b >= 0x20 && b <= 0x7E) ? 2
                                                   : 9;
    EXPECT_EQ(expected.size(), want);
  }
  // The zero byte ends the text (its reference would be &#x0000;).
  EXPECT_EQ(escapeOnce(std::string(1, '\0')), "&#x0000;");
  uint32_t out = 0;
  // The length of 3 covers the zero byte and the 'b', yet the scan stops at the zero byte, so the
  // length is no way to pass text with embedded zeros.
  EXPECT_EQ(escape("a\0b", 3, 1, &out), "a");
}

TEST(XGEscapeXMLUTF8Str, Levels) {
  // Holds the five named characters, two control bytes and a two-byte UTF-8 character, so each
  // branch of the escaping rule is used at every level tried.
  const std::string text = "<a href=\"x&y\">'\x01\x7f\xc3\xa9</a>";
  for (unsigned level : {1u, 2u, 3u, 16u, 17u, 100u, 255u}) {
    SCOPED_TRACE(level);
    uint32_t out = 0;
    // escapeRef has no limit of its own, so the cap of 16 is applied here; levels 17, 100 and 255
    // must all give the text of level 16.
    const std::string expected = escapeRef(text, level > 16 ? 16 : level);
    EXPECT_EQ(
        escape(text.c_str(), static_cast<uint32_t>(text.size()), static_cast<uint8_t>(level), &out),
        expected);
    EXPECT_EQ(out, expected.size());
  }
  uint32_t out = 0;
  // The first pass gives the 5 characters of &amp; and the second escapes its & again, adding 4
  // for a total of 9.
  EXPECT_EQ(escape("&", 1, 2, &out), "&amp;amp;");
  EXPECT_EQ(out, 9u);
}

}  // namespace
