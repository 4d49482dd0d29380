// dtoa.cpp - correctly rounded digits of a double for %e, %f and %g.
//
// A finite positive double is m * 2^e with an integer m < 2^53.  Both modes
// reduce to one question: the integer nearest to m * 2^e * 10^s (ties to
// even), where s is the count of digits after the point (fixed mode) or
// ndigits - 1 - K with K = floor(log10 value) (significant mode).  Three
// paths answer it, each exact or declining:
//
// 0. Small fixed path.  With at most 9 decimals (the formatter's "%.3f" and
//    "%f") 10^s fits in 32 bits, so m * 10^s is an exact product of two
//    32x32 multiplies (cheap on i386 too); shifting it right by -e gives the
//    integer part and the fraction is compared with one half exactly.  It
//    declines when the result would reach 2^64.
//
// 1. Scaled path (no big integers).  10^s is taken from a table of 128-bit
//    mantissas truncated downwards (pow10_table.inc, made by
//    tools/pow10-table), so m * c is a 181-bit product that is never above
//    the exact m * 10^s and below it by less than m units of the table's last
//    bit.  While the scaled value is below 2^64 that error is under 2 units
//    of 2^-64 of its fraction, truncating the fraction to 64 bits adds under
//    one more, so the fraction is known to lie in [f, f + 3).  When that
//    interval is wholly on one side of one half, the rounding is decided
//    exactly; otherwise the path declines.  Entries 10^0 to 10^55 are exact
//    (5^55 < 2^128): there the fraction is known exactly and an exact tie is
//    seen as a tie, which covers all of fixed mode with up to 55 decimals.
//    Used for fixed mode while value * 10^s < 2^64 and significant mode up to
//    19 digits; the estimate of K is checked against the digit count of the
//    integer part and corrected.
//
// 2. Exact path (fixed-size big integers on the stack, 32-bit words).  The
//    value is b / S with b, S integers scaled by powers of 2 and 5 so that
//    1 <= b / S < 10; each digit is one quotient step, the remainder decides
//    the rounding (2b against S, ties to even).  S is shifted once so that
//    its top word has exactly four leading zero bits; then b < 10 S fits in
//    as many words as S and the quotient estimate from the top words is low
//    by at most one.  It decides every case the scaled path declines: many
//    digits, values whose scaled value is 2^64 or more, and values too close
//    to a rounding boundary.  The largest operand is m * 10^324 shifted by at
//    most 31 bits (under 1170 bits), so 40 words always suffice.
//
// Nothing here is shared between calls: no caches, no heap, no locks.
#include "dtoa.hpp"
#include "internal/decimal.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zkvqat::dtoa {
namespace {

struct Pow10 {
  uint64_t hi;
  uint64_t lo;
  int exponent;
};

#include "pow10_table.inc"

// Table entries from 10^0 to 10^55 carry no truncation.
constexpr int kExactPow10Max = 55;

constexpr uint64_t kPow10u64[20] = {1u,
                                    10u,
                                    100u,
                                    1000u,
                                    10000u,
                                    100000u,
                                    1000000u,
                                    10000000u,
                                    100000000u,
                                    1000000000u,
                                    10000000000u,
                                    100000000000u,
                                    1000000000000u,
                                    10000000000000u,
                                    100000000000000u,
                                    1000000000000000u,
                                    10000000000000000u,
                                    100000000000000000u,
                                    1000000000000000000u,
                                    10000000000000000000u};

// The scaled path's integer part must fit in 64 bits, so it serves at most
// 19 significant digits; at 19 an estimate of K one too low overflows it and
// the value goes to the exact path.
constexpr int kScaledMaxDigits = 19;

struct U128 {
  uint64_t hi;
  uint64_t lo;
};

inline U128 Mul64(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  // Four 32x32 products; i386 has no 128-bit type.
  const uint64_t a0 = static_cast<uint32_t>(a);
  const uint64_t a1 = a >> 32;
  const uint64_t b0 = static_cast<uint32_t>(b);
  const uint64_t b1 = b >> 32;
  const uint64_t p00 = a0 * b0;
  const uint64_t p01 = a0 * b1;
  const uint64_t p10 = a1 * b0;
  const uint64_t p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | static_cast<uint32_t>(p00)};
#endif
}

