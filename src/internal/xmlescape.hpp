// xmlescape.hpp - the escaping behind XGEscapeXMLUTF8Str, for the XML buffer.
//
// The exported escape and the value writer both escape a text up to its
// terminator; the value writer measures the text once and may escape a
// single pass straight into the document, so both share this counted form.
#pragma once

#include <zkvqat/cichar.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zkvqat {

// The counted append of n (> 0) bytes: copied in place while they fit the
// block, which is all the sized-string append does then; otherwise that
// append grows the block by its rule.  Documents are made of many pieces of
// a few bytes, for which the call would cost more than the copy.  False
// when the block could not grow (the sized-string append keeps that quiet);
// an append to a record without a block does nothing, as the sized-string
// append does, and is not counted as a failure.
inline bool appendBytes(SSUTF8Str& s, const char* p, uint32_t n) noexcept {
  if (s.pStr == nullptr || p == nullptr) return true;
  if (uint64_t{s.strLen} + n < s.bufSize) {
    std::memcpy(s.pStr + s.strLen, p, n);
    s.strLen += n;
    s.pStr[s.strLen] = '\0';
    return true;
  }
  const uint32_t before = s.strLen;
  SSUTF8StrNCatUTF8Str(&s, p, n);
  return s.strLen == uint64_t{before} + n;
}

// Appends the n bytes at text to out, escaped once.  False when out could
// not grow: it then holds only the first part of the escaped text.
bool escapeInto(SSUTF8Str& out, const char* text, std::size_t n) noexcept;

// Escapes the n bytes at text `level` (1 or more, above 16 taken as 16) times,
// the first pass into a sized string of `capacity` bytes and each further
// pass into one of the previous pass's length.  Returns the malloc'ed result
// and its length in *pLength, or null (with *pLength as the last pass left
// it) when a pass has a capacity of 0 or no memory.
char* escapeXML(const char* text, std::size_t n, uint32_t capacity, unsigned level,
                uint32_t* pLength) noexcept;

}  // namespace zkvqat
