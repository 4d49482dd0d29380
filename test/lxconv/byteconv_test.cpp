// The byte-string routines ltoa, dec2bin, strrev, strupr and strlwr.  ltoa
// runs in buffers of exactly the room callers provide (33 bytes for radix 2,
// 12 otherwise) so that a write beyond it shows up, and is compared with
// printf formats and a plain binary model over boundary values.
#include <gtest/gtest.h>

#include <zkvqat/lxconv.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ltoa into a heap buffer of exactly the documented room; returns the text
// and checks that the returned count is its length.
std::string Ltoa(int32_t value, int32_t radix) {
  // The room fits the longest results exactly: 32 binary digits, or 11 characters for
  // "-2147483648" and "37777777777", each plus a terminator. The fill has no zero byte, so the
  // strlen below depends on ltoa writing the terminator.
  std::vector<char> buf(radix == 2 ? 33 : 12, '#');
  const int32_t n = ltoa(value, buf.data(), radix);
  const std::string text(buf.data(), std::strlen(buf.data()));
  EXPECT_EQ(n, static_cast<int32_t>(text.size())) << value << " radix " << radix;
  return text;
}

// Walks from the top bit down and skips zeros until the first 1 has been stored, so 5 gives "101".
// Zero stores nothing and is answered separately as "0".
std::string BinaryModel(uint32_t v) {
  std::string out;
  for (int bit = 31; bit >= 0; --bit)
    if (!out.empty() || ((v >> bit) & 1u) != 0) out.push_back(((v >> bit) & 1u) ? '1' : '0');
  return out.empty() ? "0" : out;
}

