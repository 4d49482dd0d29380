// ucs2.hpp - length of a zero-terminated UCS-2 string inside the library.
//
// The public UCS2Strlen lives in another module; the conversions and sized
// strings only need the count of units before the zero unit, read one unit at
// a time so that nothing past the terminator is touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zkvqat {

inline std::size_t ucs2Length(const std::uint16_t* s) noexcept {
  const std::uint16_t* p = s;
  while (*p != 0) ++p;
  return static_cast<std::size_t>(p - s);
}

}  // namespace zkvqat
