// The formatter's directives and its bounded copy: integer, string, pointer,
// character and floating layouts as tables; truncation at every size of a set
// of outputs (with a canary after the size); null buffer, size 0 and sizes
// above 2^31; %n, %S and its failing conversion; long streamed zeros.
#include <gtest/gtest.h>
#include <zkvqat/zkvsnprf.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Formatted {
  std::string format;
  std::string text;
  int32_t result;
  uint32_t truncated;
};

// Formats into a roomy buffer; the text is what the result says was stored.
Formatted Fmt(const char* format, ...) {
  char buf[4096];
  std::memset(buf, 'Z', sizeof buf);
  uint32_t truncated = 7;
  va_list ap;
  va_start(ap, format);
  const int32_t result = OSvsnprintf(buf, sizeof buf, &truncated, format, ap);
  va_end(ap);
  const size_t stored = result >= 0 ? static_cast<size_t>(result) : 0;
  EXPECT_EQ(buf[stored], '\0') << format;
  return {format, std::string(buf, stored), result, truncated};
}

struct Case {
  Formatted got;
  std::string expected;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.text, c.expected) << "format " << c.got.format;
    EXPECT_EQ(c.got.result, static_cast<int32_t>(c.expected.size())) << c.got.format;
    EXPECT_EQ(c.got.truncated, 0u) << c.got.format;
  }
}

TEST(FormatIntegers, FlagsWidthsAndPrecisions) {
  ExpectAll({
      {Fmt("%5d", 42), "   42"},
      {Fmt("%-5d|", 42), "42   |"},
      {Fmt("%05d", -42), "-0042"},
      {Fmt("%+d", 5), "+5"},
      {Fmt("% +d", 5), "+5"},
      {Fmt("%+ d", 5), "+5"},
      {Fmt("% d", 5), " 5"},
      {Fmt("% d", -5), "-5"},
      {Fmt("%.0d", 0), ""},
      {Fmt("[%5.0d]", 0), "[     ]"},
      {Fmt("%.0d", 3), "3"},
      {Fmt("%.3d", 5), "005"},
      // The precision counts the sign and the "0x" prefix.
      {Fmt("%.3d", -5), "-05"},
      {Fmt("%+.3d", 5), "+05"},
      {Fmt("% .1d", 0), " 0"},
      {Fmt("%#.4x", 0x1f), "0x1f"},
      {Fmt("%#.6x", 0x1f), "0x001f"},
      {Fmt("%#.1x", 0x1f), "0x1f"},
      {Fmt("%8.3d|", -5), "     -05|"},
      // A precision cancels zero padding; '-' beats '0'.
      {Fmt("%08.3d", 5), "     005"},
      {Fmt("%-06d|", 5), "5     |"},
      {Fmt("%-+6d|", 5), "+5    |"},
      {Fmt("%#08x", 255), "0x0000ff"},
      {Fmt("%08X", 0xbeef), "0000BEEF"},
      {Fmt("%#o", 8), "010"},
      {Fmt("%#o", 0), "0"},
      {Fmt("%#.0o", 0), "0"},
      {Fmt("%#.3o", 8), "010"},
      {Fmt("%#.5o", 8), "00010"},
      {Fmt("%#x", 255), "0xff"},
      {Fmt("%#x", 0), "0"},
      {Fmt("%#X", 255), "0XFF"},
      {Fmt("%X", 255), "FF"},
      {Fmt("%x", 0xdeadbeef), "deadbeef"},
      // Unsigned conversions ignore '+' and ' '.
      {Fmt("%+u % x %+o", 5, 5, 5), "5 5 5"},
      {Fmt("%d", INT32_MIN), "-2147483648"},
      {Fmt("%i", -7), "-7"},
      {Fmt("%u", UINT32_MAX), "4294967295"},
      {Fmt("%o", UINT32_MAX), "37777777777"},
      {Fmt("%D %U %O", -3, 3, 8), "-3 3 10"},
      {Fmt("%hd", 65535), "-1"},
      {Fmt("%hu", 65536), "0"},
      {Fmt("%hx %hhd", 0x12345, 0x18000), "2345 -32768"},
      // l and ll read 32 bits: the next argument stays in its place.
      {Fmt("%ld %lld %llx %d", -1, 5, 0xabc, 6), "-1 5 abc 6"},
      {Fmt("%Ld", 9), "9"},
      {Fmt("%*d|%-*d|%*d|", 4, 7, 3, 8, -4, 9), "   7|8  |9   |"},
      {Fmt("%0*d", 5, 42), "00042"},
      {Fmt("%.*d|%.*d|%.*d", 3, 7, -1, 7, -5, 0), "007|7|0"},
      {Fmt("%*.*d", 6, 3, -4), "   -04"},
  });
}

