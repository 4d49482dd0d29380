// xmlescape.hpp - the escaping behind XGEscapeXMLUTF8Str, for the XML buffer.
//
// The exported escape reads its text up to the terminator; the value writer
// escapes exactly the bytes it would otherwise append (bounded by the value's
// declared size), so both share this counted form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zkvqat {

// Escapes the n bytes at text `level` times (1 to 16; the caller caps it),
// the first pass into a sized string of `capacity` bytes and each further
// pass into one of the previous pass's length.  Returns the malloc'ed result
// and its length in *pLength, or null (with *pLength as the last pass left
// it) when a pass has a capacity of 0 or no memory.
char* escapeXML(const char* text, std::size_t n, uint32_t capacity, unsigned level,
                uint32_t* pLength) noexcept;

}  // namespace zkvqat