// Bits [q, q + 64) of a 256-bit number held in four words, low word first;
// q <= 192.
inline uint64_t Window(const uint64_t (&w)[4], int q) {
  const int idx = q >> 6;
  const int bit = q & 63;
  if (bit == 0) {
    return w[idx];
  }
  return (w[idx] >> bit) | (w[idx + 1] << (64 - bit));
}

// Whether any of bits [0, q) is set; q <= 128.
inline bool LowBitsSet(const uint64_t (&w)[4], int q) {
  if (q == 0) {
    return false;
  }
  if (q < 64) {
    return (w[0] << (64 - q)) != 0;
  }
  if (w[0] != 0) {
    return true;
  }
  return q > 64 && (w[1] << (128 - q)) != 0;
}

// floor(log10(m * 2^e)) or one less: from floor(log2), times log10(2) scaled
// by 2^32.
inline int EstimateK(uint64_t m, int e) {
  const int log2 = e + static_cast<int>(std::bit_width(m)) - 1;
  return static_cast<int>((static_cast<int64_t>(log2) * 1292913986) >> 32);
}

// The integer part of m * 2^e * 10^s in *intPart and the nearest integer
// (ties to even) in *rounded.  False when the table lacks 10^s, the scaled
// value is 2^64 or more (or its rounding would not fit), or the error bound
// leaves the rounding open.
bool RoundScaled(uint64_t m, int e, int s, uint64_t* intPart, uint64_t* rounded) {
  if (s < kPow10Min || s > kPow10Max) {
    return false;
  }
  const Pow10& p = kPow10[s - kPow10Min];
  const U128 lo = Mul64(m, p.lo);
  const U128 hi = Mul64(m, p.hi);
  uint64_t w[4];
  w[0] = lo.lo;
  w[1] = lo.hi + hi.lo;
  w[2] = hi.hi + (w[1] < hi.lo ? 1 : 0);
  w[3] = 0;
  // The scaled value is the product divided by 2^r; the product has at
  // least 128 bits because the mantissa has its top bit set.
  const int r = -(e + p.exponent);
  const int bits = w[2] != 0 ? 128 + static_cast<int>(std::bit_width(w[2]))
                             : 64 + static_cast<int>(std::bit_width(w[1]));
  if (r < 64 || bits - r > 64) {
    return false;
  }
  if (r > bits) {
    // The product is below one half, so it rounds to 0 and is no tie.  A
    // truncated entry leaves the true value under 2^-128 above the product;
    // no double comes that close to one half times 10^-s (the nearest, for
    // s from 56 to 342, stays more than 2^-61 away).
    *intPart = 0;
    *rounded = 0;
    return true;
  }
  const uint64_t integer = Window(w, r);
  const uint64_t fraction = Window(w, r - 64);
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  bool up;
  if (s >= 0 && s <= kExactPow10Max) {
    const bool rest = LowBitsSet(w, r - 64);
    if (fraction > kHalf || (fraction == kHalf && rest)) {
      up = true;
    } else if (fraction == kHalf) {
      up = (integer & 1) != 0;
    } else {
      up = false;
    }
  } else if (fraction >= kHalf) {
    // The exact fraction is strictly above the computed one.
    up = true;
  } else if (fraction <= kHalf - 3) {
    up = false;
  } else {
    return false;
  }
  if (up && integer == UINT64_MAX) {
    return false;
  }
  *intPart = integer;
  *rounded = integer + (up ? 1 : 0);
  return true;
}

