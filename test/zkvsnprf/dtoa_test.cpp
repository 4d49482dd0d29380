// The digit generator against glibc's printf, which prints the exact binary
// value rounded to the precision with ties to even.  "%.*e" with n - 1
// decimals gives the n significant digits of significant mode and "%.*f"
// the digits of fixed mode; both are reduced to the generator's form (digits
// without leading or trailing zeros, point position).  Cases: a table of
// exact results for the layout's corner cases, boundary values, exact ties
// in both modes, very long digit counts, and a seeded random run.
#include <gtest/gtest.h>

#include "zkvsnprf/dtoa.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using zkvqat::dtoa::Convert;
using zkvqat::dtoa::kMaxDigits;
using zkvqat::dtoa::Mode;

struct Digits {
  std::string digits;
  int decpt;
  bool operator==(const Digits&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Digits& d) {
  return os << '"' << d.digits << "\" decpt " << d.decpt;
}

using Converter = zkvqat::dtoa::Result (*)(double, Mode, int, std::span<char, kMaxDigits>) noexcept;

// Canaries on both sides of the span show a write past it.
Digits Generate(double value, Mode mode, int ndigits, Converter convert = Convert) {
  std::vector<char> buf(kMaxDigits + 32, '#');
  std::span<char, kMaxDigits> digits(buf.data() + 16, kMaxDigits);
  const zkvqat::dtoa::Result r = convert(value, mode, ndigits, digits);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(buf[i], '#') << "write before the digits";
    EXPECT_EQ(buf[16 + kMaxDigits + i], '#') << "write past the digits";
  }
  EXPECT_LE(r.length, kMaxDigits);
  return {std::string(digits.data(), std::min(r.length, kMaxDigits)), r.decpt};
}

std::string Printf(const char* format, int precision, double value) {
  const int n = std::snprintf(nullptr, 0, format, precision, value);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), format, precision, value);
  s.resize(static_cast<size_t>(n));
  return s;
}

// The digits of "d.ddde+X" or "iii.fff", without leading or trailing zeros,
// and the point position; value 0 gives the generator's "0" at 1 only when
// the value itself is 0.
Digits FromText(const std::string& text, double value, int fixedDecimals) {
  if (value == 0) return {"0", 1};
  std::string all;
  int intDigits = 0;
  bool seenPoint = false;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      seenPoint = true;
    } else {
      all.push_back(text[i]);
      if (!seenPoint) ++intDigits;
    }
  }
  int decpt = intDigits;
  if (i < text.size()) decpt = std::atoi(text.c_str() + i + 1) + 1;
  size_t lead = all.find_first_not_of('0');
  if (lead == std::string::npos) return {"", -fixedDecimals};
  decpt -= static_cast<int>(lead);
  all.erase(0, lead);
  all.erase(all.find_last_not_of('0') + 1);
  return {all, decpt};
}

// What glibc prints; a digit count beyond what glibc can be asked for is
// capped where the exact expansion has surely ended.
Digits Expected(double value, Mode mode, int ndigits) {
  if (mode == Mode::kSignificant) {
    const int n = std::min(std::max(ndigits, 1), 800);
    return FromText(Printf("%.*e", n - 1, value), value, 0);
  }
  const int decimals = std::min(ndigits, 1100);
  Digits d = FromText(Printf("%.*f", decimals, value), value, decimals);
  if (d.digits.empty()) d.decpt = -ndigits;
  return d;
}

