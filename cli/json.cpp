// json.cpp - escaping text for the tool's JSON output.
#include "json.hpp"

#include <cstdint>

namespace zkvqat_cli {
namespace {

// The length of the well-formed UTF-8 sequence at the start of s (no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const auto tail = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!tail(1) || !tail(2)) return 0;
    if (b == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (b == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!tail(1) || !tail(2) || !tail(3)) return 0;
    if (b == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (b == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

void JsonString(std::FILE* out, std::string_view text) {
  std::fputc('"', out);
  while (!text.empty()) {
    const char c = text.front();
    const size_t n = Utf8Length(text);
    if (n == 0) {
      std::fputs("\\ufffd", out);
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (c == '\n') {
      std::fputs("\\n", out);
    } else if (c == '\t') {
      std::fputs("\\t", out);
    } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      std::fprintf(out, "\\u%04x", static_cast<unsigned>(static_cast<uint8_t>(c)));
    } else {
      std::fwrite(text.data(), 1, n, out);
    }
    text.remove_prefix(n);
  }
  std::fputc('"', out);
}

void JsonStringOrNull(std::FILE* out, const char* text) {
  if (text == nullptr)
    std::fputs("null", out);
  else
    JsonString(out, text);
}

}  // namespace zkvqat_cli