// Fixed mode with at most 9 decimals: m * 10^nd is an exact product of at
// most 83 bits (hi * 2^32 + lo) from two 32x32 multiplies, and the value
// times 10^nd is that product shifted right by -e, the fraction compared
// with one half exactly.  *scale is the power of ten that *rounded carries:
// nd, or 0 for an integer value, which is returned as it stands.  False when
// the result would not fit in 64 bits.
bool RoundFixedSmall(uint64_t m, int e, int nd, uint64_t* rounded, int* scale) {
  static constexpr uint32_t kPow10u32[10] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  if (e >= 0) {
    // An integer: no fraction to round.
    if (e > 11) {
      return false;
    }
    *rounded = m << e;
    *scale = 0;
    return true;
  }
  *scale = nd;
  const uint32_t p = kPow10u32[nd];
  const uint64_t low = static_cast<uint64_t>(static_cast<uint32_t>(m)) * p;
  const uint64_t hi = (m >> 32) * p + (low >> 32);
  const uint32_t lo = static_cast<uint32_t>(low);
  const int r = -e;
  uint64_t integer;
  int cmp;  // fraction against one half
  if (r >= 84) {
    *rounded = 0;  // below 2^83 / 2^84
    return true;
  }
  if (r <= 32) {
    if (r < 32 && (hi >> (32 + r)) != 0) {
      return false;
    }
    integer = (r == 32 ? hi : (hi << (32 - r)) | (lo >> r));
    const uint32_t fraction = r == 32 ? lo : lo & ((uint32_t{1} << r) - 1);
    const uint32_t half = uint32_t{1} << (r - 1);
    cmp = fraction < half ? -1 : (fraction > half ? 1 : 0);
  } else {
    const int q = r - 32;
    integer = hi >> q;
    const uint64_t top = hi & ((uint64_t{1} << q) - 1);
    const uint64_t half = uint64_t{1} << (q - 1);
    cmp = top < half ? -1 : (top > half ? 1 : (lo != 0 ? 1 : 0));
  }
  const bool up = cmp > 0 || (cmp == 0 && (integer & 1) != 0);
  if (up && integer == UINT64_MAX) {
    return false;
  }
  *rounded = integer + (up ? 1 : 0);
  return true;
}

// Stores the decimal digits of n without trailing zeros; returns the count
// stored and sets *width to the count of all digits (0 for n == 0).
std::size_t EmitU64(uint64_t n, char* out, int* width) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  // Eight digits at a time by 64-bit division, the rest in 32 bits (i386
  // has no cheap 64-bit division).
  while (n > UINT32_MAX) {
    const uint64_t q = n / 100000000u;
    uint32_t low = static_cast<uint32_t>(n - q * 100000000u);
    for (int i = 0; i < 4; ++i) {
      p -= 2;
      std::memcpy(p, zkvqat::kDecimalPairs + 2 * (low % 100), 2);
      low /= 100;
    }
    n = q;
  }
  uint32_t v = static_cast<uint32_t>(n);
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, zkvqat::kDecimalPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, zkvqat::kDecimalPairs + 2 * v, 2);
  } else if (v > 0) {
    *--p = static_cast<char>('0' + v);
  }
  *width = static_cast<int>(end - p);
  char* last = end;
  while (last > p && last[-1] == '0') {
    --last;
  }
  const std::size_t length = static_cast<std::size_t>(last - p);
  std::memcpy(out, p, length);
  return length;
}

// ---- exact path ----

struct Big {
  static constexpr int kWords = 40;
  uint32_t w[kWords];
  int n;  // words in use; w[n - 1] != 0 unless n == 0
};

void SetU64(Big& b, uint64_t v) {
  b.w[0] = static_cast<uint32_t>(v);
  b.w[1] = static_cast<uint32_t>(v >> 32);
  b.n = b.w[1] != 0 ? 2 : (b.w[0] != 0 ? 1 : 0);
}

void MulSmall(Big& b, uint32_t mul) {
  uint64_t carry = 0;
  for (int i = 0; i < b.n; ++i) {
    const uint64_t t = static_cast<uint64_t>(b.w[i]) * mul + carry;
    b.w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) {
    b.w[b.n++] = static_cast<uint32_t>(carry);
  }
}

