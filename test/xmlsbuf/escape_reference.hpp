// escape_reference.hpp - the XML escaping rule written out byte by byte, the
// reference the tests and the fuzz target compare the library's escape with
// at every level.
#pragma once

#include <cstdio>
#include <string>

namespace zkvqat_test {

inline std::string escapeOnce(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        if (c >= 0x20 && c <= 0x7E) {
          out += static_cast<char>(c);
        } else {
          char ref[16];
          std::snprintf(ref, sizeof ref, "&#x%04x;", c);
          out += ref;
        }
    }
  }
  return out;
}

// s escaped `level` times, exactly (the caller applies any cap).
inline std::string escapeRef(std::string s, unsigned level) {
  for (unsigned i = 0; i < level; ++i) s = escapeOnce(s);
  return s;
}

}  // namespace zkvqat_test
