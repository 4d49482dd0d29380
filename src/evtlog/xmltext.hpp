// xmltext.hpp - text values of the XML event log as XML character data.
#pragma once

#include <cstddef>

#include "internal/heap.hpp"

namespace zkvqat::evtlog {

// The text as character data that an XML parser reads back as the text: "&",
// "<" and ">" as entity references and a carriage return as "&#13;" (a
// parser would turn it into a line feed); characters of other UTF-8 kept as
// they are.  Bytes that are not well-formed UTF-8, and characters that XML
// 1.0 cannot hold (control characters other than tab, line feed and
// carriage return; U+FFFE and U+FFFF), become U+FFFD, one per byte of a
// broken sequence.  Null when memory runs out; *pLength is the result's
// length.
HeapPtr<char> EscapeXmlText(const char* text, std::size_t* pLength) noexcept;

// True when EscapeXmlText would change the text (it holds a byte that is
// not printable ASCII, tab or line feed, or one of "&", "<" and ">").
bool NeedsXmlEscape(const char* text) noexcept;

}  // namespace zkvqat::evtlog
