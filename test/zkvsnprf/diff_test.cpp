// The formatter against the C library's snprintf, byte for byte, over the
// directives where the two agree by design: "%.Nf", "%#.Ne" and "%#.Ng" of
// finite doubles, and d i u o x X with every flag, width and precision (the
// precision mapped as explained at MapPrecision).
//
// Values: random finite bit patterns (every magnitude, subnormals included),
// decimal-looking values (random digits times a power of ten, read with
// strtod), exact binary ties (odd / 2^j: a decimal expansion ending in 5, so
// "%.{j-1}f" and some "%e" precisions hit an exact tie), k + 0.5, and decimal
// near-ties k * 10^-n + 5 * 10^-(n+1) rounded to the nearest double.
// Negative zero is skipped: it prints without a sign here.
//
// The seed comes from ZKVQAT_FMT_DIFF_SEED or the clock and is printed with
// the first mismatch; ZKVQAT_FMT_DIFF_COUNT sets the number of doubles (the
// target fmt-diff-long runs 10^8).
#include <gtest/gtest.h>
#include <zkvqat/zkvsnprf.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#ifndef ZKVQAT_FMT_DIFF_DEFAULT_COUNT
#define ZKVQAT_FMT_DIFF_DEFAULT_COUNT 1000000
#endif