void MulPow5(Big& b, int k) {
  constexpr uint32_t k5pow13 = 1220703125u;
  static constexpr uint32_t kSmall[13] = {
      1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
  for (; k >= 13; k -= 13) {
    MulSmall(b, k5pow13);
  }
  if (k > 0) {
    MulSmall(b, kSmall[k]);
  }
}

void ShiftLeft(Big& b, int bits) {
  if (b.n == 0 || bits == 0) {
    return;
  }
  const int words = bits >> 5;
  const int rem = bits & 31;
  if (rem == 0) {
    for (int i = b.n - 1; i >= 0; --i) {
      b.w[i + words] = b.w[i];
    }
  } else {
    b.w[b.n + words] = 0;
    for (int i = b.n - 1; i >= 0; --i) {
      b.w[i + words + 1] |= b.w[i] >> (32 - rem);
      b.w[i + words] = b.w[i] << rem;
    }
  }
  std::fill(b.w, b.w + words, 0u);
  b.n += words + 1;
  if (rem == 0 || b.w[b.n - 1] == 0) {
    --b.n;
  }
}

int Compare(const Big& a, const Big& b) {
  if (a.n != b.n) {
    return a.n < b.n ? -1 : 1;
  }
  for (int i = a.n - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) {
      return a.w[i] < b.w[i] ? -1 : 1;
    }
  }
  return 0;
}

void Trim(Big& b) {
  while (b.n > 0 && b.w[b.n - 1] == 0) {
    --b.n;
  }
}

// a -= b, with a >= b.
void Subtract(Big& a, const Big& b) {
  uint32_t borrow = 0;
  for (int i = 0; i < a.n; ++i) {
    const uint64_t sub = static_cast<uint64_t>(i < b.n ? b.w[i] : 0) + borrow;
    borrow = a.w[i] < sub ? 1 : 0;
    a.w[i] = static_cast<uint32_t>(a.w[i] - sub);
  }
  Trim(a);
}

// floor(b / S) with the remainder left in b; b < 10 S and S's top word has
// four leading zero bits.
uint32_t QuotientDigit(Big& b, const Big& s) {
  if (b.n < s.n) {
    return 0;
  }
  uint32_t q = b.w[s.n - 1] / (s.w[s.n - 1] + 1);
  if (q != 0) {
    uint64_t carry = 0;
    uint32_t borrow = 0;
    for (int i = 0; i < s.n; ++i) {
      const uint64_t prod = static_cast<uint64_t>(s.w[i]) * q + carry;
      carry = prod >> 32;
      const uint64_t sub = static_cast<uint64_t>(static_cast<uint32_t>(prod)) + borrow;
      borrow = b.w[i] < sub ? 1 : 0;
      b.w[i] = static_cast<uint32_t>(b.w[i] - sub);
    }
    Trim(b);
  }
  if (Compare(b, s) >= 0) {
    ++q;
    Subtract(b, s);
  }
  return q;
}

