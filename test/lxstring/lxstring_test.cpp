// The Uni_ string routines of UCS-2 text.  Each group covers where a routine
// departs from the byte routine of the same name (the modulo-65536
// comparisons, the case folding of a to z only, the unpadded copy, the shared
// tokenizer position, the count of Uni_strnset that ignores the terminator)
// and, where the routine should agree with the byte routine, compares the two
// on ASCII copies.  Buffers are exactly sized (see units.hpp) so that reads
// and writes beyond what a routine may touch show up.
#include <gtest/gtest.h>

#include <zkvqat/lxstring.h>

#include <cstring>
#include <string>
#include <vector>

#include "lxstring/units.hpp"

namespace {

using namespace std::string_view_literals;
using zkvqat_test::Ascii;
using zkvqat_test::kSentinel;
using zkvqat_test::Raw;
using zkvqat_test::Text;
using zkvqat_test::Units;

// The sv suffix in the last row keeps the units after the embedded zero. The buffer then really
// holds cd behind the first terminator, and the length must still be 2.
TEST(UniLength, CountsUnitsBeforeTheTerminator) {
  const struct {
    std::u16string_view text;
    int32_t length;
  } cases[] = {
      {u"", 0},
      {u"a", 1},
      {u"hello", 5},
      {u"\xD83D\xDE00", 2},  // a surrogate pair is two units
      {u"\xFFFF\x8000", 2},
      {u"ab\0cd"sv, 2},
  };
  for (const auto& c : cases) {
    auto s = Units(c.text);
    EXPECT_EQ(Uni_strlen(s.data()), c.length) << Ascii(c.text);
  }
}

TEST(UniCopy, StrcpyCopiesThroughTheTerminatorOnly) {
  const std::u16string_view sources[] = {u"", u"a", u"abc", u"\xD83D\xDE00x"};
  for (auto src : sources) {
    auto from = Units(src);
    auto to = Units(u"", src.size() + 2);  // room for src and two sentinels
    EXPECT_EQ(Uni_strcpy(to.data(), from.data()), to.data());
    // For abc the destination has six units. Four are written, the terminator included, and the
    // last two must still be sentinels.
    std::u16string expected(src);
    expected += u"\0\xAAAA\xAAAA"sv;
    EXPECT_EQ(Raw(to), expected);
  }
}

// With n of 6 and abc, the byte routine strncpy would write zeros into the last two units; here
// they keep their sentinels. With n of 3 the copy ends before the terminator, so a caller must add
// its own.
TEST(UniCopy, StrncpyNeverPadsAndMayLeaveTheDestinationUnterminated) {
  // The destination starts as six sentinels; the result shows every unit
  // written.
  const struct {
    std::u16string_view src;
    uint32_t n;
    std::u16string_view after;
  } cases[] = {
      {u"abc", 0, u"\xAAAA\xAAAA\xAAAA\xAAAA\xAAAA\xAAAA"},
      {u"abc", 2, u"ab\xAAAA\xAAAA\xAAAA\xAAAA"},  // unterminated
      {u"abc", 3, u"abc\xAAAA\xAAAA\xAAAA"},       // unterminated
      {u"abc", 4, u"abc\0\xAAAA\xAAAA"sv},
      {u"abc", 6, u"abc\0\xAAAA\xAAAA"sv},  // no padding after the terminator
      {u"", 6, u"\0\xAAAA\xAAAA\xAAAA\xAAAA\xAAAA"sv},
  };
  for (const auto& c : cases) {
    auto from = Units(c.src);
    // Filled with sentinels only, because Units would put a zero at the start, and a terminator
    // that the routine failed to write could go unnoticed for the empty source.
    zkvqat_test::UnitBuffer to(6, kSentinel);
    EXPECT_EQ(Uni_strncpy(to.data(), from.data(), c.n), to.data());
    EXPECT_EQ(Raw(to), c.after) << "n=" << c.n;
  }
}

TEST(UniCopy, StrcatAppendsAndTerminates) {
  const struct {
    std::u16string_view dst, src, result;
  } cases[] = {
      {u"ab", u"cd", u"abcd"},
      {u"", u"x", u"x"},
      {u"x", u"", u"x"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    auto from = Units(c.src);
    // The tail leaves one unit more than the result needs. For ab and cd the buffer has six units:
    // four of text, the new terminator and one sentinel that must survive.
    auto to = Units(c.dst, c.src.size() + 1);
    EXPECT_EQ(Uni_strcat(to.data(), from.data()), to.data());
    std::u16string expected(c.result);
    expected += u"\0\xAAAA"sv;
    EXPECT_EQ(Raw(to), expected);
  }
}

// The limit n counts source units, and the terminator comes on top. With n of 2, x replaces the
// old terminator and y and a new zero follow, so three units are written. A destination therefore
// needs room for its text, up to n more units and one terminator. With n of 5 the copy ends at the
// end of xyz and does not pad.
TEST(UniCopy, StrncatAppendsAtMostNUnitsAndATerminatorUnlessNIsZero) {
  // The destination is ab, a terminator and five sentinels.
  const struct {
    std::u16string_view src;
    uint32_t n;
    std::u16string_view after;
  } cases[] = {
      {u"xyz", 0, u"ab\0\xAAAA\xAAAA\xAAAA\xAAAA\xAAAA"sv},
      {u"xyz", 1, u"abx\0\xAAAA\xAAAA\xAAAA\xAAAA"sv},
      {u"xyz", 2, u"abxy\0\xAAAA\xAAAA\xAAAA"sv},
      {u"xyz", 3, u"abxyz\0\xAAAA\xAAAA"sv},
      {u"xyz", 5, u"abxyz\0\xAAAA\xAAAA"sv},
      {u"", 4, u"ab\0\xAAAA\xAAAA\xAAAA\xAAAA\xAAAA"sv},
  };
  for (const auto& c : cases) {
    auto from = Units(c.src);
    auto to = Units(u"ab", 5);
    EXPECT_EQ(Uni_strncat(to.data(), from.data(), c.n), to.data());
    EXPECT_EQ(Raw(to), c.after) << "n=" << c.n;
  }
}

// The difference is reduced to the range 0 to 65535, so the result is never negative and its size
// does not give an order. For 0x0001 against 0xFFFF, 1 - 65535 is -65534, which becomes 2 although
// the first string is the lower one. Only zero against nonzero can be relied on.
TEST(UniCompare, StrcmpGivesTheFirstDifferenceModulo65536) {
  const struct {
    std::u16string_view a, b;
    uint32_t result;
  } cases[] = {
      {u"a", u"b", 65535},  // a - b = -1
      {u"b", u"a", 1},
      {u"abc", u"abc", 0},
      {u"", u"", 0},
      {u"ab", u"abc", 65536 - 0x63},  // the terminator against c
      {u"abc", u"ab", 0x63},
      {u"\xFFFF", u"\x0001", 0xFFFE},
      {u"\x0001", u"\xFFFF", 2},
      {u"\x8000", u"", 0x8000},
      {u"xa", u"xz", 65536 - 25},
  };
  for (const auto& c : cases) {
    auto a = Units(c.a);
    auto b = Units(c.b);
    EXPECT_EQ(Uni_strcmp(a.data(), b.data()), c.result) << Ascii(c.a) << " / " << Ascii(c.b);
  }
}

// Just equality is compared with strcmp, because the wrapped result has no sign to compare. Each
// pair is tried in both orders, and each text against itself.
TEST(UniCompare, StrcmpTellsEqualityAsTheByteRoutineDoes) {
  const char* texts[] = {"", "a", "b", "ab", "abc", "abd", "ABC", "zz"};
  for (const char* x : texts)
    for (const char* y : texts) {
      // Building from a char range widens each character to one unit, which is correct because the
      // texts are ASCII.
      std::u16string ux(x, x + std::strlen(x)), uy(y, y + std::strlen(y));
      auto a = Units(ux);
      auto b = Units(uy);
      EXPECT_EQ(Uni_strcmp(a.data(), b.data()) == 0, std::strcmp(x, y) == 0) << x << " / " << y;
    }
}

// Each buffer holds four units, the embedded zero and the final terminator included, so 4 is the
// largest n that stays inside it.
TEST(UniCompare, MemcmpComparesExactlyNUnitsPastTerminators) {
  const auto a = Units(u"a\0x"sv);
  const auto b = Units(u"a\0y"sv);
  const auto c = Units(u"b\0x"sv);
  const struct {
    // The rows refer to the buffers above instead of copying them, so a, b and c must outlive the
    // table.
    const zkvqat_test::UnitBuffer& x;
    const zkvqat_test::UnitBuffer& y;
    uint32_t n;
    uint32_t result;
  } cases[] = {
      {a, b, 0, 0},     {a, b, 2, 0},  // equal up to and including the first terminator
      {a, b, 3, 65535},                // x - y, found past the terminator
      {b, a, 3, 1},     {c, a, 1, 1}, {a, c, 4, 65535},  // stops at the first difference
      {a, a, 4, 0},
  };
  for (const auto& t : cases) EXPECT_EQ(Uni_memcmp(t.x.data(), t.y.data(), t.n), t.result);
}

// Unlike Uni_strcmp, the result is a signed difference that does not wrap: a against 0xFFFF gives
// 0x41 - 0xFFFF, or -65470. The direction of folding shows in the order of [ and a: folded to
// upper case the result is 0x5B - 0x41 = 26, while folding to lower case would give -6. A zero or
// negative n compares nothing and gives 0.
TEST(UniCompare, StrncasecmpFoldsOnlyAToZToUpperCase) {
  const struct {
    std::u16string_view a, b;
    int32_t n;
    int32_t result;
  } cases[] = {
      {u"abc", u"ABD", 3, -1},
      {u"abc", u"ABD", 2, 0},
      {u"ABC", u"abc", 3, 0},
      {u"abc", u"xyz", 0, 0},
      {u"abc", u"xyz", -5, 0},
      {u"\u00E9", u"\u00C9", 1, 0xE9 - 0xC9},  // only a to z are folded
      {u"[", u"a", 1, 0x5B - 0x41},            // compared as upper case: [ follows A
      {u"_", u"A", 1, 0x5F - 0x41},
      {u"`", u"@", 1, 0x60 - 0x40},  // the neighbours of a to z stay as they are
      {u"{", u"[", 1, 0x7B - 0x5B},
      {u"ab", u"abc", 5, -0x43},  // the end of a against C
      {u"abc", u"ab", 5, 0x43},
      {u"a\0x"sv, u"A\0y"sv, 3, 0},  // stops at the end of a
      {u"\xFFFF", u"a", 1, 0xFFFF - 0x41},
      {u"a", u"\xFFFF", 1, 0x41 - 0xFFFF},
      {u"", u"", 4, 0},
  };
  for (const auto& c : cases) {
    auto a = Units(c.a);
    auto b = Units(c.b);
    EXPECT_EQ(Uni_strncasecmp(a.data(), b.data(), c.n), c.result)
        << Ascii(c.a) << " / " << Ascii(c.b) << " n=" << c.n;
  }
}

// A search for 0 succeeds even in an empty string, since the terminator counts as part of the
// text. The result is then a pointer to the terminator, not null.
TEST(UniSearch, StrchrFindsTheFirstUnitOrTheTerminator) {
  const struct {
    std::u16string_view text;
    uint16_t c;
    int position;  // -1 for null
  } cases[] = {
      {u"abcabc", 'c', 2},     {u"abc", 0, 3}, {u"", 0, 0},
      {u"abc", 'x', -1},       {u"", 'a', -1}, {u"\xD83D\xDE00", 0xDE00, 1},
      {u"a\xFFFF", 0xFFFF, 1},
  };
  for (const auto& t : cases) {
    auto s = Units(t.text);
    // The position becomes a pointer into this very buffer, so the check is on which unit was
    // found: in abcabc the c at 2, not the equal one at 5.
    const uint16_t* expected = t.position < 0 ? nullptr : s.data() + t.position;
    EXPECT_EQ(Uni_strchr(s.data(), t.c), expected) << Ascii(t.text) << " " << t.c;
  }
}

// The row aaab with aab needs a restart inside a failed match. The attempt at 0 fails on its third
// unit, and the next must begin at 1, not after the units already read. In abc with cd, the c
// matches and the terminator must then end the search.
TEST(UniSearch, StrstrFindsTheFirstOccurrence) {
  const struct {
    std::u16string_view haystack, needle;
    int position;  // -1 for null
  } cases[] = {
      {u"haystack", u"", 0},  // an empty needle gives the haystack
      {u"", u"", 0},         {u"", u"a", -1},
      {u"ab", u"abc", -1},  // longer than the haystack
      {u"abc", u"abc", 0},   {u"abcabc", u"ca", 2},
      {u"aaab", u"aab", 1},  {u"abc", u"c", 2},
      {u"abc", u"cd", -1},  // a partial match at the end
      {u"abc", u"d", -1},    {u"x\xD83D\xDE00", u"\xDE00", 2},
  };
  for (const auto& t : cases) {
    auto h = Units(t.haystack);
    auto n = Units(t.needle);
    const uint16_t* expected = t.position < 0 ? nullptr : h.data() + t.position;
    EXPECT_EQ(Uni_strstr(h.data(), n.data()), expected)
        << Ascii(t.haystack) << " / " << Ascii(t.needle);
  }
}

// For one text and set, the three routines are linked: Uni_strpbrk points at the unit whose index
// Uni_strcspn returns, or gives null when that index is the terminator's. For hello, world the
// index is 5, the comma.
TEST(UniSearch, SpanRoutinesAgreeWithTheByteRoutines) {
  const struct {
    std::u16string_view text, set;
    int32_t spn, cspn;
  } cases[] = {
      {u"abcde", u"ab", 2, 0}, {u"abcde", u"", 0, 5},   {u"", u"ab", 0, 0},
      {u"xyz", u"ab", 0, 3},   {u"cba!", u"abc", 3, 0}, {u"hello, world", u" ,", 0, 5},
      {u"  ,x", u" ,", 3, 0},  {u"aaaa", u"a", 4, 0},
  };
  for (const auto& c : cases) {
    auto s = Units(c.text);
    auto set = Units(c.set);
    const std::string bs = Ascii(c.text), bset = Ascii(c.set);
    EXPECT_EQ(Uni_strspn(s.data(), set.data()), c.spn) << bs << " / " << bset;
    EXPECT_EQ(Uni_strcspn(s.data(), set.data()), c.cspn) << bs << " / " << bset;
    // The byte routines check the table itself, so a wrong number in a row fails here even if the
    // Uni_ routine happens to return it.
    EXPECT_EQ(static_cast<size_t>(c.spn), std::strspn(bs.c_str(), bset.c_str()));
    EXPECT_EQ(static_cast<size_t>(c.cspn), std::strcspn(bs.c_str(), bset.c_str()));

    const char* bp = std::strpbrk(bs.c_str(), bset.c_str());
    // An offset in the byte copy is also the unit offset, because each ASCII unit became exactly
    // one byte.
    const uint16_t* expected = bp == nullptr ? nullptr : s.data() + (bp - bs.c_str());
    EXPECT_EQ(Uni_strpbrk(s.data(), set.data()), expected) << bs << " / " << bset;
  }
}

TEST(UniSearch, SpanRoutinesCompareWholeUnits) {
  // 0x0161 and 0x6100 share a byte with a; neither is in the set {a}.
  auto s = Units(u"\u0161\u6100a");
  auto set = Units(u"a");
  // A comparison of single bytes would accept one of the first two units. Comparing whole units
  // stops the first span at once and lets the second pass over both to reach the real a at index
  // 2.
  EXPECT_EQ(Uni_strspn(s.data(), set.data()), 0);
  EXPECT_EQ(Uni_strcspn(s.data(), set.data()), 2);
  EXPECT_EQ(Uni_strpbrk(s.data(), set.data()), s.data() + 2);
}

// The tokenizer position is one exported variable for the whole process, and it points into
// buffers that are locals of a test body. Clearing it before and after each case keeps one case
// from continuing in another's freed buffer.
class UniTokenizer : public ::testing::Test {
 protected:
  void SetUp() override { ___Uni_strtok = nullptr; }
  void TearDown() override { ___Uni_strtok = nullptr; }
};

TEST_F(UniTokenizer, SplitsAndKeepsItsPositionInTheExportedPointer) {
  auto s = Units(u"  a,b,,c  ");
  auto delim = Units(u" ,");
  uint16_t* base = s.data();

  // The two leading spaces are skipped, so the token starts at 2. Its end at 3 becomes a zero, and
  // the saved position is the unit after that.
  EXPECT_EQ(Uni_strtok(base, delim.data()), base + 2);
  EXPECT_EQ(Text(base + 2), u"a");
  EXPECT_EQ(s[3], 0);  // the delimiter after the token is overwritten
  EXPECT_EQ(___Uni_strtok, base + 4);

  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), base + 4);
  EXPECT_EQ(Text(base + 4), u"b");
  EXPECT_EQ(___Uni_strtok, base + 6);

