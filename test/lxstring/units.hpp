// UCS-2 buffers for the tests of the string routines.  A buffer holds exactly
// the text, its terminator and an optional tail of sentinel units, so that
// AddressSanitizer sees any access beyond it and the tests see any write
// beyond what a routine may touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zkvqat_test {

// A unit no routine writes unless told to.
constexpr uint16_t kSentinel = 0xAAAA;

using UnitBuffer = std::vector<uint16_t>;

// text, a terminator, then `tail` sentinel units.
inline UnitBuffer Units(std::u16string_view text, std::size_t tail = 0) {
  UnitBuffer v(text.begin(), text.end());
  v.push_back(0);
  v.insert(v.end(), tail, kSentinel);
  return v;
}

// The string at s, up to its terminator.
inline std::u16string Text(const uint16_t* s) {
  std::u16string out;
  for (; *s != 0; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// Every unit of the buffer, terminators and sentinels included.
inline std::u16string Raw(const UnitBuffer& v) {
  return std::u16string(v.begin(), v.end());
}

// The ASCII text of a UCS-2 text whose units are all below 0x80.
inline std::string Ascii(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

}  // namespace zkvqat_test
