// escape.cpp - XML escaping of UTF-8 text, byte by byte.
//
// Every byte is looked up in one table built at compile time: the five
// markup characters become their named entities, the printable ASCII bytes
// stay, and every other byte (controls, DEL and each byte of a multibyte
// character) becomes a numeric reference of eight characters.  Runs of bytes
// that stay are appended in one piece.  Each pass builds a sized string that
// starts at the capacity it was given and grows by the sized-string rule (a
// pass whose text cannot grow fails the escape); further passes escape the
// previous pass's text, which is released as soon as the next one is built,
// so at most two texts are alive at a time.
#include <zkvqat/xmlsbuf.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "internal/heap.hpp"
#include "internal/xmlescape.hpp"

namespace {

constexpr unsigned kMaxLevel = 16;

struct Entity {
  char text[8];
  uint8_t len;  // 0: the byte stays as it is
};

constexpr Entity named(const char* s) {
  Entity e{};
  while (s[e.len] != '\0') {
    e.text[e.len] = s[e.len];
    ++e.len;
  }
  return e;
}

constexpr std::array<Entity, 256> makeTable() {
  std::array<Entity, 256> table{};
  constexpr char kHex[] = "0123456789abcdef";
  for (unsigned b = 0; b < 256; ++b) {
    if (b >= 0x20 && b <= 0x7E) continue;
    // "&#x%04x;": the high byte of the four digits is always 00.
    table[b] = Entity{{'&', '#', 'x', '0', '0', kHex[b >> 4], kHex[b & 15], ';'}, 8};
  }
  table['"'] = named("&quot;");
  table['&'] = named("&amp;");
  table['\''] = named("&apos;");
  table['<'] = named("&lt;");
  table['>'] = named("&gt;");
  return table;
}

constexpr std::array<Entity, 256> kTable = makeTable();

// A counted append of 0 would measure the source, so empty runs are skipped.
bool appendRun(SSUTF8Str& out, const char* p, size_t n) {
  return n == 0 || zkvqat::appendBytes(out, p, static_cast<uint32_t>(n));
}

}  // namespace

namespace zkvqat {

bool escapeInto(SSUTF8Str& out, const char* text, size_t n) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    const Entity& e = kTable[p[i]];
    if (e.len == 0) {
      ++run;
      continue;
    }
    if (!appendRun(out, text + i - run, run) || !zkvqat::appendBytes(out, e.text, e.len))
      return false;
    run = 0;
  }
  return appendRun(out, text + n - run, run);
}

char* escapeXML(const char* text, size_t n, uint32_t capacity, unsigned level,
                uint32_t* pLength) noexcept {
  if (level > kMaxLevel) level = kMaxLevel;
  HeapPtr<char> last;
  for (unsigned pass = 0; pass < level; ++pass) {
    SSUTF8Str out{nullptr, 0, 0};
    if (SSUTF8StrAlloc(&out, capacity) == nullptr) return nullptr;
    // A text that stopped growing would be a piece of the escaped text.
    if (!escapeInto(out, text, n)) {
      SSUTF8StrFree(&out);
      return nullptr;
    }
    *pLength = out.strLen;
    // The previous pass's text was the source of this one: only now can it go.
    last.reset(out.pStr);
    text = last.get();
    n = out.strLen;
    capacity = out.strLen;
  }
  return last.release();
}

}  // namespace zkvqat

extern "C" {

char* XGEscapeXMLUTF8Str(const char* pUTF8Str, uint32_t* pLength, uint8_t level) {
  if (pUTF8Str == nullptr || pLength == nullptr || level == 0) return nullptr;
  return zkvqat::escapeXML(pUTF8Str, std::strlen(pUTF8Str), *pLength, level, pLength);
}

}  // extern "C"