  // The search resumes at 6, on the second comma of the pair, and skips it, so adjacent delimiters
  // give no empty token.
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), base + 7);
  EXPECT_EQ(Text(base + 7), u"c");
  EXPECT_EQ(___Uni_strtok, base + 9);

  // Only the space at 9 is left before the terminator. With no token to return, the routine gives
  // null and clears the position, which makes the following call give null too.
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
  EXPECT_EQ(___Uni_strtok, nullptr);
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
  // The delimiters that ended no token are left alone.
  EXPECT_EQ(Raw(s), u"  a\0b\0,c\0 \0"sv);
}

TEST_F(UniTokenizer, OnlyDelimitersGiveNullAndClearThePosition) {
  auto old = Units(u"left over");
  // The position starts out non-null, so the check below proves that a call without a token clears
  // it and does not merely leave it alone.
  ___Uni_strtok = old.data();
  auto s = Units(u",,, ");
  auto delim = Units(u" ,");
  EXPECT_EQ(Uni_strtok(s.data(), delim.data()), nullptr);
  EXPECT_EQ(___Uni_strtok, nullptr);
  EXPECT_EQ(Raw(s), u",,, \0"sv);
}

// A token that ends at the terminator leaves null as the position, not a pointer to the
// terminator. No unit is overwritten on the way, which is why the second set can use the same
// buffer.
TEST_F(UniTokenizer, WithoutDelimitersTheStringIsOneToken) {
  auto s = Units(u"abc");
  const std::u16string_view sets[] = {u",", u""};
  for (auto set : sets) {
    auto delim = Units(set);
    EXPECT_EQ(Uni_strtok(s.data(), delim.data()), s.data());
    EXPECT_EQ(Text(s.data()), u"abc");
    EXPECT_EQ(___Uni_strtok, nullptr);
    EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
  }
}

