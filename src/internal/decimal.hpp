// decimal.hpp - unsigned decimal text of 32- and 64-bit integers, the text
// of "%u" and "%llu" without a terminator.
//
// A 32-bit value is written two digits per division from a pair table.  A
// 64-bit value is cut into chunks of nine digits (10^9 < 2^32) so that only
// one or two 64-bit divisions are made, the chunks being written with 32-bit
// arithmetic: on the 32-bit product a 64-bit division is a library call,
// and one per digit made the 64-bit text the slowest number to write.
// Every chunk below the leading one is written with its leading zeros.  The
// pair table also serves the formatter's integer and digit writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zkvqat {

inline constexpr std::size_t kDecimal32Digits = 10;  // 4294967295
inline constexpr std::size_t kDecimal64Digits = 20;  // 18446744073709551615

// "00", "01", ... "99": the two digits of n at 2 * n.
inline constexpr char kDecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace detail {

// Exactly nine digits of v (< 10^9), leading zeros included.
inline void putNineDigits(char* out, uint32_t v) noexcept {
  for (int i = 7; i > 0; i -= 2) {
    const uint32_t pair = v % 100;
    v /= 100;
    std::memcpy(out + i, kDecimalPairs + 2 * pair, 2);
  }
  out[0] = static_cast<char>('0' + v);
}

}  // namespace detail

// Writes the digits of v at out (room for kDecimal32Digits) and returns
// their count.
inline std::size_t putDecimal32(char* out, uint32_t v) noexcept {
  char digits[kDecimal32Digits];
  char* const end = digits + sizeof digits;
  char* p = end;
  while (v >= 100) {
    const uint32_t pair = v % 100;
    v /= 100;
    p -= 2;
    std::memcpy(p, kDecimalPairs + 2 * pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDecimalPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  const auto n = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, n);
  return n;
}

// Writes the digits of v at out (room for kDecimal64Digits) and returns
// their count.
inline std::size_t putDecimal64(char* out, uint64_t v) noexcept {
  constexpr uint32_t kChunk = 1000000000;  // 10^9
  if (v <= UINT32_MAX) return putDecimal32(out, static_cast<uint32_t>(v));
  // v >= 2^32 > 10^9: at least one full chunk below the leading digits.
  uint64_t high = v / kChunk;
  const auto low = static_cast<uint32_t>(v - high * kChunk);
  std::size_t n;
  if (high <= UINT32_MAX) {
    n = putDecimal32(out, static_cast<uint32_t>(high));
  } else {
    // Above 2^32 * 10^9 (about 4.3 * 10^18): the leading one or two digits,
    // then a middle chunk.
    const uint64_t top = high / kChunk;
    const auto middle = static_cast<uint32_t>(high - top * kChunk);
    n = putDecimal32(out, static_cast<uint32_t>(top));
    detail::putNineDigits(out + n, middle);
    n += 9;
  }
  detail::putNineDigits(out + n, low);
  return n + 9;
}

}  // namespace zkvqat