// Both the whole generator and its big-integer fallback on its own.
void ExpectLikeGlibc(double value, Mode mode, int ndigits) {
  const Digits want = Expected(value, mode, ndigits);
  EXPECT_EQ(Generate(value, mode, ndigits), want)
      << std::hexfloat << value << std::defaultfloat << " (" << value << ") mode "
      << static_cast<int>(mode) << " ndigits " << ndigits;
  EXPECT_EQ(Generate(value, mode, ndigits, zkvqat::dtoa::ConvertExact), want)
      << "exact path: " << std::hexfloat << value << std::defaultfloat << " (" << value << ") mode "
      << static_cast<int>(mode) << " ndigits " << ndigits;
}

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TEST(DtoaConvert, LayoutCornerCases) {
  const struct {
    double value;
    Mode mode;
    int ndigits;
    Digits want;
  } cases[] = {
      {0.0, Mode::kSignificant, 6, {"0", 1}},
      {0.0, Mode::kFixed, 3, {"0", 1}},
      {-0.0, Mode::kFixed, 0, {"0", 1}},
      {1.0, Mode::kFixed, 3, {"1", 1}},
      {1.0, Mode::kSignificant, 17, {"1", 1}},
      {100000.0, Mode::kSignificant, 6, {"1", 6}},
      {2.675, Mode::kFixed, 2, {"267", 1}},  // the double lies below 2.675
      {2.5, Mode::kFixed, 0, {"2", 1}},
      {3.5, Mode::kFixed, 0, {"4", 1}},
      {0.5, Mode::kFixed, 0, {"", 0}},  // a tie with no digit left: nothing
      {0.3, Mode::kFixed, 0, {"", 0}},
      {0.7, Mode::kFixed, 0, {"1", 1}},
      {0.001, Mode::kFixed, 2, {"", -2}},
      {0.005, Mode::kFixed, 2, {"1", -1}},  // 0.005 lies above 0.005
      {9.5, Mode::kFixed, 0, {"1", 2}},
      {99.96, Mode::kFixed, 1, {"1", 3}},
      {0.9999995, Mode::kSignificant, 6, {"1", 1}},
      {5.0, Mode::kSignificant, 0, {"5", 1}},   // 0 significant digits act as 1
      {5.0, Mode::kSignificant, -3, {"5", 1}},  // and so does less
      {125.0, Mode::kSignificant, 2, {"12", 3}},
      {135.0, Mode::kSignificant, 2, {"14", 3}},
      {0.125, Mode::kFixed, 2, {"12", 0}},
      {0.375, Mode::kFixed, 2, {"38", 0}},
      {12345.678, Mode::kSignificant, 7, {"1234568", 5}},
      {0.0001234, Mode::kSignificant, 6, {"1234", -3}},
      {1e22, Mode::kSignificant, 1, {"1", 23}},
      {9.999999999999999e22, Mode::kSignificant, 1, {"1", 24}},
      {FromBits(1), Mode::kSignificant, 1, {"5", -323}},
      {FromBits(1), Mode::kFixed, 325, {"49", -323}},  // 4.94e-324
      {FromBits(1), Mode::kFixed, 324, {"5", -323}},
      {FromBits(1), Mode::kFixed, 323, {"", -323}},
      {2.0 * FromBits(1), Mode::kFixed, 323, {"1", -322}},  // 9.88e-324 rounds up
      {DBL_MAX, Mode::kSignificant, 3, {"18", 309}},
  };
  for (const auto& c : cases) {
    for (Converter convert : {Convert, zkvqat::dtoa::ConvertExact}) {
      EXPECT_EQ(Generate(c.value, c.mode, c.ndigits, convert), c.want)
          << c.value << " mode " << static_cast<int>(c.mode) << " ndigits " << c.ndigits
          << (convert == Convert ? "" : " (exact path)");
    }
  }
}

TEST(DtoaConvert, BoundaryValuesLikeGlibc) {
  std::vector<double> values = {DBL_MAX,
                                DBL_MIN,
                                std::nextafter(DBL_MIN, 0.0),
                                FromBits(1),
                                FromBits(2),
                                FromBits(0x000fffffffffffffu),
                                FromBits(0x0000000000012345u),
                                std::nextafter(DBL_MAX, 0.0),
                                0.1,
                                0.2,
                                0.3,
                                1.0 / 3,
                                2.0 / 3,
                                M_PI,
                                M_E,
                                123456.789,
                                0.000123456789,
                                9.5,
                                99.96,
                                0.9999995,
                                0.99999999999999989,
                                999999999999999.9,
                                9007199254740993.0,
                                18446744073709551615.0,
                                18446744073709549568.0};
  for (int p = -1074; p <= 1023; p += 7) values.push_back(std::ldexp(1.0, p));
  for (int p = -323; p <= 308; p += 3)
    values.push_back(std::strtod(("1e" + std::to_string(p)).c_str(), nullptr));
  // Integers around powers of two up to 2^64 (those near 2^64 round to it).
  for (int p = 1; p <= 64; ++p) {
    const double two = std::ldexp(1.0, p);
    values.push_back(two - 1);
    values.push_back(two + 1);
    values.push_back(std::nextafter(two, 0.0));
  }
  const int counts[] = {0, 1, 2, 3, 6, 7, 14, 15, 16, 17, 18, 19, 20, 21, 25, 40};
  for (double v : values) {
    for (int n : counts) {
      ExpectLikeGlibc(v, Mode::kSignificant, n);
      ExpectLikeGlibc(v, Mode::kFixed, n);
    }
  }
}