// SetUp has cleared the position, so there is neither a string nor a place to resume. The routine
// must return null without reading through either pointer.
TEST_F(UniTokenizer, NullStringWithoutPositionGivesNull) {
  auto delim = Units(u",");
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
  EXPECT_EQ(___Uni_strtok, nullptr);
}

// Here the token ends at a delimiter, so the position is saved as 3, where the terminator stands.
// It takes one more call, which finds nothing there, to clear it.
TEST_F(UniTokenizer, ATrailingDelimiterLeavesThePositionOnTheTerminator) {
  auto s = Units(u"ab,");
  auto delim = Units(u",");
  EXPECT_EQ(Uni_strtok(s.data(), delim.data()), s.data());
  EXPECT_EQ(___Uni_strtok, s.data() + 3);
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
  EXPECT_EQ(___Uni_strtok, nullptr);
}

// Only the position carries over between calls, not the set. After a, the rest is b c,d; splitting
// that at spaces gives b and then c,d, whose comma is now ordinary text.
TEST_F(UniTokenizer, DelimitersMayChangeBetweenCalls) {
  auto s = Units(u"a,b c,d");
  auto comma = Units(u",");
  auto space = Units(u" ");
  EXPECT_EQ(Text(Uni_strtok(s.data(), comma.data())), u"a");
  EXPECT_EQ(Text(Uni_strtok(nullptr, space.data())), u"b");
  EXPECT_EQ(Text(Uni_strtok(nullptr, space.data())), u"c,d");
  EXPECT_EQ(Uni_strtok(nullptr, space.data()), nullptr);
}

