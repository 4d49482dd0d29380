// asciifold.hpp - comparing names without regard to case, A to Z only.
//
// Names stored in INI files and compared "without regard to case" are
// ASCII words; the comparison folds only A to Z so that it gives the same
// answer in every locale (the C library's case-blind comparisons follow the
// caller's LC_CTYPE).
#pragma once

#include <string_view>

namespace zkvqat {

inline bool equalFoldASCII(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace zkvqat
