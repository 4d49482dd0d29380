// Character encoding conversions: the single-character forms, the lenient
// UTF-8 reader, the size rules of the string conversions (query, exact size,
// one byte less, nothing written past the capacity) and the locale
// conversions in the C locale and in a UTF-8 locale.
#include <gtest/gtest.h>
#include <zkvqat/lxconv.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/reference_conversions.hpp"

namespace {

using U16 = std::vector<uint16_t>;

// A heap copy of exactly the text and its terminator, so that the sanitizer
// build catches any read past the terminator.
struct ExactText {
  // The length comes from size(), not from a search for a zero, so a zero byte inside the text is
  // copied too. The one extra byte is the terminator that c_str() guarantees.
  explicit ExactText(const std::string& s) : p(new char[s.size() + 1]) {
    std::memcpy(p.get(), s.c_str(), s.size() + 1);
  }
  // The pointer is borrowed and is good only while this object lives, so the tests keep the object
  // in a named variable.
  const char* get() const { return p.get(); }
  std::unique_ptr<char[]> p;
};

// The 16-bit counterpart of ExactText. The vectors hold no terminator, so the constructor adds the
// zero unit itself; an empty vector becomes an array of one zero unit.
struct ExactUnits {
  explicit ExactUnits(const U16& u) : p(new uint16_t[u.size() + 1]) {
    std::copy(u.begin(), u.end(), p.get());
    p[u.size()] = 0;
  }
  const uint16_t* get() const { return p.get(); }
  std::unique_ptr<uint16_t[]> p;
};

// Fill value for output buffers. It is also the letter 'Z', so a stray write of that letter would
// go unnoticed; keep it out of texts that are checked against the fill.
constexpr unsigned char kCanary = 0x5A;
// Bytes allocated beyond the capacity that a call is told about. A short overrun then lands in
// memory the test owns and shows up as a changed fill byte.
constexpr size_t kSlack = 16;

// Checks the half-open range from "from" up to but not including "to". An empty range counts as
// untouched.
bool untouchedFrom(const unsigned char* p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (p[i] != kCanary) return false;
  return true;
}

// ---- single characters ------------------------------------------------------

TEST(UCS4CharToUTF16Chars, FormsOneOrTwoUnits) {
  struct Case {
    uint32_t cp;
    // The number of units is also the expected count from the routine. For 0x1F600, subtracting
    // 0x10000 leaves 0xF600; its top ten bits are 0x3D and its low ten bits 0x200, which gives
    // 0xD83D and 0xDE00.
    U16 units;
  } cases[] = {
      {0x0000, {0x0000}},          {0x0041, {0x0041}},           {0xD800, {0xD800}},
      {0xDFFF, {0xDFFF}},          {0xFFFF, {0xFFFF}},           {0x10000, {0xD800, 0xDC00}},
      {0x1F600, {0xD83D, 0xDE00}}, {0x10FFFF, {0xDBFF, 0xDFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp);
    // With a null output the capacity is not a limit: zero goes in and the needed number of units
    // comes back.
    uint32_t cap = 0;
    ASSERT_EQ(UCS4CharToUTF16Chars(nullptr, &cap, c.cp), SM_STATUS_SUCCESS);
    EXPECT_EQ(cap, c.units.size());
    // One unit more than the longest form, so out[cap] is still inside the array after a pair and
    // can show that no terminator was stored.
    uint16_t out[3] = {0xEEEE, 0xEEEE, 0xEEEE};
    cap = 3;
    ASSERT_EQ(UCS4CharToUTF16Chars(out, &cap, c.cp), SM_STATUS_SUCCESS);
    ASSERT_EQ(cap, c.units.size());
    EXPECT_EQ(U16(out, out + cap), c.units);
    EXPECT_EQ(out[cap], 0xEEEE);
  }
}

// The range check applies to a size query as well, so asking for the size of 0x110000 fails
// instead of returning a count.
TEST(UCS4CharToUTF16Chars, RefusesTooLargeAndTooSmall) {
  uint32_t cap = 2;
  uint16_t out[2] = {0xEEEE, 0xEEEE};
  EXPECT_EQ(UCS4CharToUTF16Chars(out, &cap, 0x110000), SM_STATUS_BAD_OBJECT);
  EXPECT_EQ(UCS4CharToUTF16Chars(nullptr, &cap, 0x110000), SM_STATUS_BAD_OBJECT);
  // A pair needs two units. With room for one, the call must store neither half and leave the
  // capacity as it was.
  cap = 1;
  EXPECT_EQ(UCS4CharToUTF16Chars(out, &cap, 0x10000), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(cap, 1u);
  EXPECT_EQ(out[0], 0xEEEE);
  // Zero capacity together with an output pointer is a real capacity here, not a size query as it
  // is in the locale conversions.
  cap = 0;
  EXPECT_EQ(UCS4CharToUTF16Chars(out, &cap, 0x41), SM_STATUS_BUFFER_TOO_SMALL);
}

// The routine gets no length. A case with one unit has nothing behind it, so a second unit may be
// read only after a high surrogate, and a zero there counts as a broken pair.
TEST(UTF16CharsToUCS4Char, PairsAndBrokenPairs) {
  struct Case {
    U16 units;
    uint32_t status;
    uint32_t cp;
  } cases[] = {
      {{0x0000}, SM_STATUS_SUCCESS, 0},
      {{0x00E9}, SM_STATUS_SUCCESS, 0xE9},
      {{0xFFFF}, SM_STATUS_SUCCESS, 0xFFFF},
      {{0xD83D, 0xDE00}, SM_STATUS_SUCCESS, 0x1F600},
      {{0xDBFF, 0xDFFF}, SM_STATUS_SUCCESS, 0x10FFFF},
      {{0xDC00, 0x0041}, SM_STATUS_BAD_OBJECT, 0xDC00},
      {{0xD800, 0x0041}, SM_STATUS_BAD_OBJECT, 0xD800},
      {{0xD800, 0x0000}, SM_STATUS_BAD_OBJECT, 0xD800},
      {{0xD800, 0xD800}, SM_STATUS_BAD_OBJECT, 0xD800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units[0]);
    // The preset value matches no expected result, so the test proves that cp is written on
    // failure too: a broken pair reports its first unit as it stands.
    uint32_t cp = 0x12345678;
    EXPECT_EQ(UTF16CharsToUCS4Char(&cp, c.units.data()), c.status);
    EXPECT_EQ(cp, c.cp);
  }
}

// The cases sit on both sides of each length change. The forms hold 7, 11, 16, 21, 26 and 31 bits,
// so 0x7FF is the last two-byte value and 0x800 the first of three. Surrogates and values above
// 0x10FFFF are encoded like any others.
TEST(UCS4CharToUTF8Chars, FormsOneToSixBytes) {
  struct Case {
    uint32_t cp;
    // The zero character needs the counted constructor, because a string built from a plain
    // literal ends at its first zero and would have size 0 instead of 1.
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x110000, "\xF4\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp);
    uint32_t cap = 0;
    ASSERT_EQ(UCS4CharToUTF8Chars(nullptr, &cap, c.cp), SM_STATUS_SUCCESS);
    EXPECT_EQ(cap, c.bytes.size());
    // Two bytes more than the longest form, so the byte after a six-byte result can still be
    // examined.
    char out[8];
    std::memset(out, kCanary, sizeof out);
    cap = 6;
    ASSERT_EQ(UCS4CharToUTF8Chars(out, &cap, c.cp), SM_STATUS_SUCCESS);
    ASSERT_EQ(cap, c.bytes.size());
    EXPECT_EQ(std::string(out, cap), c.bytes);
    EXPECT_EQ(static_cast<unsigned char>(out[cap]), kCanary) << "no terminator is stored";

    // One byte less stores nothing and keeps the capacity.
    std::memset(out, kCanary, sizeof out);
    // For the one-byte forms this is 0, so the loop also proves that zero capacity with an output
    // fails and is not taken as a query.
    cap = static_cast<uint32_t>(c.bytes.size() - 1);
    EXPECT_EQ(UCS4CharToUTF8Chars(out, &cap, c.cp), SM_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(cap, c.bytes.size() - 1);
    EXPECT_TRUE(untouchedFrom(reinterpret_cast<unsigned char*>(out), 0, sizeof out));
  }
  uint32_t cap = 6;
  char out[6];
  // The six-byte form carries 1 bit in the lead byte and 6 in each of the five others, 31 in all,
  // so the first value with bit 31 set cannot be written.
  EXPECT_EQ(UCS4CharToUTF8Chars(out, &cap, 0x80000000u), SM_STATUS_BAD_OBJECT);
  EXPECT_EQ(UCS4CharToUTF8Chars(nullptr, &cap, 0xFFFFFFFFu), SM_STATUS_BAD_OBJECT);
}

// Worked values: C1 81 gives (1 << 6) | 1 = 0x41 although one byte would do, and C3 41 gives (3 <<
// 6) | (0x41 & 0x3F) = 0xC1 although 0x41 is no following byte.
TEST(UTF8CharsToUCS4Char, DecodesLeniently) {
  struct Case {
    std::string bytes;
    uint32_t cp;
    // Bytes taken by the character. The empty text yields its terminator as a character of length
    // 1, so a loop that advances by this length must stop on the zero character itself.
    uint32_t len;
  } cases[] = {
      {"", 0, 1},
      {"A", 0x41, 1},
      {"\x7F", 0x7F, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF8\x88\x80\x80\x80", 0x200000, 5},
      {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
      // Overlong forms decode to their value.
      {"\xC0\x80", 0, 2},
      {"\xC1\x81", 0x41, 2},
      {"\xE0\x80\x80", 0, 3},
      {"\xF0\x80\x80\x80", 0, 4},
      // Following bytes are not checked for 10xxxxxx: only their low six bits count.
      {"\xC3\x41", 0xC1, 2},
      {"\xE2\xC2\xAC", 0x20AC, 3},
      // Only the form's bytes are read.
      {"\xC3\xA9\xFF", 0xE9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ExactText text(c.bytes);
    uint32_t cp = 0x12345678;
    uint32_t len = 99;
    ASSERT_EQ(UTF8CharsToUCS4Char(&cp, text.get(), &len), SM_STATUS_SUCCESS);
    EXPECT_EQ(cp, c.cp);
    EXPECT_EQ(len, c.len);
  }
}

// A zero byte where a following byte is due ends the sequence as broken. "\xFC" announces six
// bytes but the allocation holds two, so a reader that fetched all six before checking would leave
// the buffer.
TEST(UTF8CharsToUCS4Char, RefusesBrokenSequencesWithoutReadingPastTheTerminator) {
  const std::string cases[] = {
      "\x80",
      "\xBF",
      "\xFE",
      "\xFF",
      "\xFE\x80\x80\x80\x80\x80\x80",
      // A lead byte whose sequence meets the terminator.
      "\xC3",
      "\xE2\x82",
      "\xF0\x9F\x98",
      "\xF8\x88\x80\x80",
      "\xFC\x84\x80\x80\x80",
      "\xE2",
      "\xFC",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    ExactText text(c);
    uint32_t cp = 0x12345678;
    uint32_t len = 99;
    EXPECT_EQ(UTF8CharsToUCS4Char(&cp, text.get(), &len), SM_STATUS_BAD_OBJECT);
    // A failed decode stores 0 over the preset. This differs from UTF16CharsToUCS4Char, which
    // hands back the offending unit.
    EXPECT_EQ(cp, 0u);
  }
}

// ---- strings ------------------------------------------------------------------

struct Pair {
  // Neither member includes its terminator, so expected sizes add it: utf8.size() + 1 bytes one
  // way and 2 * ucs2.size() + 2 bytes the other.
  U16 ucs2;
  std::string utf8;
};

// Shared by both directions, so add only text that converts both ways without loss. The last entry
// has 17 ASCII characters before U+00E9: two blocks of eight and one left over, then a single
// ASCII character at the end.
const Pair kValidPairs[] = {
    {{}, ""},
    {{'A'}, "A"},
    {{0xE9}, "\xC3\xA9"},
    {{0x20AC}, "\xE2\x82\xAC"},
    {{0xFFFF}, "\xEF\xBF\xBF"},
    {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {{'h', 0xE9, 0x20AC, 0xDBFF, 0xDFFF, '!'}, "h\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF!"},
    {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xE9,
      'x'},
     "0123456789abcdefg\xC3\xA9x"},
};

// Sizes are in bytes and count the terminator. The mixed entry with 'h' and '!' needs 1 + 2 + 3 +
// 4 + 1 bytes of text plus 1, so the query returns 12.
TEST(UCS2StrToUTF8Str, SizeQueryThenExactSizeThenOneByteLess) {
  for (const Pair& c : kValidPairs) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    ExactUnits in(c.ucs2);
    uint32_t size = 0;
    ASSERT_EQ(UCS2StrToUTF8Str(nullptr, &size, in.get()), SM_STATUS_SUCCESS);
    ASSERT_EQ(size, c.utf8.size() + 1);

    std::vector<unsigned char> out(size + kSlack, kCanary);
    uint32_t given = size;
    ASSERT_EQ(UCS2StrToUTF8Str(reinterpret_cast<char*>(out.data()), &given, in.get()),
              SM_STATUS_SUCCESS);
    EXPECT_EQ(given, size);
    // The string is built up to the first zero byte, so this comparison also depends on the
    // terminator having been stored.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), c.utf8);
    EXPECT_TRUE(untouchedFrom(out.data(), size, out.size()));

    std::fill(out.begin(), out.end(), kCanary);
    // For the empty text this makes the capacity 0, which must still be refused because an output
    // is given.
    given = size - 1;
    EXPECT_EQ(UCS2StrToUTF8Str(reinterpret_cast<char*>(out.data()), &given, in.get()),
              SM_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(given, size - 1) << "a failed call leaves the size alone";
    // The check starts at the capacity, not at 0, because a call that runs out of room may already
    // have stored the characters that fit.
    EXPECT_TRUE(untouchedFrom(out.data(), size - 1, out.size()));
  }
}

// The size is in bytes although the output is an array of units: "A" needs 4, and U+1F600, which
// takes a pair, needs 6.
TEST(UTF8StrToUCS2Str, SizeQueryThenExactSizeThenOneByteLess) {
  for (const Pair& c : kValidPairs) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    ExactText in(c.utf8);
    uint32_t size = 0;
    ASSERT_EQ(UTF8StrToUCS2Str(nullptr, &size, in.get()), SM_STATUS_SUCCESS);
    ASSERT_EQ(size, 2 * c.ucs2.size() + 2);

    // The buffer is kept as bytes because capacities may be odd, and a stray half unit must be
    // visible too.
    std::vector<unsigned char> raw(size + kSlack, kCanary);
    auto* out = reinterpret_cast<uint16_t*>(raw.data());
    uint32_t given = size;
    ASSERT_EQ(UTF8StrToUCS2Str(out, &given, in.get()), SM_STATUS_SUCCESS);
    EXPECT_EQ(given, size);
    EXPECT_EQ(U16(out, out + c.ucs2.size()), c.ucs2);
    EXPECT_EQ(out[c.ucs2.size()], 0);
    EXPECT_TRUE(untouchedFrom(raw.data(), size, raw.size()));

    std::fill(raw.begin(), raw.end(), kCanary);
    // The need is even, so this capacity is odd and its last byte cannot hold a unit. For "A" the
    // need is 4 and 3 is given: one unit fits.
    given = size - 1;
    EXPECT_EQ(UTF8StrToUCS2Str(out, &given, in.get()), SM_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(given, size - 1);
    // Two bytes less than the need, not one: the odd byte inside the capacity must stay untouched
    // as well, so the terminator is never half written.
    EXPECT_TRUE(untouchedFrom(raw.data(), size - 2, raw.size()));
  }
}

// The input and the size pointer are both required even when the other arguments are good, and a
// refused call leaves the caller's size unchanged.
TEST(StringConversions, NullInputOrSizeIs271) {
  const uint16_t units[] = {'a', 0};
  char out8[8];
  uint16_t out16[8];
  uint32_t size = sizeof out8;
  EXPECT_EQ(UCS2StrToUTF8Str(out8, &size, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(UCS2StrToUTF8Str(out8, nullptr, units), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(UTF8StrToUCS2Str(out16, &size, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(UTF8StrToUCS2Str(out16, nullptr, "a"), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(size, sizeof out8);
}

// The terminator needs room of its own, so no output buffer is too small to matter: even "" takes
// one byte or one whole unit.
TEST(StringConversions, ZeroCapacityWithAnOutputIsTooSmallEvenForTheEmptyText) {
  const uint16_t empty16[] = {0};
  char out8[1] = {'x'};
  uint16_t out16[1] = {0xEEEE};
  uint32_t size = 0;
  EXPECT_EQ(UCS2StrToUTF8Str(out8, &size, empty16), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(UTF8StrToUCS2Str(out16, &size, ""), SM_STATUS_BUFFER_TOO_SMALL);
  size = 1;  // half a unit is no unit
  EXPECT_EQ(UTF8StrToUCS2Str(out16, &size, ""), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(out8[0], 'x');
  EXPECT_EQ(out16[0], 0xEEEE);
}

// The size query walks the text by the same rules, so it fails as well and leaves the size at 0.
// In {'A', 'B', 0xD800} the terminator stands where the second half should be and must not be
// taken for one.
TEST(UCS2StrToUTF8Str, UnpairedSurrogatesAre257AndKeepWhatWasStored) {
  const U16 cases[] = {
      {0xDC00}, {'A', 'B', 0xDC00}, {'A', 'B', 0xD800}, {'A', 'B', 0xD800, 'C'}, {0xD800, 0xD800},
  };
  for (const U16& c : cases) {
    ExactUnits in(c);
    uint32_t size = 0;
    EXPECT_EQ(UCS2StrToUTF8Str(nullptr, &size, in.get()), SM_STATUS_BAD_OBJECT);
    EXPECT_EQ(size, 0u);
    char out[16];
    std::memset(out, kCanary, sizeof out);
    size = sizeof out;
    EXPECT_EQ(UCS2StrToUTF8Str(out, &size, in.get()), SM_STATUS_BAD_OBJECT);
    EXPECT_EQ(size, sizeof out);
    // Only the cases that begin with "AB" have characters before the fault. Those stay in the
    // buffer without a terminator, so after a failure the output must not be read as a string.
    if (c[0] == 'A') {
      EXPECT_EQ(std::string(out, 2), "AB");
      EXPECT_EQ(static_cast<unsigned char>(out[2]), kCanary) << "no terminator after a failure";
    }
  }
}

// Some of these are well formed for UTF8CharsToUCS4Char, which reads F8 88 80 80 80 as 0x200000.
// They fail here because a surrogate pair reaches no higher than U+10FFFF.
TEST(UTF8StrToUCS2Str, MalformedOrBeyondUTF16Is257) {
  const std::string cases[] = {
      "\x80",
      "ab\xBF",
      "\xFE",
      "\xFF",
      "abc\xC3",
      "\xE2\x82",
      "\xF4\x90\x80\x80",  // U+110000
      "\xF7\xBF\xBF\xBF",
      "\xF8\x88\x80\x80\x80",
      "\xFD\xBF\xBF\xBF\xBF\xBF",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    ExactText in(c);
    uint32_t size = 0;
    EXPECT_EQ(UTF8StrToUCS2Str(nullptr, &size, in.get()), SM_STATUS_BAD_OBJECT);
    EXPECT_EQ(size, 0u);
    uint16_t out[16];
    size = sizeof out;
    EXPECT_EQ(UTF8StrToUCS2Str(out, &size, in.get()), SM_STATUS_BAD_OBJECT);
    EXPECT_EQ(size, sizeof out);
  }
}

// These results need not convert back: UCS2StrToUTF8Str refuses the lone 0xD800, and a zero unit
// inside the text would end its input early.
TEST(UTF8StrToUCS2Str, LenientFormsPassThrough) {
  struct Case {
    // The letter B stands in a literal of its own because a hexadecimal escape takes in all the
    // hex digits that follow it, and B is one.
    std::string utf8;
    U16 ucs2;
  } cases[] = {
      // An overlong zero is a zero unit inside the text.
      {"A\xC0\x80"
       "B",
       {'A', 0, 'B'}},
      {"\xC1\x81", {'A'}},
      // Surrogate code points are stored like any other.
      {"\xED\xA0\x80", {0xD800}},
      {"\xF0\x80\x81\x81", {'A'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    ExactText in(c.utf8);
    uint16_t out[8];
    uint32_t size = sizeof out;
    ASSERT_EQ(UTF8StrToUCS2Str(out, &size, in.get()), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 2 * c.ucs2.size() + 2);
    EXPECT_EQ(U16(out, out + c.ucs2.size()), c.ucs2);
  }
}

// Every capacity from 0 to the need: success exactly at the need, otherwise 16
// with every character that fits stored and nothing past the capacity.  The
// texts are long enough for the eight-byte ASCII path.
TEST(StringConversions, EveryCapacityStoresWhatFitsAndNoMore) {
  // The first text is four blocks of eight and five characters more. The second breaks its ASCII
  // runs after nine characters, once with a two-byte character and once with a pair, so capacities
  // end inside runs and inside characters.
  const Pair texts[] = {
      {U16(37, 'a'), std::string(37, 'a')},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',    0xE9,   'j',
        'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 0xD83D, 0xDE00, 's'},
       "abcdefghi\xC3\xA9jklmnopqr\xF0\x9F\x98\x80s"},
  };
  for (const Pair& t : texts) {
    // In bytes, terminator included: 76 for the 37 letters and 46 for the 22 units of the second
    // text.
    const uint32_t need16 = static_cast<uint32_t>(2 * t.ucs2.size() + 2);
    ExactText in8(t.utf8);
    for (uint32_t cap = 1; cap <= need16; ++cap) {
      SCOPED_TRACE(cap);
      std::vector<unsigned char> raw(cap + kSlack, kCanary);
      auto* out = reinterpret_cast<uint16_t*>(raw.data());
      uint32_t size = cap;
      const uint32_t st = UTF8StrToUCS2Str(out, &size, in8.get());
      EXPECT_EQ(st, cap == need16 ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL);
      EXPECT_TRUE(untouchedFrom(raw.data(), cap, raw.size()));
      if (st != SM_STATUS_SUCCESS) {
        // Units of whole characters that fit; a pair needs both halves.
        size_t fit = std::min<size_t>(cap / 2, t.ucs2.size());
        // A capacity that ends between the halves must not hold the first half alone. In the
        // second text 0xD83D is unit 19, so 40 bytes have room for 20 units but only 19 are
        // expected.
        if (fit > 0 && fit < t.ucs2.size() && t.ucs2[fit - 1] == 0xD83D) --fit;
        EXPECT_EQ(U16(out, out + fit), U16(t.ucs2.begin(), t.ucs2.begin() + fit));
      }
    }
    const uint32_t need8 = static_cast<uint32_t>(t.utf8.size() + 1);
    ExactUnits in16(t.ucs2);
    for (uint32_t cap = 1; cap <= need8; ++cap) {
      SCOPED_TRACE(cap);
      std::vector<unsigned char> out(cap + kSlack, kCanary);
      uint32_t size = cap;
      const uint32_t st = UCS2StrToUTF8Str(reinterpret_cast<char*>(out.data()), &size, in16.get());
      EXPECT_EQ(st, cap == need8 ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL);
      EXPECT_TRUE(untouchedFrom(out.data(), cap, out.size()));
    }
  }
}

// Reference encoders for the round trip: plain, one code point at a time.
std::string refUTF8(const std::vector<uint32_t>& cps) {
  // The code points must be valid on entry: neither surrogates nor values above 0x10FFFF are
  // filtered out here.
  std::string s;
  for (uint32_t c : cps) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      // Shifts bind tighter than | and &, so this is 0xC0 | (c >> 6). U+00E9 gives 0xC0 | 3 = 0xC3
      // and 0x80 | 0x29 = 0xA9.
      s += static_cast<char>(0xC0 | c >> 6);
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | c >> 12);
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | c >> 18);
      s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// The matching UTF-16 encoder, fed the same list as refUTF8 so that the two results describe one
// text. For 0x10FFFF the offset is 0xFFFFF, whose halves are both 0x3FF, giving 0xDBFF and 0xDFFF.
U16 refUTF16(const std::vector<uint32_t>& cps) {
  U16 u;
  for (uint32_t c : cps) {
    if (c < 0x10000) {
      u.push_back(static_cast<uint16_t>(c));
    } else {
      u.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return u;
}

TEST(StringConversions, RandomValidTextRoundTrips) {
  // A fixed seed makes a failing run repeatable with the same standard library. The distributions
  // are not specified to the last number, so another library may draw other texts.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> lenDist(0, 120);
  std::uniform_int_distribution<int> kindDist(0, 9);
  for (int iter = 0; iter < 500; ++iter) {
    std::vector<uint32_t> cps(static_cast<size_t>(lenDist(rng)));
    for (uint32_t& c : cps) {
      // Mostly ASCII runs, with 2-, 3- and 4-byte characters between them.
      const int kind = kindDist(rng);
      // Six draws in ten are ASCII, one is a two-byte character, two are three-byte and one is
      // four-byte.
      if (kind < 6) {
        // Starts at 1 because a zero character would end the C string early and the expected sizes
        // would no longer match.
        c = std::uniform_int_distribution<uint32_t>(1, 0x7F)(rng);
      } else if (kind == 6) {
        c = std::uniform_int_distribution<uint32_t>(0x80, 0x7FF)(rng);
      } else if (kind < 9) {
        // Draws again when the value is a surrogate. As a lone unit it would make UCS2StrToUTF8Str
        // fail on the way back.
        do c = std::uniform_int_distribution<uint32_t>(0x800, 0xFFFF)(rng);
        while (c >= 0xD800 && c <= 0xDFFF);
      } else {
        c = std::uniform_int_distribution<uint32_t>(0x10000, 0x10FFFF)(rng);
      }
    }
    const std::string utf8 = refUTF8(cps);
    const U16 utf16 = refUTF16(cps);
    SCOPED_TRACE(testing::PrintToString(utf8));

    ExactText in8(utf8);
    uint32_t size = 0;
    ASSERT_EQ(UTF8StrToUCS2Str(nullptr, &size, in8.get()), SM_STATUS_SUCCESS);
    ASSERT_EQ(size, 2 * utf16.size() + 2);
    // The query answered in bytes, terminator included, so half of it is the exact number of
    // units.
    U16 ucs2(size / 2);
    ASSERT_EQ(UTF8StrToUCS2Str(ucs2.data(), &size, in8.get()), SM_STATUS_SUCCESS);
    // The stored terminator goes before the comparison, and also because ExactUnits adds one of
    // its own below.
    ucs2.pop_back();
    ASSERT_EQ(ucs2, utf16);

    ExactUnits in16(ucs2);
    size = 0;
    ASSERT_EQ(UCS2StrToUTF8Str(nullptr, &size, in16.get()), SM_STATUS_SUCCESS);
    ASSERT_EQ(size, utf8.size() + 1);
    std::string back(size, '\0');
    ASSERT_EQ(UCS2StrToUTF8Str(back.data(), &size, in16.get()), SM_STATUS_SUCCESS);
    back.pop_back();
    ASSERT_EQ(back, utf8);
  }
}

// The string conversions against references built from the single-character
// routines, one character at a time.  The texts mix long ASCII runs (the
// eight-byte path) with other characters and broken forms, so the fast paths
// must give the same status, size and stored units at every capacity.
using zkvqat_test::refUCS2ToUTF8;
using zkvqat_test::refUTF8ToUCS2;

TEST(StringConversions, FastPathsMatchTheCharacterRules) {
  std::mt19937 rng(7);
  // Both bounds are included, hence the "- 1" where an index into an array is drawn.
  auto pick = [&rng](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  // What a broken piece means depends on what follows. "\xC3" at the end of the text is cut short,
  // but before an ASCII letter it swallows that letter, since following bytes are not checked.
  const char* const pieces8[] = {"\xC3\xA9",
                                 "\xE2\x82\xAC",
                                 "\xF0\x9F\x98\x80",
                                 "\xC0\x80",
                                 "\xF4\x90\x80\x80",
                                 "\xF8\x88\x80\x80\x80",
                                 "\x80",
                                 "\xFE",
                                 "\xC3",
                                 "\xE2\x82"};
  // A 0xD800 drawn just before a 0xDC00, with no ASCII between them, forms a valid pair, so the
  // lone halves are not always errors.
  const U16 pieces16[] = {{0xE9}, {0x20AC}, {0xD83D, 0xDE00}, {0xDC00}, {0xD800}, {0xFFFF}};
  for (int iter = 0; iter < 300; ++iter) {
    std::string utf8;
    U16 ucs2;
    // No round at all gives the empty text. The special pieces of the two texts are drawn
    // separately, so utf8 and ucs2 are independent inputs and not translations of each other.
    for (uint32_t k = pick(0, 4); k > 0; --k) {
      for (uint32_t n = pick(0, 19); n > 0; --n) {
        const auto c = static_cast<uint16_t>(pick(1, 0x7F));
        utf8 += static_cast<char>(c);
        ucs2.push_back(c);
      }
      utf8 += pieces8[pick(0, std::size(pieces8) - 1)];
      const U16& u = pieces16[pick(0, std::size(pieces16) - 1)];
      ucs2.insert(ucs2.end(), u.begin(), u.end());
    }
    SCOPED_TRACE(testing::PrintToString(utf8));
    ExactText in8(utf8);
    ExactUnits in16(ucs2);
    // One byte of UTF-8 yields at most one unit, so 2 * size + 2 bytes always suffice; the bound
    // goes one unit beyond that.
    const uint32_t max16 = static_cast<uint32_t>(2 * utf8.size() + 4);
    // One unit yields at most three bytes, and a pair needs four for its two units, so 3 * size +
    // 1 always suffices; the bound goes two bytes beyond.
    const uint32_t max8 = static_cast<uint32_t>(3 * ucs2.size() + 3);
    for (uint32_t cap = 0; cap <= std::max(max16, max8); ++cap) {
      SCOPED_TRACE(cap);
      // The query runs at each capacity too, because a null output must give the same answer
      // whatever the incoming size is.
      for (bool query : {true, false}) {
        if (cap <= max16) {
          // Both buffers start out alike and have one unit beyond the capacity, so comparing them
          // whole shows wrong values, missing or extra partial output and an overrun alike.
          std::vector<uint16_t> got(cap / 2 + 1, 0xEEEE), want(cap / 2 + 1, 0xEEEE);
          uint32_t gotSize = cap, wantSize = cap;
          ASSERT_EQ(UTF8StrToUCS2Str(query ? nullptr : got.data(), &gotSize, in8.get()),
                    refUTF8ToUCS2(query ? nullptr : want.data(), &wantSize, in8.get()));
          ASSERT_EQ(gotSize, wantSize);
          ASSERT_EQ(got, want);
        }
        if (cap <= max8) {
          std::vector<char> got(cap + 1, 'Z'), want(cap + 1, 'Z');
          uint32_t gotSize = cap, wantSize = cap;
          ASSERT_EQ(UCS2StrToUTF8Str(query ? nullptr : got.data(), &gotSize, in16.get()),
                    refUCS2ToUTF8(query ? nullptr : want.data(), &wantSize, in16.get()));
          ASSERT_EQ(gotSize, wantSize);
          ASSERT_EQ(got, want);
        }
      }
    }
  }
}

// ---- locale conversions ---------------------------------------------------------

using ToUnicode = uint32_t (*)(uint16_t*, uint32_t*, const char*);
using FromUnicode = uint32_t (*)(char*, uint32_t*, const uint16_t*);
// The tests below loop over these tables, so both routines in a table are held to the same
// results.
const ToUnicode kToUnicode[] = {LocalToUnicode, ASCIIToUnicode};
const FromUnicode kFromUnicode[] = {UnicodeToLocal, UnicodeToASCII};

// Each test case is its own process; the fixture still restores the locale.
class LocaleTest : public testing::Test {
 protected:
  // A fatal assertion leaves only this function, so the test body goes on after a failed use().
  void use(const char* name) {
    // A null name only asks for the current locale. The answer is copied into a string because the
    // next setlocale call may overwrite the text it points to.
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name;
  }
  void TearDown() override {
    // Empty when use() was not called, and then there is nothing to put back.
    if (!saved_.empty()) std::setlocale(LC_CTYPE, saved_.c_str());
  }

 private:
  std::string saved_;
};

// The process keeps the default locale here: only 7-bit ASCII converts.
TEST_F(LocaleTest, CLocaleToUnicode) {
  for (ToUnicode f : kToUnicode) {
    uint32_t size = 0;
    ASSERT_EQ(f(nullptr, &size, "abc"), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 8u);
    uint16_t out[8];
    size = 0;  // a zero size with an output asks for the size too
    ASSERT_EQ(f(out, &size, "abc"), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 8u);
    // The size of 8 from the query now serves as the capacity. It is exactly the need, three
    // letters and a terminator at two bytes each, so this call converts.
    ASSERT_EQ(f(out, &size, "abc"), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(U16(out, out + 4), (U16{'a', 'b', 'c', 0}));

    size = 0;
    EXPECT_EQ(f(nullptr, &size, "caf\xE9"), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    size = sizeof out;
    EXPECT_EQ(f(out, &size, "caf\xE9"), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    // The size keeps the caller's value on failure, so it must not be read as a length before the
    // status is checked.
    EXPECT_EQ(size, sizeof out);
  }
}

TEST_F(LocaleTest, CLocaleFromUnicode) {
  for (FromUnicode f : kFromUnicode) {
    const uint16_t a[] = {'A', 0};
    char out[8];
    uint32_t size = sizeof out;
    ASSERT_EQ(f(out, &size, a), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(out, "A");
    size = 0;
    ASSERT_EQ(f(nullptr, &size, a), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 2u);

    const uint16_t e[] = {'e', 0xE9, 0};
    size = sizeof out;
    // The 'e' alone would convert, but one character that the locale lacks fails the whole call.
    EXPECT_EQ(f(out, &size, e), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    EXPECT_EQ(size, sizeof out);
  }
}

TEST_F(LocaleTest, EmptyTextAndMissingArguments) {
  const uint16_t empty[] = {0};
  const uint16_t a[] = {'a', 0};
  for (ToUnicode f : kToUnicode) {
    uint16_t out[2] = {0xEEEE, 0xEEEE};
    uint32_t size = sizeof out;
    ASSERT_EQ(f(out, &size, ""), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(out[0], 0);
    // Empty text succeeds even without a size pointer, or without an output. With real text a
    // missing size is refused, as the checks at the end of this loop show.
    EXPECT_EQ(f(out, nullptr, ""), SM_STATUS_SUCCESS);
    EXPECT_EQ(f(nullptr, &size, ""), SM_STATUS_SUCCESS);
    // A one-byte capacity cannot take the zero unit.
    out[0] = 0xEEEE;
    size = 1;
    EXPECT_EQ(f(out, &size, ""), SM_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(out[0], 0xEEEE);
    EXPECT_EQ(size, 1u);

    EXPECT_EQ(f(out, &size, nullptr), SM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(f(out, nullptr, "a"), SM_STATUS_INVALID_PARAMETER);
  }
  for (FromUnicode f : kFromUnicode) {
    char out[2] = {'x', 'x'};
    uint32_t size = sizeof out;
    ASSERT_EQ(f(out, &size, empty), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(out[0], '\0');
    // Size 0 turns the call into a query although an output is given, so the terminator is not
    // stored. UCS2StrToUTF8Str answers the same arguments with an error.
    size = 0;
    out[0] = 'x';
    ASSERT_EQ(f(out, &size, empty), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(out[0], 'x') << "size 0 only asks";

    EXPECT_EQ(f(out, &size, nullptr), SM_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(f(out, nullptr, a), SM_STATUS_INVALID_PARAMETER);
  }
}

TEST_F(LocaleTest, CapacityTooSmallIs16AndStaysWithinTheBuffer) {
  use("C.UTF-8");
  for (ToUnicode f : kToUnicode) {
    // "h", U+00E9, U+20AC need 8 bytes.
    for (uint32_t cap = 1; cap < 8; ++cap) {
      std::vector<unsigned char> raw(cap + kSlack, kCanary);
      uint32_t size = cap;
      EXPECT_EQ(f(reinterpret_cast<uint16_t*>(raw.data()), &size, "h\xC3\xA9\xE2\x82\xAC"),
                SM_STATUS_BUFFER_TOO_SMALL)
          << cap;
      EXPECT_EQ(size, cap);
      EXPECT_TRUE(untouchedFrom(raw.data(), cap, raw.size())) << cap;
    }
  }
  for (FromUnicode f : kFromUnicode) {
    const uint16_t text[] = {'h', 0xE9, 0x20AC, 0};  // 1 + 2 + 3 bytes + terminator
    // Starts at 2 so that 'h' fits at each capacity tried; 0 would only ask for the size. The need
    // is 7.
    for (uint32_t cap = 2; cap < 7; ++cap) {
      std::vector<unsigned char> raw(cap + kSlack, kCanary);
      uint32_t size = cap;
      EXPECT_EQ(f(reinterpret_cast<char*>(raw.data()), &size, text), SM_STATUS_BUFFER_TOO_SMALL)
          << cap;
      EXPECT_EQ(size, cap);
      EXPECT_TRUE(untouchedFrom(raw.data(), cap, raw.size())) << cap;
    }
    char out[7];
    uint32_t size = sizeof out;
    ASSERT_EQ(f(out, &size, text), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 7u);

    // Not even the first character fits: no byte converted is a failure.
    const uint16_t e[] = {0xE9, 0};
    // The call is told of one byte, while U+00E9 needs two. The status is then the general failure
    // and not the too-small one, so a caller that enlarges its buffer only on
    // SM_STATUS_BUFFER_TOO_SMALL would not retry.
    unsigned char one[1 + kSlack];
    std::memset(one, kCanary, sizeof one);
    size = 1;
    EXPECT_EQ(f(reinterpret_cast<char*>(one), &size, e),
              static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(untouchedFrom(one, 1, sizeof one));
  }
}

TEST_F(LocaleTest, UTF8LocaleConverts) {
  use("C.UTF-8");
  for (ToUnicode f : kToUnicode) {
    uint32_t size = 0;
    ASSERT_EQ(f(nullptr, &size, "h\xC3\xA9\xE2\x82\xAC"), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 8u);
    uint16_t out[8];
    // The size still holds the 8 from the query, which is the exact need.
    ASSERT_EQ(f(out, &size, "h\xC3\xA9\xE2\x82\xAC"), SM_STATUS_SUCCESS);
    EXPECT_EQ(U16(out, out + 4), (U16{'h', 0xE9, 0x20AC, 0}));

    // Above U+FFFF the character is cut to its low 16 bits, not split.
    size = sizeof out;
    // The character is U+1F600, and 0x1F600 & 0xFFFF is 0xF600. One unit and the terminator make
    // the 4 bytes, where UTF8StrToUCS2Str would store a pair and need 6.
    ASSERT_EQ(f(out, &size, "\xF0\x9F\x98\x80"), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(out[0], 0xF600);

    size = sizeof out;
    // The text ends inside a two-byte character. That counts as a failure, although "ab" before it
    // is good.
    EXPECT_EQ(f(out, &size, "ab\xC3"), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    EXPECT_EQ(size, sizeof out);
  }
  for (FromUnicode f : kFromUnicode) {
    const uint16_t text[] = {'h', 0xE9, 0x20AC, 0};
    uint32_t size = 0;
    ASSERT_EQ(f(nullptr, &size, text), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 7u);
    char out[8];
    size = sizeof out;
    ASSERT_EQ(f(out, &size, text), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(out, "h\xC3\xA9\xE2\x82\xAC");

    // Halves of a pair are characters of their own, which UTF-8 refuses.
    const uint16_t pair[] = {0xD83D, 0xDE00, 0};
    size = sizeof out;
    EXPECT_EQ(f(out, &size, pair), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
    EXPECT_EQ(size, sizeof out);
    // The size query has to convert the characters to count their bytes, so it meets the same
    // refusal.
    size = 0;
    EXPECT_EQ(f(nullptr, &size, pair), static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL));
  }
}

}  // namespace