// Passing a non-null string discards the saved position in first, so its b is never returned. Two
// tokenizations cannot be interleaved.
TEST_F(UniTokenizer, ANewStringReplacesTheSharedPosition) {
  auto first = Units(u"a,b");
  auto second = Units(u"x,y");
  auto delim = Units(u",");
  EXPECT_EQ(Text(Uni_strtok(first.data(), delim.data())), u"a");
  EXPECT_EQ(Text(Uni_strtok(second.data(), delim.data())), u"x");
  // One position for the process: the first tokenization is lost.
  EXPECT_EQ(Text(Uni_strtok(nullptr, delim.data())), u"y");
  EXPECT_EQ(Uni_strtok(nullptr, delim.data()), nullptr);
}

TEST_F(UniTokenizer, AgreesWithTheByteTokenizer) {
  const struct {
    const char* text;
    const char* delim;
  } cases[] = {
      {"", ","},
      {",", ","},
      {"a", ","},
      {"a,b", ","},
      {",a,,b,", ","},
      {"  x  y ", " "},
      {"k=v; k2=v2", "=; "},
      {"abc", "abc"},
      {"abc", ""},
      {"path/to//file", "/"},
  };
  for (const auto& c : cases) {
    // Both tokenizers write zeros into their input, so each works on its own copy and the literals
    // in the table stay unchanged.
    std::string bytes = c.text;
    std::vector<std::string> expected;
    for (char* t = std::strtok(bytes.data(), c.delim); t != nullptr;
         t = std::strtok(nullptr, c.delim))
      expected.emplace_back(t);

    std::u16string text(c.text, c.text + std::strlen(c.text));
    std::u16string set(c.delim, c.delim + std::strlen(c.delim));
    auto s = Units(text);
    auto delim = Units(set);
    std::vector<std::string> actual;
    // Each token is copied out as it is found, because t points into s and not to storage of its
    // own.
    for (uint16_t* t = Uni_strtok(s.data(), delim.data()); t != nullptr;
         t = Uni_strtok(nullptr, delim.data()))
      actual.push_back(Ascii(Text(t)));
    EXPECT_EQ(actual, expected) << c.text << " / " << c.delim;
    // The loop above ends on a null result, and that must have cleared the shared position too,
    // even for texts without a token.
    EXPECT_EQ(___Uni_strtok, nullptr);
  }
}

