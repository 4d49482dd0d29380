// numread.hpp - reading 32-bit integers from text as the platform's 32-bit
// strtol and strtoul do, on every build.
//
// The readers of numeric text are defined by "%d", "%u", "%o", "%x", "%ld"
// and "%lu" on the 32-bit product, where long is 32 bits: a magnitude beyond
// the range saturates instead of wrapping.  Through sscanf on a 64-bit build
// the same texts would be cut to their low 32 bits ("4294967296" read as 0,
// which would then pass a range check), so the digits are read here, with
// the magnitude held in 64 bits and clamped once it passes 2^32.
#pragma once

#include <cctype>
#include <cstdint>

namespace zkvqat {

struct ScannedNumber {
  uint64_t magnitude = 0;  // clamped to kBeyond32 once it exceeds UINT32_MAX
  bool negative = false;
};

inline constexpr uint64_t kBeyond32 = uint64_t{UINT32_MAX} + 1;

inline int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Skips what comes before the digits: white space, one sign (telling in
// negative whether it was "-"), for base 16 an optional 0x or 0X.
inline const char* skipToDigits(const char* p, unsigned base, bool& negative) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  return p;
}

// The text's number: the digits of base after skipToDigits, up to the first
// other character.  No digit gives magnitude 0.
inline ScannedNumber scanNumber(const char* p, unsigned base) {
  ScannedNumber n;
  p = skipToDigits(p, base, n.negative);
  for (int d; (d = digitValue(*p)) < static_cast<int>(base); ++p) {
    n.magnitude = n.magnitude * base + static_cast<unsigned>(d);
    if (n.magnitude > UINT32_MAX) n.magnitude = kBeyond32;
  }
  return n;
}

// The same number modulo 2^64, as the 64-bit readers take it; the sign is
// left to the caller.
inline uint64_t scanWrapped64(const char* p, unsigned base, bool& negative) {
  uint64_t v = 0;
  p = skipToDigits(p, base, negative);
  for (int d; (d = digitValue(*p)) < static_cast<int>(base); ++p)
    v = v * base + static_cast<unsigned>(d);
  return v;
}

// strtol with a 32-bit long, base 10.
inline int32_t readSigned32(const char* p) {
  const ScannedNumber n = scanNumber(p, 10);
  if (n.negative)
    return n.magnitude >= uint64_t{1} << 31 ? INT32_MIN : -static_cast<int32_t>(n.magnitude);
  return n.magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n.magnitude);
}

// strtoul with a 32-bit long: a magnitude beyond 32 bits gives UINT32_MAX,
// a "-" negates modulo 2^32.
inline uint32_t readUnsigned32(const char* p, unsigned base) {
  const ScannedNumber n = scanNumber(p, base);
  if (n.magnitude > UINT32_MAX) return UINT32_MAX;
  const auto m = static_cast<uint32_t>(n.magnitude);
  return n.negative ? 0u - m : m;
}

}  // namespace zkvqat