// Doubles whose scaled value lies within a few units of 2^-64 of a halfway
// point (found by a lattice search over every binary exponent), on both
// sides of it: the fast path's error bound must hand them to the exact path.
// Then the edges of the small fixed path and carries that add a digit.
TEST(DtoaConvert, HardRoundingLikeGlibc) {
  const struct {
    uint64_t bits;
    Mode mode;
    int ndigits;
  } cases[] = {
      // significant digits; units of 2^-64 from the halfway point
      {0x4d73de005bd620dfu, Mode::kSignificant, 17},  // +0.69
      {0x612491daad0ba280u, Mode::kSignificant, 16},  // -2.78
      {0x6ccf92bacb3cb40cu, Mode::kSignificant, 18},  // +0.18
      {0x704dca94e3990085u, Mode::kSignificant, 18},  // -1.69
      {0x6e58d92d2bcc7a81u, Mode::kSignificant, 19},  // +1.4
      {0x0f7ab223efcee35au, Mode::kSignificant, 19},  // -1.77
      {0x6f0f7d6721f7f144u, Mode::kSignificant, 15},  // +2.58
      {0x2385f2df5e675a0fu, Mode::kSignificant, 15},  // -2.07
      {0x3398bf7e7fa6f02au, Mode::kSignificant, 14},  // +0.76
      {0x4a8eebabe0957af3u, Mode::kSignificant, 14},  // -0.35
      {0x5abc569e968e0944u, Mode::kSignificant, 9},   // -0.16
      {0x64a7d93193f78fc6u, Mode::kSignificant, 2},   // +0.62
      {0x2dde3cbc9907fdc8u, Mode::kSignificant, 1},   // -2.44
      {0x2dadd54c40a2f25fu, Mode::kSignificant, 20},  // -1.71
      {0x14e0b8d8817fd8efu, Mode::kSignificant, 25},  // +0.83
      // fixed decimals, beyond the exact powers of ten
      {0x33a8bf7e7fa6f02au, Mode::kFixed, 72},   // +0.15
      {0x26b31e0cf0b3e774u, Mode::kFixed, 128},  // -1.61
      {0x012805c19e680456u, Mode::kFixed, 310},  // -1.34
      {0x000ee07b22313fabu, Mode::kFixed, 323},  // subnormal, +127
      // 5.0000000000000003e-10: times 10^9 an 83-bit product just above 1/2
      {0x3e012e0be826d695u, Mode::kFixed, 9},
      {0x3eb19b96f36ec68bu, Mode::kFixed, 11},  // -8, an exact power of ten
  };
  for (const auto& c : cases) {
    ExpectLikeGlibc(FromBits(c.bits), c.mode, c.ndigits);
  }
  // Carries into a new leading digit, in both modes.
  for (double v : {9999999.5, 0.95, 0.995, 9.5, 99999999999999.95, 0.99999999999999989}) {
    for (int n = 0; n <= 18; ++n) {
      ExpectLikeGlibc(v, Mode::kSignificant, n);
      ExpectLikeGlibc(v, Mode::kFixed, n);
    }
  }
}