// Only the units before the terminator move; the zero and the sentinel after it stay in place.
// Reversing a surrogate pair puts its low half first, so the result is no longer valid UTF-16.
TEST(UniModify, StrrevReversesUnitsInPlace) {
  const struct {
    std::u16string_view text, reversed;
  } cases[] = {
      {u"", u""},         {u"a", u"a"},
      {u"ab", u"ba"},     {u"abc", u"cba"},
      {u"abcd", u"dcba"}, {u"\xD83D\xDE00", u"\xDE00\xD83D"},  // units, not characters
  };
  for (const auto& c : cases) {
    auto s = Units(c.text, 1);
    EXPECT_EQ(Uni_strrev(s.data()), s.data());
    std::u16string expected(c.reversed);
    expected += u"\0\xAAAA"sv;
    EXPECT_EQ(Raw(s), expected);
  }
}

TEST(UniModify, StrsetStopsAtTheTerminator) {
  auto s = Units(u"abc", 1);
  EXPECT_EQ(Uni_strset(s.data(), 'x'), s.data());
  EXPECT_EQ(Raw(s), u"xxx\0\xAAAA"sv);

  // An empty string has no unit before its terminator, so nothing is written, not even one x.
  auto empty = Units(u"", 1);
  EXPECT_EQ(Uni_strset(empty.data(), 'x'), empty.data());
  EXPECT_EQ(Raw(empty), u"\0\xAAAA"sv);
}

// The limit n is the only bound, so the buffer must have room for n units whatever its text. With
// n of 5, the writes pass over ab, its terminator and two sentinels, and leave one sentinel.
TEST(UniModify, StrnsetWritesExactlyNUnitsWhateverTheLength) {
  // The buffer is ab, a terminator and three sentinels.
  const struct {
    uint32_t n;
    std::u16string_view after;
  } cases[] = {
      {0, u"ab\0\xAAAA\xAAAA\xAAAA"sv},
      {1, u"xb\0\xAAAA\xAAAA\xAAAA"sv},
      {2, u"xx\0\xAAAA\xAAAA\xAAAA"sv},
      {3, u"xxx\xAAAA\xAAAA\xAAAA"},  // the terminator is overwritten
      {5, u"xxxxx\xAAAA"},
  };
  for (const auto& c : cases) {
    auto s = Units(u"ab", 3);
    Uni_strnset(s.data(), 'x', c.n);
    // Raw compares the whole buffer by its size. Text would look for a terminator, and the rows
    // with n of 3 and 5 have none left.
    EXPECT_EQ(Raw(s), c.after) << "n=" << c.n;
  }
}

}  // namespace