// Only radix 10 shows a sign. The others print the 32 bits as an unsigned number, so -255 in radix
// 16 is "ffffff01".
TEST(Ltoa, FormatsEachRadix) {
  const struct {
    int32_t value;
    int32_t radix;
    const char* text;
  } cases[] = {
      {-1, 16, "ffffffff"},
      {-1, 8, "37777777777"},
      {-1, 10, "-1"},
      {-1, 2, "11111111111111111111111111111111"},
      {5, 2, "101"},
      {0, 2, "0"},
      {0, 8, "0"},
      {0, 10, "0"},
      {0, 16, "0"},
      {255, 16, "ff"},
      {0xABCDEF, 16, "abcdef"},  // lower case, no prefix
      {8, 8, "10"},
      {INT32_MIN, 10, "-2147483648"},
      {INT32_MIN, 16, "80000000"},
      {INT32_MIN, 8, "20000000000"},
      {INT32_MIN, 2, "10000000000000000000000000000000"},
      {INT32_MAX, 2, "1111111111111111111111111111111"},
      {INT32_MAX, 10, "2147483647"},
      {INT32_MAX, 16, "7fffffff"},
      {-255, 16, "ffffff01"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ltoa(c.value, c.radix), c.text) << c.value;
}

// The fallback is signed decimal, not an error or a conversion in the given radix: 255 with radix
// 36 stays "255", and a negative radix such as -16 is not taken as 16.
TEST(Ltoa, AnyOtherRadixIsDecimal) {
  const struct {
    int32_t value;
    int32_t radix;
    const char* text;
  } cases[] = {
      {10, 3, "10"},
      {255, 36, "255"},
      {-255, 36, "-255"},
      {100, 0, "100"},
      {100, 1, "100"},
      {-10, -16, "-10"},
      {INT32_MIN, 7, "-2147483648"},
      {1234, 17, "1234"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ltoa(c.value, c.radix), c.text) << c.radix;
}

TEST(Ltoa, AgreesWithPrintfAndTheBinaryModel) {
  const int32_t values[] = {
      0,     1,      -1,         7,           -8,        1000,      -1000,
      65535, -65536, 0x12345678, -0x12345678, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  char expected[16];
  for (int32_t v : values) {
    // The %o and %x formats take an unsigned argument, and the cast keeps the two's complement
    // bits that ltoa is expected to print for negative values.
    const auto bits = static_cast<unsigned>(v);
    std::snprintf(expected, sizeof expected, "%o", bits);
    EXPECT_EQ(Ltoa(v, 8), expected);
    std::snprintf(expected, sizeof expected, "%d", v);
    EXPECT_EQ(Ltoa(v, 10), expected);
    std::snprintf(expected, sizeof expected, "%x", bits);
    EXPECT_EQ(Ltoa(v, 16), expected);
    EXPECT_EQ(Ltoa(v, 2), BinaryModel(bits));
  }
}

TEST(Dec2bin, WritesDigitsWithoutLeadingZerosAndATerminator) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {2, "10"},
      {5, "101"},
      {0x80000000u, "10000000000000000000000000000000"},
      {0xFFFFFFFFu, "11111111111111111111111111111111"},
  };
  for (const auto& c : cases) {
    // Room for 32 digits and the terminator, which the two largest values fill completely. The
    // returned count leaves the terminator out.
    std::vector<char> buf(33, '#');
    EXPECT_EQ(dec2bin(buf.data(), c.value), static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(buf.data(), c.text);
  }
}

TEST(Strrev, ReversesBytesInPlace) {
  const struct {
    const char* text;
    const char* reversed;
  } cases[] = {
      {"", ""},       {"a", "a"},       {"ab", "ba"},
      {"abc", "cba"}, {"abcd", "dcba"}, {"\xC3\xA9x", "x\xA9\xC3"},  // bytes, not characters
  };
  for (const auto& c : cases) {
    // The string object holds an embedded terminator and one more byte, so back() is the guard and
    // not the end of the text. For the empty case the guard sits at index 1.
    std::string s = std::string(c.text) + '\0' + '#';  // the byte past the terminator must stay
    EXPECT_EQ(strrev(s.data()), s.data());
    EXPECT_STREQ(s.c_str(), c.reversed);
    EXPECT_EQ(s.back(), '#');
  }
}

// The characters in "@[`{" stand directly before A, after Z, before a and after z in ASCII, so a
// range check that is off by one at either end would change one of them.
TEST(CaseMapping, StruprAndStrlwrMapAsciiLetters) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"a1b", "A1B", "a1b"},
      {"", "", ""},
      {"Hello, World!", "HELLO, WORLD!", "hello, world!"},
      {"@[`{", "@[`{", "@[`{"},
  };
  for (const auto& c : cases) {
    // Both functions work in place, so each gets its own copy. Comparing whole std::string objects
    // also catches a zero byte written inside the text, which a C string comparison could miss.
    std::string u = c.text, l = c.text;
    EXPECT_EQ(strupr(u.data()), u.data());
    EXPECT_EQ(strlwr(l.data()), l.data());
    EXPECT_EQ(u, c.upper);
    EXPECT_EQ(l, c.lower);
  }
}

// Zero is left out because it would end the string and hide the bytes after it.
TEST(CaseMapping, EveryByteGoesThroughTheLocaleTables) {
  // Every byte value but zero, in the default locale and in a UTF-8 one.
  const char* locales[] = {"C", "C.UTF-8"};
  for (const char* name : locales) {
    // A system may lack the UTF-8 locale, and then that round is skipped without failing.
    if (std::setlocale(LC_CTYPE, name) == nullptr) continue;
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string upper = all, lower = all;
    strupr(upper.data());
    strlwr(lower.data());
    for (size_t i = 0; i < all.size(); ++i) {
      // std::toupper and std::tolower are defined only for unsigned char values and EOF, so a
      // negative char must not reach them. They consult the locale set above, the same one strupr
      // and strlwr ran under.
      const auto b = static_cast<unsigned char>(all[i]);
      EXPECT_EQ(static_cast<unsigned char>(upper[i]), std::toupper(b)) << name << " " << int{b};
      EXPECT_EQ(static_cast<unsigned char>(lower[i]), std::tolower(b)) << name << " " << int{b};
    }
  }
  // The locale belongs to the whole process, so it is put back for the tests that run later.
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