// value = odd / 2^j has j decimals ending in 5: rounded to j - 1 decimals
// (and to the matching significant count) it is an exact tie.
TEST(DtoaConvert, ExactTiesRoundToEven) {
  std::mt19937_64 rng(20240611);
  for (int j = 1; j <= 26; ++j) {
    for (int trial = 0; trial < 40; ++trial) {
      const uint64_t odd = (rng() >> (trial % 40 + 11)) | 1;
      const double v = std::ldexp(static_cast<double>(odd), -j);
      if (static_cast<uint64_t>(std::ldexp(v, j)) != odd) continue;  // not exact
      ExpectLikeGlibc(v, Mode::kFixed, j - 1);
      const Digits full = Generate(v, Mode::kSignificant, 800);
      ASSERT_EQ(full.digits.back(), '5') << v;
      ExpectLikeGlibc(v, Mode::kSignificant, static_cast<int>(full.digits.size()) - 1);
    }
  }
  // Integers ending in 5 and big integers whose tie lies in the units.
  for (uint64_t base :
       std::initializer_list<uint64_t>{5u, 15u, 25u, 125u, 135u, 12345u, 98765u, 1234567890125u}) {
    for (int shift = 0; shift <= 20; shift += 4) {
      const double v = static_cast<double>(base << shift);
      const Digits full = Generate(v, Mode::kSignificant, 800);
      for (int n = 1; n <= static_cast<int>(full.digits.size()); ++n) {
        ExpectLikeGlibc(v, Mode::kSignificant, n);
      }
    }
  }
  for (int d = 0; d <= 25; ++d) {
    for (double v : {0.5, 1.5, 2.5, 0.25, 0.75, 0.125, 0.0625, 1.0 / 1024, 1e-5}) {
      ExpectLikeGlibc(v, Mode::kFixed, d);
      ExpectLikeGlibc(v, Mode::kSignificant, d);
    }
  }
}

// The exact expansion has at most 767 significant digits; any count beyond
// that gives all of them, and INT_MAX must not overflow the position.
TEST(DtoaConvert, LongDigitCounts) {
  const double values[] = {
      FromBits(1), DBL_MIN, std::nextafter(DBL_MIN, 0.0),          DBL_MAX, 0.1, 1.0 / 3,
      1e300,       1e-300,  std::ldexp(0x1fffffffffffffp0, -1074), 123.456};
  for (double v : values) {
    for (int n : {100, 400, 767, 768, 800, 1100, INT_MAX - 1, INT_MAX}) {
      ExpectLikeGlibc(v, Mode::kSignificant, n);
      ExpectLikeGlibc(v, Mode::kFixed, n);
    }
  }
  EXPECT_EQ(
      Generate(std::ldexp(0x1fffffffffffffp0, -1074), Mode::kSignificant, INT_MAX).digits.size(),
      767u);
  EXPECT_EQ(Generate(1e-300, Mode::kFixed, INT_MAX).decpt, -299);
}

// Random bit patterns in both modes, and decimal-looking values (short
// decimals, as in configuration files and readings) in fixed mode.
TEST(DtoaConvert, RandomValuesLikeGlibc) {
  uint64_t seed = std::random_device{}();
  if (const char* s = std::getenv("ZKVQAT_DTOA_SEED")) seed = std::strtoull(s, nullptr, 0);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with ZKVQAT_DTOA_SEED)");
  std::mt19937_64 rng(seed);
  int failures = 0;
  for (int i = 0; i < 1000000 && failures < 20; ++i) {
    double v;
    Mode mode;
    int n;
    switch (i % 4) {
      case 0:
      case 1:
        do v = FromBits(rng() & ~(uint64_t{1} << 63));
        while (!std::isfinite(v));
        mode = Mode::kSignificant;
        n = i % 8 == 0 ? static_cast<int>(rng() % 40) : 17;
        break;
      case 2:
        v = static_cast<double>(rng() % 100000000) / std::pow(10.0, static_cast<double>(rng() % 9));
        mode = rng() % 2 ? Mode::kFixed : Mode::kSignificant;
        n = static_cast<int>(rng() % 12);
        break;
      default:
        v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 120);
        mode = Mode::kFixed;
        n = static_cast<int>(rng() % 26);
        break;
    }
    // One case in eight of each kind also through the big-integer path alone.
    const Digits want = Expected(v, mode, n);
    for (Converter convert : {Convert, zkvqat::dtoa::ConvertExact}) {
      if (convert != Convert && (i / 4) % 8 != 0) continue;
      const Digits got = Generate(v, mode, n, convert);
      if (got != want) {
        ++failures;
        ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " mode "
                      << static_cast<int>(mode) << " ndigits " << n << ": got " << got << ", want "
                      << want << (convert == Convert ? "" : " (exact path)");
      }
    }
  }
}

}  // namespace
