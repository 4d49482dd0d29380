// dtoa.hpp - correctly rounded binary-to-decimal digit generation for the
// formatter's %e, %f and %g.
//
// The digits are those of the exact binary value of the double, rounded to
// the requested digits with ties to even: the decimal string nearest to the
// exact value.  The result never carries trailing zeros; the caller's layout
// adds the zeros that the alternate form asks for.
#pragma once

#include <cstddef>
#include <span>

namespace zkvqat::dtoa {

// The exact decimal expansion of a double has at most 767 significant digits,
// so no conversion ever produces more than this many digits, whatever digit
// count is asked for.
inline constexpr std::size_t kMaxDigits = 800;

enum class Mode : int {
  kSignificant = 2,  // ndigits counts significant digits (0 or less acts as 1)
  kFixed = 3,        // ndigits counts digits after the decimal point (0 or more)
};

struct Result {
  std::size_t length;  // digits stored, no trailing zeros
  int decpt;           // value = 0.d1d2... times 10 to the power decpt
};

// value must be finite and not negative (callers pass the magnitude; -0.0
// counts as 0).  Zero gives "0" with decpt 1.  In kFixed mode, when no digit is
// left at the requested position (the value rounds to zero there, an exact tie
// rounding down), the result is no digits with decpt = -ndigits.  Never fails
// and never allocates.
Result Convert(double value, Mode mode, int ndigits, std::span<char, kMaxDigits> digits) noexcept;

// The same digits from the big-integer arithmetic alone, the path Convert
// falls back to whenever its fast arithmetic cannot decide the rounding.
// Slower; there so that the fallback can be checked on every kind of value.
Result ConvertExact(double value, Mode mode, int ndigits,
                    std::span<char, kMaxDigits> digits) noexcept;

}  // namespace zkvqat::dtoa