Result Exact(uint64_t m, int e, Mode mode, int ndigits, char* digits) {
  // Odd mantissas keep the operands smallest.
  const int tz = std::countr_zero(m);
  m >>= tz;
  e += tz;
  Big b;
  Big s;
  SetU64(b, m);
  SetU64(s, 1);
  if (e >= 0) {
    ShiftLeft(b, e);
  } else {
    ShiftLeft(s, -e);
  }
  int k = EstimateK(m, e);
  if (k >= 0) {
    MulPow5(s, k);
    ShiftLeft(s, k);
  } else {
    MulPow5(b, -k);
    ShiftLeft(b, -k);
  }
  if (Compare(b, s) < 0) {
    --k;
    MulSmall(b, 10);
  } else {
    Big ten = s;
    MulSmall(ten, 10);
    if (Compare(b, ten) >= 0) {
      ++k;
      s = ten;
    }
  }
  // Now 1 <= b / S < 10 and the value is b / S * 10^k.

  int64_t count;
  if (mode == Mode::kFixed) {
    count = static_cast<int64_t>(k) + 1 + ndigits;
    if (count < 0) {
      return {0, -ndigits};
    }
    if (count == 0) {
      // The only digit would be one unit above the first digit: 1 when the
      // value is above half of it, nothing at a tie or below.
      Big five = s;
      MulSmall(five, 5);
      if (Compare(b, five) > 0) {
        digits[0] = '1';
        return {1, k + 2};
      }
      return {0, -ndigits};
    }
  } else {
    count = std::max(ndigits, 1);
  }
  // The exact expansion ends before this many digits.
  count = std::min<int64_t>(count, static_cast<int64_t>(kMaxDigits));

  const int shift = (std::countl_zero(s.w[s.n - 1]) + 28) & 31;
  ShiftLeft(b, shift);
  ShiftLeft(s, shift);

  std::size_t length = 0;
  for (;;) {
    digits[length++] = static_cast<char>('0' + QuotientDigit(b, s));
    if (b.n == 0) {
      break;
    }
    if (static_cast<int64_t>(length) == count) {
      ShiftLeft(b, 1);
      const int c = Compare(b, s);
      if (c > 0 || (c == 0 && ((digits[length - 1] - '0') & 1) != 0)) {
        while (length > 0 && digits[length - 1] == '9') {
          --length;
        }
        if (length == 0) {
          digits[0] = '1';
          length = 1;
          ++k;
        } else {
          ++digits[length - 1];
        }
      }
      break;
    }
    MulSmall(b, 10);
  }
  while (length > 1 && digits[length - 1] == '0') {
    --length;
  }
  return {length, k + 1};
}

// value = m * 2^e with m < 2^53; m == 0 for zero.
inline void Decompose(double value, uint64_t* m, int* e) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  *m = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) {
    *e = -1074;
  } else {
    *m |= uint64_t{1} << 52;
    *e = biased - 1075;
  }
}

}  // namespace

Result ConvertExact(double value, Mode mode, int ndigits,
                    std::span<char, kMaxDigits> digits) noexcept {
  uint64_t m;
  int e;
  Decompose(value, &m, &e);
  if (m == 0) {
    digits[0] = '0';
    return {1, 1};
  }
  return Exact(m, e, mode, mode == Mode::kFixed ? std::max(ndigits, 0) : ndigits, digits.data());
}

Result Convert(double value, Mode mode, int ndigits, std::span<char, kMaxDigits> digits) noexcept {
  uint64_t m;
  int e;
  Decompose(value, &m, &e);
  if (m == 0) {
    digits[0] = '0';
    return {1, 1};
  }
  // The scaled path wants the mantissa's top bit at bit 52 so that the
  // product always has at least 128 bits; subnormals are normalised here.
  const int norm = 53 - static_cast<int>(std::bit_width(m));
  const uint64_t mn = m << norm;
  const int en = e - norm;

  uint64_t intPart;
  uint64_t rounded;
  int width;
  if (mode == Mode::kFixed) {
    // No digits before the units: a negative count acts as 0.
    ndigits = std::max(ndigits, 0);
    int scale;
    if (ndigits <= 9 && RoundFixedSmall(m, e, ndigits, &rounded, &scale)) {
      const std::size_t length = EmitU64(rounded, digits.data(), &width);
      return {length, length == 0 ? -ndigits : width - scale};
    }
    if (RoundScaled(mn, en, ndigits, &intPart, &rounded)) {
      const std::size_t length = EmitU64(rounded, digits.data(), &width);
      return {length, length == 0 ? -ndigits : width - ndigits};
    }
  } else {
    const int n = std::max(ndigits, 1);
    if (n <= kScaledMaxDigits) {
      int k = EstimateK(mn, en);
      for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = n - 1 - k;
        if (!RoundScaled(mn, en, s, &intPart, &rounded)) {
          break;
        }
        if (intPart >= kPow10u64[n]) {
          ++k;
        } else if (intPart < kPow10u64[n - 1]) {
          --k;
        } else {
          const std::size_t length = EmitU64(rounded, digits.data(), &width);
          return {length, width - s};
        }
      }
    }
  }
  return Exact(m, e, mode, ndigits, digits.data());
}

}  // namespace zkvqat::dtoa