namespace {

uint64_t EnvOr(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

uint64_t Seed() {
  return EnvOr("ZKVQAT_FMT_DIFF_SEED",
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

// Both outputs of one format; true when they agree.
bool Compare(std::string& ours, std::string& theirs, const char* oursFormat,
             const char* theirsFormat, ...) {
  char a[2048];
  char b[2048];
  va_list ap;
  va_start(ap, theirsFormat);
  va_list ap2;
  va_copy(ap2, ap);
  const int32_t n = OSvsnprintf(a, sizeof a, nullptr, oursFormat, ap);
  const int m = std::vsnprintf(b, sizeof b, theirsFormat, ap2);
  va_end(ap2);
  va_end(ap);
  if (n == m && std::memcmp(a, b, static_cast<size_t>(n) + 1) == 0) return true;
  ours.assign(a, n > 0 ? static_cast<size_t>(n) : 0);
  theirs.assign(b, m > 0 ? static_cast<size_t>(m) : 0);
  return false;
}

class ValueSource {
 public:
  explicit ValueSource(uint64_t seed) : rng_(seed) {}

  double Next() {
    for (;;) {
      const double v = Draw();
      if (std::isfinite(v) && !(v == 0 && std::signbit(v))) return v;
    }
  }

  std::mt19937_64& rng() { return rng_; }

 private:
  double Draw() {
    const double sign = (rng_() & 1) != 0 ? -1.0 : 1.0;
    switch (rng_() % 6) {
      case 0:
      case 1: {
        const uint64_t bits = rng_();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      case 2: {
        // 1 to 17 random digits times 10^k, k across the whole range.
        const int digits = 1 + static_cast<int>(rng_() % 17);
        uint64_t m = 0;
        for (int i = 0; i < digits; ++i) m = m * 10 + rng_() % 10;
        const int k = static_cast<int>(rng_() % 660) - 340;
        char text[64];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), k);
        return sign * std::strtod(text, nullptr);
      }
      case 3: {
        // Odd / 2^j: exact, with j decimals ending in 5.
        const uint64_t odd = (rng_() % (1ULL << 40)) | 1;
        const int j = 1 + static_cast<int>(rng_() % 24);
        return sign * std::ldexp(static_cast<double>(odd), -j);
      }
      case 4: {
        const uint64_t k = rng_() % (1ULL << (1 + rng_() % 52));
        return sign * (static_cast<double>(k) + 0.5);
      }
      default: {
        // k * 10^-n + 5 * 10^-(n+1), the decimal tie, nearest double.
        const uint64_t k = rng_() % 100000000;
        const int n = static_cast<int>(rng_() % 20);
        char text[64];
        std::snprintf(text, sizeof text, "%llu5e-%d", static_cast<unsigned long long>(k), n + 1);
        return sign * std::strtod(text, nullptr);
      }
    }
  }

  std::mt19937_64 rng_;
};

// "%#.Pg" by its definition: X is the exponent "%.{P-1}e" shows (after
// rounding); X < -4 or X >= P takes "%#.{P-1}e", else "%#.{P-1-X}f".  The C
// library's own %#g is not used: when rounding carries into a new power of
// ten in the exponent style it drops a digit (99.6 with "%#.2g" gives
// "1.e+02", not "1.0e+02").
void TheirGeneral(char* format, size_t size, double v, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, v);
  const int x = std::atoi(std::strchr(text, 'e') + 1);
  if (x < -4 || x >= precision) {
    std::snprintf(format, size, "%%#.%de", precision - 1);
  } else {
    std::snprintf(format, size, "%%#.%df", precision - 1 - x);
  }
}

TEST(FormatDifferential, FloatingDirectives) {
  const uint64_t seed = Seed();
  const uint64_t count = EnvOr("ZKVQAT_FMT_DIFF_COUNT", ZKVQAT_FMT_DIFF_DEFAULT_COUNT);
  ValueSource values(seed);
  std::string ours;
  std::string theirs;
  for (uint64_t i = 0; i < count; ++i) {
    const double v = values.Next();
    const uint64_t r = values.rng()();
    const int nf = static_cast<int>(r % 21);
    const int ne = static_cast<int>((r >> 8) % 21);
    // A precision of 0 is a departure for %g (it stays 0 here).
    const int ng = 1 + static_cast<int>((r >> 16) % 20);
    char f[3][16];
    std::snprintf(f[0], sizeof f[0], "%%.%df", nf);
    std::snprintf(f[1], sizeof f[1], "%%#.%de", ne);
    std::snprintf(f[2], sizeof f[2], "%%#.%dg", ng);
    char g[16];
    TheirGeneral(g, sizeof g, v, ng);
    const char* theirFormats[3] = {f[0], f[1], g};
    for (int k = 0; k < 3; ++k) {
      if (!Compare(ours, theirs, f[k], theirFormats[k], v)) {
        char value[64];
        std::snprintf(value, sizeof value, "%a", v);
        FAIL() << "seed " << seed << " value " << i << " " << value << " format " << f[k]
               << " (C library " << theirFormats[k] << ")\n  ours:   " << ours
               << "\n  theirs: " << theirs;
      }
    }
  }
}

// Our integer precision counts the sign or "0x" prefix (L bytes); the C
// library's counts digits only.  With digits D (D >= 1 for a value that
// prints any), ours prints max(D, P - L) digits after the sign or prefix and
// the C library max(D, P'), except that a precision of 0 prints no digits for
// the value 0 in both.  So P' = P - L serves, except that it must not reach 0
// (or go below) when P does not: P' = max(P - L, 1) for P >= 1 (D >= 1, so 1
// adds no zero), and P' = 0 for P = 0.  The field widths then agree too: ours
// pads to the width from max(L + D, P), theirs from L + max(D, P'), the same.
// The '0' that '#' puts before octal digits is part of the digits in both.
int MapPrecision(int precision, int signOrPrefix) {
  if (precision <= 0) return precision;
  return std::max(precision - signOrPrefix, 1);
}

TEST(FormatDifferential, IntegerDirectives) {
  const uint64_t seed = Seed();
  const uint64_t count = EnvOr("ZKVQAT_FMT_DIFF_COUNT", ZKVQAT_FMT_DIFF_DEFAULT_COUNT);
  std::mt19937_64 rng(seed);
  static const char kConversions[] = "diuoxX";
  static const char kFlags[] = "-+ #0";
  std::string ours;
  std::string theirs;
  for (uint64_t i = 0; i < count; ++i) {
    // Values of every bit length, and often 0.
    const unsigned bits = static_cast<unsigned>(rng() % 33);
    const auto value = bits == 0 ? 0u : static_cast<uint32_t>(rng() & (0xFFFFFFFFu >> (32 - bits)));
    const char conversion = kConversions[rng() % 6];
    std::string flags;
    for (const char* f = kFlags; *f != '\0'; ++f)
      if (rng() % 3 == 0) flags += *f;
    const int width = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 26);
    const int precision = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 26);

    int signOrPrefix = 0;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (isSigned) {
      const bool signFlag = flags.find_first_of("+ ") != std::string::npos;
      if (static_cast<int32_t>(value) < 0 || signFlag) signOrPrefix = 1;
    } else if ((conversion == 'x' || conversion == 'X') && flags.find('#') != std::string::npos &&
               value != 0) {
      signOrPrefix = 2;
    }

    auto directive = [&](int p) {
      std::string d = "[%" + flags;
      if (width >= 0) d += std::to_string(width);
      if (p >= 0) d += "." + std::to_string(p);
      d += conversion;
      return d + "]";
    };
    const std::string oursFormat = directive(precision);
    const std::string theirsFormat = directive(MapPrecision(precision, signOrPrefix));
    if (!Compare(ours, theirs, oursFormat.c_str(), theirsFormat.c_str(), value)) {
      FAIL() << "seed " << seed << " case " << i << " value " << value << " (" << std::hex << value
             << std::dec << ") format " << oursFormat << " (C library " << theirsFormat
             << ")\n  ours:   " << ours << "\n  theirs: " << theirs;
    }
  }
}

}  // namespace
