// xmlbuf_fuzz.cpp - random sequences of XML buffer operations.
//
// Each step takes an operation byte from the input and its arguments (names,
// string values of exact heap sizes, declared sizes that may pass their
// terminator, value types, formats, escape levels) from what follows.
// Checks: the text grows by exactly the piece appended and stays
// terminated; a plain string stops at its declared size, an escaped one is
// the whole string escaped; text escaped at level 1 or more holds no raw
// markup character, no control or non-ASCII byte, and an ampersand only as
// the start of one of the references; the escape agrees with a reference of
// its own at every level.  The sanitizers watch every read of the caller's
// strings.
#include <fuzzer/FuzzedDataProvider.h>
#include <zkvqat/xmlsbuf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xmlsbuf/escape_reference.hpp"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool wellEscaped(const char* p, size_t n) {
  static const char* const refs[] = {"&quot;", "&amp;", "&apos;", "&lt;", "&gt;", "&#x00"};
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c > 0x7E || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    if (c != '&') continue;
    bool known = false;
    for (const char* r : refs) known = known || std::strncmp(p + i, r, std::strlen(r)) == 0;
    if (!known) return false;
  }
  return true;
}

// A heap copy of exactly the text and its terminator.
struct HeapText {
  explicit HeapText(const std::string& s) : p(static_cast<char*>(std::malloc(s.size() + 1))) {
    std::memcpy(p, s.c_str(), s.size() + 1);
  }
  ~HeapText() { std::free(p); }
  char* p;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  XGBuf* doc =
      XGBufAlloc(in.ConsumeIntegralInRange<uint32_t>(0, 256), in.ConsumeIntegral<uint8_t>() & 1);
  XGBuf* attrs = XGBufAlloc(0, 0);
  check(doc != nullptr && attrs != nullptr);
  while (in.remaining_bytes() > 0) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    const std::string text = in.ConsumeRandomLengthString(64);
    const HeapText heap(text);
    const uint8_t level = in.ConsumeIntegral<uint8_t>() % 20;
    const XGBufValueFormat fmt{in.ConsumeIntegral<uint16_t>(), level};
    const uint32_t before = doc->strLen;
    switch (op % 8) {
      case 0:
        check(XGBufCatBeginNode(doc, heap.p, attrs) == 0);
        break;
      case 1:
        check(XGBufCatEndNode(doc, heap.p) == 0);
        break;
      case 2:
        check(XGBufCatEmptyNode(doc, heap.p, (op & 8) ? attrs : nullptr) == 0);
        break;
      case 3: {
        // A UTF-8 string whose declared size may pass its terminator.
        const uint32_t declared = in.ConsumeIntegralInRange<uint32_t>(0, 200);
        const uint8_t type = (op & 8) ? XLT_TYPE_ASTRING : XGBUF_TYPE_ASTRING_PTR;
        const char* p = heap.p;
        const void* v = type == XLT_TYPE_ASTRING ? static_cast<const void*>(p) : &p;
        check(XGBufCatNodeValue(doc, v, declared, type, &fmt) == 0);
        const size_t n = doc->strLen - before;
        const size_t len = std::strlen(heap.p);
        const size_t bytes = declared > 1 && declared - 1 < len ? declared - 1 : len;
        // A declared size of 0 or 1 leaves the string unescaped; otherwise the
        // escape takes the whole string, whatever the declared size.
        if (level != 0 && declared > 1 && len != 0) {
          check(wellEscaped(doc->pStr + before, n));
          const std::string want = zkvqat_test::escapeRef(heap.p, level > 16 ? 16u : level);
          check(want == std::string(doc->pStr + before, n));
        } else {
          check(n == bytes && std::memcmp(doc->pStr + before, heap.p, n) == 0);
        }
        break;
      }
      case 4: {
        // Any value type over the input's bytes, as large as the biggest value.
        uint8_t value[16] = {};
        const std::string bytes = in.ConsumeBytesAsString(sizeof value);
        std::memcpy(value, bytes.data(), bytes.size());
        const uint8_t type = in.ConsumeIntegral<uint8_t>();
        if (type == XLT_TYPE_ASTRING || type == XLT_TYPE_USTRING || type >= 48) break;
        const uint32_t n = type == XLT_TYPE_BINARY ? static_cast<uint32_t>(bytes.size()) : 8;
        const int32_t status = XGBufCatNodeValue(doc, value, n, type, &fmt);
        if (status != 0) check(doc->strLen == before);
        break;
      }
      case 5: {
        const uint8_t type = in.ConsumeIntegral<uint8_t>() & 1 ? XLT_TYPE_U32 : XLT_TYPE_ASTRING;
        const uint32_t v = in.ConsumeIntegral<uint32_t>();
        const void* value = type == XLT_TYPE_U32 ? static_cast<const void*>(&v) : heap.p;
        XGBufCatAttribute(attrs, "a", value, static_cast<uint32_t>(text.size() + 1), type, &fmt);
        if (attrs->strLen > 4096) XGBufReAllocContent(attrs, 16, 0);
        break;
      }
      case 6: {
        const uint32_t start = in.ConsumeIntegralInRange<uint32_t>(0, 100);
        uint32_t len = start;
        char* out = XGEscapeXMLUTF8Str(heap.p, &len, level);
        const std::string s(heap.p);
        if (out == nullptr) {
          check(level == 0 || start == 0 || (level > 1 && s.empty()));
        } else {
          const std::string want = zkvqat_test::escapeRef(s, level > 16 ? 16u : level);
          check(want == out && len == want.size());
          std::free(out);
        }
        break;
      }
      default:
        if (doc->strLen > 65536)
          XGBufReAllocContent(doc, in.ConsumeIntegralInRange<uint32_t>(0, 64), 0);
        break;
    }
    if (doc->pStr != nullptr) check(doc->pStr[doc->strLen] == '\0' && doc->strLen < doc->bufSize);
    if (doc->pStr == nullptr) XGBufReAllocContent(doc, 64, 0);
  }
  XGBufFree(attrs, 0);
  char* kept = XGBufFree(doc, 1);
  XGBufFreeContent(kept);
  return 0;
}