// The short way for plain directives counts the digits before it writes
// them: every count, on both sides of each power of the base.
TEST(FormatIntegers, PlainDirectivesAtEveryDigitCount) {
  std::vector<uint32_t> values = {0, UINT32_MAX};
  for (uint64_t p = 1; p <= UINT32_MAX; p *= 10)
    values.insert(values.end(), {uint32_t(p - 1), uint32_t(p)});
  for (int bit = 0; bit < 32; ++bit) values.insert(values.end(), {(1u << bit) - 1, 1u << bit});
  for (const uint32_t v : values) {
    for (const char* format : {"%u", "%x", "%X", "%o", "%d", "%08X", "%05d", "%9u"}) {
      char want[32];
      std::snprintf(want, sizeof want, format, v);
      EXPECT_EQ(Fmt(format, v).text, want) << format << " of " << v;
    }
  }
}

TEST(FormatIntegers, PointersAndCharacters) {
  ExpectAll({
      {Fmt("%p", static_cast<void*>(nullptr)), "0x0"},
      {Fmt("%p", reinterpret_cast<void*>(0x1234)), "0x1234"},
      {Fmt("%8p|", reinterpret_cast<void*>(0xab)), "    0xab|"},
      {Fmt("%-6p|", reinterpret_cast<void*>(0xab)), "0xab  |"},
      {Fmt("%.6p", reinterpret_cast<void*>(0x1f)), "0x001f"},
      {Fmt("%+p", reinterpret_cast<void*>(0x1f)), "0x1f"},
      {Fmt("%c%c", 'A' + 256, 'b'), "Ab"},
      {Fmt("%3c|%-3c|", 'x', 'y'), "  x|y  |"},
      {Fmt("%+c", 'q'), "q"},
  });
  if (sizeof(void*) == 8) {
    ExpectAll({{Fmt("%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789aULL))),
                "0x123456789a"}});
  }
  // A zero byte from %c is output like any other.
  const Formatted nul = Fmt("a%cb", 0);
  EXPECT_EQ(nul.text, std::string("a\0b", 3));
}

TEST(FormatStrings, NarrowAndWide) {
  const uint16_t eAcute[] = {0x00E9, 0};
  const uint16_t mixed[] = {'a', 0x20AC, 0xD83D, 0xDE00, 'z', 0};  // a, euro, pair, z
  ExpectAll({
      {Fmt("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Fmt("%S", static_cast<const uint16_t*>(nullptr)), "(null)"},
      {Fmt("%.3s", "abcdef"), "abc"},
      {Fmt("%-5s|%5s|", "ab", "cd"), "ab   |   cd|"},
      {Fmt("%5.2s|", "abcdef"), "   ab|"},
      {Fmt("%05s", "ab"), "000ab"},
      {Fmt("%+s", "ab"), "ab"},
      {Fmt("%s", ""), ""},
      {Fmt("%S", eAcute), "\xC3\xA9"},
      {Fmt("%S|%S", mixed, eAcute), "a\xE2\x82\xAC\xF0\x9F\x98\x80z|\xC3\xA9"},
      // The precision counts UTF-8 bytes and may cut a sequence.
      {Fmt("%.1S", eAcute), "\xC3"},
      {Fmt("%4S|", eAcute), "  \xC3\xA9|"},
  });
  // The precision bounds the read: no terminator is needed within it.
  const char unterminated[3] = {'x', 'y', 'z'};
  ExpectAll({{Fmt("%.3s", unterminated), "xyz"}});
}

// A conversion that UCS2StrToUTF8Str refuses ends the output there, as the
// end of the format would: terminated, its length returned, no truncation.
TEST(FormatStrings, FailingWideConversionStopsTheOutput) {
  const uint16_t loneHigh[] = {'a', 0xD800, 'b', 0};
  const uint16_t loneLow[] = {0xDC00, 0};
  const uint16_t good[] = {'o', 'k', 0};
  struct {
    const uint16_t* first;
    const uint16_t* second;
    const char* expected;
  } cases[] = {
      {loneHigh, good, "ab"},
      {loneLow, good, "ab"},
      {good, loneHigh, "abokcd"},
      {good, good, "abokcdokef5"},
  };
  for (const auto& c : cases) {
    const Formatted f = Fmt("ab%Scd%Sef%d", c.first, c.second, 5);
    EXPECT_EQ(f.text, c.expected);
    EXPECT_EQ(f.result, static_cast<int32_t>(std::strlen(c.expected)));
    EXPECT_EQ(f.truncated, 0u) << c.expected;
  }
  // Also when counting only.
  EXPECT_EQ(OSsnprintf(nullptr, 100, "ab%Scd", loneHigh), 2);
}

TEST(FormatDirectives, UnrecognisedAndIncomplete) {
  ExpectAll({
      {Fmt("%%"), "%"},
      {Fmt("%5%|%-3%|"), "    %|%  |"},
      {Fmt("%5q"), "    q"},
      {Fmt("%05q"), "0000q"},
      {Fmt("%+q% q"), "qq"},
      // Outside ' '..'x', and unlisted letters inside it.
      {Fmt("%y%z%j%F%a%P"), "yzjFaP"},
      {Fmt("%3\x7f|"), "  \x7f|"},
      // The unrecognised directive consumes no argument.
      {Fmt("%q%d", 4), "q4"},
      // A NUL after '%' (also inside the directive) ends the formatting.
      {Fmt("ab%"), "ab"},
      {Fmt("ab%-5"), "ab"},
      {Fmt("ab%.*", 3), "ab"},
  });
}

TEST(FormatFloats, FixedStyle) {
  ExpectAll({
      {Fmt("%.2f", 2.675), "2.67"},
      {Fmt("%.3f", 1.0), "1.000"},
      {Fmt("%.0f", 2.5), "2"},
      {Fmt("%.0f", 3.5), "4"},
      {Fmt("%.0f", 0.5), "0"},
      {Fmt("%.0f", 0.3), "0"},
      {Fmt("%.0f", 0.7), "1"},
      {Fmt("%.2f", 0.001), "0.00"},
      {Fmt("%.2f", -0.001), "-0.00"},
      {Fmt("%#.0f", 0.3), "0."},
      {Fmt("%#.0f", 0.7), "1."},
      {Fmt("%#.0f", 100.0), "100."},
      {Fmt("%.0f", 100.0), "100"},
      {Fmt("%.3f", 0.05), "0.050"},
      {Fmt("%.1f", 123.45), "123.5"},
      {Fmt("%f", 1e23), "99999999999999991611392.000000"},
      {Fmt("%.30f", 0.1), "0.100000000000000005551115123126"},
      {Fmt("%f", 5e-324), "0.000000"},
      // Zero: "0." and the zeros only with a precision and the alternate form.
      {Fmt("%f", 0.0), "0.000000"},
      {Fmt("%.0f", 0.0), "0"},
      {Fmt("%#.0f", 0.0), "0"},
      {Fmt("%.2f", 0.0), "0.00"},
      {Fmt("%f", -0.0), "0.000000"},
      {Fmt("%+f", -0.0), "+0.000000"},
      {Fmt("%08.3f", -1.5), "-001.500"},
      {Fmt("%-9.2f|", 3.14159), "3.14     |"},
      {Fmt("% .1f", 2.0), " 2.0"},
      {Fmt("%Lf", 1.5), "1.500000"},
      {Fmt("%.*f", -3, 1.5), "1.500000"},
      {Fmt("%.*f", 1, 1.25), "1.2"},
  });
}

TEST(FormatFloats, ExponentStyle) {
  ExpectAll({
      {Fmt("%e", 1.0), "1e+00"},
      {Fmt("%#e", 1.0), "1.000000e+00"},
      {Fmt("%e", 1.5), "1.5e+00"},
      {Fmt("%E", 12345.678), "1.234568E+04"},
      {Fmt("%e", 0.0), "0e+00"},
      {Fmt("%#e", 0.0), "0.000000e+00"},
      {Fmt("%e", -0.0), "0e+00"},
      {Fmt("%.0e", 5.0), "5e+00"},
      {Fmt("%#.0e", 5.0), "5.e+00"},
      {Fmt("%.2e", 9.999), "1e+01"},
      {Fmt("%#.2e", 9.999), "1.00e+01"},
      {Fmt("%e", 1e100), "1e+100"},
      {Fmt("%e", 1.5e-5), "1.5e-05"},
      {Fmt("%e", 5e-324), "4.940656e-324"},
      {Fmt("%e", 1.7976931348623157e308), "1.797693e+308"},
      {Fmt("%+.1e", 2.0), "+2e+00"},
      {Fmt("%012.3e", -2.5), "-00002.5e+00"},
      {Fmt("%#012.3e", -2.5), "-002.500e+00"},
      {Fmt("%-10e|", 2.5), "2.5e+00   |"},
  });
}

TEST(FormatFloats, GeneralStyle) {
  ExpectAll({
      {Fmt("%g", 0.0001234), "0.0001234"},
      {Fmt("%g", 0.00001234), "1.234e-05"},
      {Fmt("%g", 1234567.0), "1.23457e+06"},
      {Fmt("%g", 100000.0), "100000"},
      {Fmt("%g", 1000000.0), "1e+06"},
      {Fmt("%g", 999999.5), "1e+06"},
      {Fmt("%g", 123456.0), "123456"},
      {Fmt("%G", 1e-10), "1E-10"},
      {Fmt("%g", 0.5), "0.5"},
      // A precision of 0 stays 0: one digit, and the exponent style from P > 0.
      {Fmt("%.0g", 5.0), "5e+00"},
      {Fmt("%.0g", 0.5), "0.5"},
      {Fmt("%.2g", 150.0), "1.5e+02"},
      {Fmt("%.3g", 0.0001), "0.0001"},
      {Fmt("%#g", 1.0), "1.00000"},
      {Fmt("%#.3g", 100.0), "100."},
      {Fmt("%#.3g", 0.0001234), "0.000123"},
      {Fmt("%#.3g", 1234.0), "1.23e+03"},
      {Fmt("%g", 0.0), "0"},
      {Fmt("%#g", 0.0), "0.00000"},
      {Fmt("%#.1g", 0.0), "0."},
      {Fmt("%g", -0.0), "0"},
      {Fmt("%g", -2.5), "-2.5"},
  });
}

TEST(FormatFloats, NonFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectAll({
      {Fmt("%f", inf), "Inf"},
      {Fmt("%e", -inf), "-Inf"},
      {Fmt("%G|%E", nan, inf), "NaN|Inf"},
      {Fmt("%g", -nan), "NaN"},
      {Fmt("%05f", inf), "00Inf"},
      {Fmt("%+05.2f", -inf), "-0Inf"},
      {Fmt("%+f", inf), "+Inf"},
      {Fmt("% g", nan), " NaN"},
      {Fmt("%-6e|", nan), "NaN   |"},
      {Fmt("%#.10e", inf), "Inf"},
  });
}

int32_t Call(char* buf, uint32_t size, uint32_t* truncated, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int32_t n = OSvsnprintf(buf, size, truncated, format, ap);
  va_end(ap);
  return n;
}

const uint16_t kWide[] = {'w', 0x00E9, 0x20AC, 0};

using Producer = int32_t (*)(char*, uint32_t, uint32_t*);

// Outputs whose pieces (literal runs, blank and zero pads, sign, prefix,
// precision zeros, bodies, streamed zeros, a %S copy) cross every boundary.
const struct {
  const char* what;
  Producer run;
} kProducers[] = {
    {"integer fields",
     [](char* b, uint32_t n, uint32_t* t) {
       return Call(b, n, t, "lit %-6d|%+08.3d|%#10x!%020o", 42, -7, 0x1f, 8u);
     }},
    // The shapes written in place when they fit.
    {"plain directives",
     [](char* b, uint32_t n, uint32_t* t) {
       return Call(b, n, t, "%d|%u%x%X%o %s%08X%05d%i", -123456, 4000000000u, 0xbeefu, 0xbeefu, 8u,
                   "text", 0x1fu, -42, 0);
     }},
    {"long pads",
     [](char* b, uint32_t n, uint32_t* t) { return Call(b, n, t, "%40s|%-37c|", "s", 'c'); }},
    {"floats",
     [](char* b, uint32_t n, uint32_t* t) {
       return Call(b, n, t, "%#.40e %-12.3f|%#.25g", 1.25, -2.5, 1e-300);
     }},
    {"strings", [](char* b, uint32_t n,
                   uint32_t* t) { return Call(b, n, t, "%S%s%%%5q", kWide, "tail text"); }},
};

TEST(FormatBoundedCopy, TruncationAtEverySize) {
  constexpr size_t kCanaryRoom = 16;
  for (const auto& p : kProducers) {
    char full[1024];
    uint32_t truncated = 7;
    const int32_t length = p.run(full, sizeof full, &truncated);
    ASSERT_GT(length, 0) << p.what;
    ASSERT_LT(static_cast<size_t>(length), sizeof full - 1) << p.what;
    ASSERT_EQ(truncated, 0u) << p.what;
    const std::string expected(full, static_cast<size_t>(length));

    for (uint32_t size = 0; size <= static_cast<uint32_t>(length) + 2; ++size) {
      std::vector<char> buf(size + kCanaryRoom, 'Z');
      truncated = 7;
      const int32_t n = p.run(buf.data(), size, &truncated);
      const uint32_t room = size == 0 ? 0 : size - 1;
      const uint32_t kept = std::min<uint32_t>(room, static_cast<uint32_t>(length));
      EXPECT_EQ(n, static_cast<int32_t>(kept)) << p.what << " size " << size;
      EXPECT_EQ(std::string(buf.data(), kept), expected.substr(0, kept)) << p.what << " " << size;
      if (size != 0) {
        EXPECT_EQ(buf[kept], '\0') << p.what << " size " << size;
      }
      for (size_t i = size; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], 'Z') << p.what << " size " << size << " wrote at " << i;
      // Size 0 drops everything without saying so: its room is negative.
      const uint32_t dropped = size != 0 && room < static_cast<uint32_t>(length) ? 1 : 0;
      EXPECT_EQ(truncated, dropped) << p.what << " size " << size;

      truncated = 7;
      EXPECT_EQ(p.run(nullptr, size, &truncated), static_cast<int32_t>(kept)) << p.what;
      EXPECT_EQ(truncated, dropped) << p.what << " null buffer, size " << size;
    }
  }
}

TEST(FormatBoundedCopy, RoomIsASigned32BitCount) {
  struct {
    uint32_t size;
    int32_t stored;
  } cases[] = {
      {0x80000000u, 11},  // room 2^31 - 1
      {0x80000001u, 0},
      {0xFFFFFFFFu, 0},
  };
  for (const auto& c : cases) {
    char buf[32];
    std::memset(buf, 'Z', sizeof buf);
    uint32_t truncated = 7;
    EXPECT_EQ(Call(buf, c.size, &truncated, "hello %s", "world"), c.stored) << c.size;
    EXPECT_EQ(std::string(buf), std::string("hello world").substr(0, c.stored)) << c.size;
    EXPECT_EQ(truncated, 0u) << c.size;
  }
}

TEST(FormatBoundedCopy, NullBufferAndSizeZero) {
  uint32_t truncated = 7;
  EXPECT_EQ(Call(nullptr, 5, &truncated, "%s", "abcdefgh"), 4);
  EXPECT_EQ(truncated, 1u);

  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  truncated = 7;
  EXPECT_EQ(Call(buf, 0, &truncated, "%s", "abcdefgh"), 0);
  EXPECT_EQ(truncated, 0u);
  EXPECT_EQ(buf[0], 'Z');

  EXPECT_EQ(OSsnprintf(buf, 8, "%s", "abcdefghij"), 7);
  EXPECT_STREQ(buf, "abcdefg");
  truncated = 7;
  EXPECT_EQ(Call(buf, 8, &truncated, "%s", "abcdefghij"), 7);
  EXPECT_EQ(truncated, 1u);
  truncated = 7;
  EXPECT_EQ(Call(buf, 8, &truncated, "%s", "abcdefg"), 7);
  EXPECT_EQ(truncated, 0u);
  // The flag is optional.
  EXPECT_EQ(Call(buf, 4, nullptr, "%d", 123456), 3);
  EXPECT_STREQ(buf, "123");
}

// The zeros of the alternate form and long pads are streamed, never stored:
// two thousand million of them cost no memory and stop at the room.
TEST(FormatBoundedCopy, HugeFieldsAreStreamed) {
  uint32_t truncated = 7;
  int32_t would = 0;
  EXPECT_EQ(Call(nullptr, 0x80000000u, &truncated, "%#.2000000000f%n", 1.0, &would), 2000000002);
  EXPECT_EQ(truncated, 0u);
  EXPECT_EQ(would, 2000000002);

  char buf[64];
  truncated = 7;
  EXPECT_EQ(Call(buf, sizeof buf, &truncated, "%#.100000e", 1.5), 63);
  EXPECT_EQ(truncated, 1u);
  EXPECT_EQ(std::string(buf), "1.5" + std::string(60, '0'));

  EXPECT_EQ(Call(nullptr, 0x80000000u, nullptr, "%.100000e|%2000000000d", 1.5, 7), 2000000008);
  EXPECT_EQ(Call(nullptr, 0x80000000u, nullptr, "%#.100000e", 0.0), 100006);
  // Precision zeros of an integer near 2^31, with the sign counted.
  EXPECT_EQ(Call(nullptr, 0x80000000u, nullptr, "%.2147483647d", -1), 2147483647);
  // A digit run past 2^31 - 1 saturates, and so does the magnitude of a
  // width argument of INT32_MIN (left adjusted).
  EXPECT_EQ(Call(nullptr, 0x80000000u, nullptr, "%99999999999d", 1), 2147483647);
  would = 0;
  EXPECT_EQ(Call(nullptr, 0x80000000u, nullptr, "%*d%n", INT32_MIN, 1, &would), 2147483647);
  EXPECT_EQ(would, 2147483647);
}

// %n stores the would-be length: what the output would have been so far,
// whatever the room.
TEST(FormatCount, StoresTheWouldBeLength) {
  using Run = void (*)(char*, uint32_t, int32_t*);
  struct {
    const char* what;
    uint32_t size;
    Run run;
    int32_t expected;  // the 32-bit slot, which starts as 0x7F7F7F7F
  } cases[] = {
      {"abc%n", 64, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%n", s); }, 3},
      {"abc%n short", 2, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%n", s); },
       3},
      {"abc%n size 0", 0, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%n", s); },
       3},
      {"fields", 3,
       [](char* b, uint32_t n, int32_t* s) {
         Call(b, n, nullptr, "%5d%-4c%.0d%#.5x%n", 1, 'c', 0, 1, s);
       },
       14},
      {"%n first", 64, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "%n", s); }, 0},
      {"unrecognised", 1,
       [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "%%%3q%n", s); }, 4},
      // h (and not l) stores 16 bits, leaving the rest of the slot alone.
      {"abc%hn", 64, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%hn", s); },
       0x7F7F0003},
      {"%70000d%hn", 64,
       [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "%70000d%hn", 1, s); },
       0x7F7F0000 | (70000 & 0xFFFF)},
      {"abc%lhn", 64, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%lhn", s); },
       3},
      {"abc%hln", 64, [](char* b, uint32_t n, int32_t* s) { Call(b, n, nullptr, "abc%hln", s); },
       3},
  };
  for (const auto& c : cases) {
    int32_t slot = 0x7F7F7F7F;
    char buf[64];
    c.run(buf, c.size, &slot);
    EXPECT_EQ(slot, c.expected) << c.what;
  }
}

}  // namespace
