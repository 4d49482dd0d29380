// dtoa_interim.cpp - INTERIM digit generation through the C library's printf, to be replaced by
// dtoa.cpp.
//
// The C library formats a double correctly rounded (ties to even) into a
// local buffer; this file only strips that text to the digits and the
// decimal-point position dtoa.hpp promises.  The digit counts are capped where
// further digits can only be zeros: a double has at most 767 significant
// digits and at most 1074 digits after the decimal point, so the local
// buffer always holds the whole text and nothing is ever cut.
#include <cstdio>
#include <cstdlib>

#include "dtoa.hpp"

namespace zkvqat::dtoa {
namespace {

constexpr int kMaxSignificant = 780;
constexpr int kMaxFraction = 1100;
// "%.1100f" of the largest double: 309 integer digits, '.', 1100 digits.
constexpr std::size_t kTextSize = 309 + 1 + kMaxFraction + 16;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Result Convert(double value, Mode mode, int ndigits, std::span<char, kMaxDigits> digits) noexcept {
  if (value == 0) {
    digits[0] = '0';
    return {1, 1};
  }
  char text[kTextSize];
  std::size_t length = 0;
  int decpt = 0;
  if (mode == Mode::kSignificant) {
    int n = ndigits < 1 ? 1 : ndigits;
    if (n > kMaxSignificant) n = kMaxSignificant;
    std::snprintf(text, sizeof text, "%.*e", n - 1, value);
    // d[.ddd]e[+-]xx
    const char* p = text;
    for (; *p != 'e'; ++p)
      if (IsDigit(*p)) digits[length++] = *p;
    decpt = std::atoi(p + 1) + 1;
  } else {
    const int n = ndigits < 0 ? 0 : (ndigits > kMaxFraction ? kMaxFraction : ndigits);
    std::snprintf(text, sizeof text, "%.*f", n, value);
    // Zeros are held back until a non-zero digit follows, so that trailing
    // zeros (up to 1100 of them) never reach the digit buffer.
    bool leading = true;
    bool fraction = false;
    int integerDigits = 0;
    std::size_t heldZeros = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '.') {
        fraction = true;
        continue;
      }
      if (!fraction) ++integerDigits;
      if (*p == '0') {
        if (leading) {
          --decpt;  // a leading zero moves the point one place left
        } else {
          ++heldZeros;
        }
        continue;
      }
      leading = false;
      for (; heldZeros != 0; --heldZeros) digits[length++] = '0';
      digits[length++] = *p;
    }
    if (length == 0) return {0, ndigits < 0 ? 0 : -ndigits};
    decpt += integerDigits;
  }
  while (length > 1 && digits[length - 1] == '0') --length;
  return {length, decpt};
}

}  // namespace zkvqat::dtoa
