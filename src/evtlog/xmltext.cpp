// xmltext.cpp - text values of the XML event log as XML character data.
#include "evtlog/xmltext.hpp"

#include <cstdint>
#include <cstring>

namespace zkvqat::evtlog {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IsContinuation(unsigned char c) noexcept {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character of an XML 1.0 character at
// s (of at most n bytes, n >= 1, s[0] >= 0x80), or 0 when there is none.
std::size_t CharacterLength(const unsigned char* s, std::size_t n) noexcept {
  const unsigned char c = s[0];
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && IsContinuation(s[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || !IsContinuation(s[1]) || !IsContinuation(s[2])) return 0;
    if (c == 0xE0 && s[1] < 0xA0) return 0;                   // overlong
    if (c == 0xED && s[1] >= 0xA0) return 0;                  // surrogates
    if (c == 0xEF && s[1] == 0xBF && s[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || !IsContinuation(s[1]) || !IsContinuation(s[2]) || !IsContinuation(s[3])) return 0;
    if (c == 0xF0 && s[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool NeedsXmlEscape(const char* text) noexcept {
  for (const auto* s = reinterpret_cast<const unsigned char*>(text); *s != 0; ++s) {
    const unsigned char c = *s;
    if (c >= 0x80 || c == '&' || c == '<' || c == '>' || (c < 0x20 && c != '\t' && c != '\n'))
      return true;
  }
  return false;
}

HeapPtr<char> EscapeXmlText(const char* text, std::size_t* pLength) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const std::size_t n = std::strlen(text);
  // At most five bytes for one ("&amp;", "&#13;"; U+FFFD takes three).
  auto out = HeapPtr<char>::allocate(5 * n + 1);
  if (!out) return out;
  char* o = out.get();
  auto put = [&o](const char* piece, std::size_t length) {
    std::memcpy(o, piece, length);
    o += length;
  };
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      switch (c) {
        case '&':
          put("&amp;", 5);
          break;
        case '<':
          put("&lt;", 4);
          break;
        case '>':
          put("&gt;", 4);
          break;
        case '\r':
          put("&#13;", 5);
          break;
        case '\t':
        case '\n':
          *o++ = static_cast<char>(c);
          break;
        default:
          if (c < 0x20)
            put(kReplacement, 3);
          else
            *o++ = static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t length = CharacterLength(s + i, n - i);
    if (length == 0) {
      put(kReplacement, 3);
      ++i;
    } else {
      put(text + i, length);
      i += length;
    }
  }
  *o = '\0';
  *pLength = static_cast<std::size_t>(o - out.get());
  return out;
}

}  // namespace zkvqat::evtlog
