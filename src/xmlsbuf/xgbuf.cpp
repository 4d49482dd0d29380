// xgbuf.cpp - the XML buffer: record lifecycle, tags, attributes and values.
//
// An XGBuf is a malloc'ed SSUTF8Str; every piece of text goes through the
// sized-string append, so growth is that of cichar.  The sized-string append
// keeps a failed growth quiet; here every operation checks its pieces, and
// one that could not append all of them cuts the text back to where it
// started and answers SM_STATUS_NO_MEMORY, so a document never holds part
// of a tag, a value or an attribute.  Names and attribute lists are copied
// as they are.
//
// Values of types 0 to 12 (and the refused 33 to 35, 37 to 40) are written
// by XLTTypeValueToUTF8 into a work buffer of the capacity the translation
// demands for the type.  Those capacities are at most 64 bytes, so the work
// buffer lives on the stack; only when the translation answers
// SM_STATUS_BUFFER_TOO_SMALL (always for byte blocks, whose first call asks
// for the size with no buffer; for integers in binary digits; for a double
// whose text is longer) is a heap buffer of the size it reports made, and
// the call repeated once.
//
// Guarding the caller's memory:
// - only the format byte of fmtFlags joins the type code, so stray low bits
//   cannot turn a value into a wider type the translation would read past;
// - a UTF-8 string is appended up to its terminator or the bytes its value
//   size declares, whichever comes first: a size larger than the string
//   never copies what lies beyond its terminator into the document.  The
//   escaped form escapes the whole string, to its terminator, as the escape
//   does; the declared size only sizes its first text, and is bounded by the
//   string's own length so that a size far beyond the string does not fail
//   the allocation and let the text through unescaped.
#include <zkvqat/xmlsbuf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"
#include "internal/xmlescape.hpp"

namespace {

constexpr uint32_t kMinCapacity = 64;
constexpr uint16_t kFlagSet = 1;
constexpr uint32_t kHeaderLength = sizeof(XGBUF_HEADER_TEXT) - 1;
static_assert(kHeaderLength == 65);

// The largest capacity any type demands (XLT_TYPE_TIME).
constexpr uint32_t kWorkRoom = 64;

// Value types outside the translation's range that reach it anyway: it
// refuses them with SM_STATUS_BAD_ARGUMENT.
constexpr uint8_t kRefusedS32Like1 = 33;
constexpr uint8_t kRefusedS32Like2 = 34;
constexpr uint8_t kRefusedS64Like = 35;
constexpr uint8_t kRefusedU32Like1 = 37;
constexpr uint8_t kRefusedU32Like2 = 38;
constexpr uint8_t kRefusedU64Like1 = 39;
constexpr uint8_t kRefusedU64Like2 = 40;

// n = 0 appends the text up to its terminator, as the sized-string append.
// False when the text could not grow.
inline bool append(SSUTF8Str* s, const char* text, uint32_t n) {
  if (n == 0 && text != nullptr) {
    const size_t len = std::strlen(text);
    if (len > UINT32_MAX) return false;
    n = static_cast<uint32_t>(len);
  }
  return n == 0 || zkvqat::appendBytes(*s, text, n);
}

// The capacity the translation demands for a type; 0 asks for the size.
uint32_t demandedRoom(uint8_t type, const void* pValue) {
  switch (type) {
    case XLT_TYPE_BOOLN: {
      uint16_t v;
      std::memcpy(&v, pValue, sizeof v);
      return v == 1 ? 5 : 6;  // "true" or "false" and the terminator
    }
    case XLT_TYPE_S8:
    case XLT_TYPE_S16:
    case XLT_TYPE_S32:
    case kRefusedS32Like1:
    case kRefusedS32Like2:
      return 17;
    case XLT_TYPE_S64:
    case kRefusedS64Like:
      return 33;
    case XLT_TYPE_U8:
    case XLT_TYPE_U16:
    case XLT_TYPE_U32:
    case XLT_TYPE_LANGID:
    case kRefusedU32Like1:
    case kRefusedU32Like2:
      return 16;
    case XLT_TYPE_U64:
    case XLT_TYPE_D64:
    case kRefusedU64Like1:
    case kRefusedU64Like2:
      return 32;
    case XLT_TYPE_TIME:
      return kWorkRoom;
    default:  // XLT_TYPE_BINARY
      return 0;
  }
}

bool isTranslated(uint8_t type) {
  return type <= XLT_TYPE_BINARY || (type >= kRefusedS32Like1 && type <= kRefusedS64Like) ||
         (type >= kRefusedU32Like1 && type <= kRefusedU64Like2);
}

int32_t catTranslated(XGBuf* buf, const void* pValue, uint32_t valueSize, uint8_t type,
                      const XGBufValueFormat* pFormat) {
  uint32_t typeCode = type;
  // Low bits would widen the type past the value's bytes (5 | 2 is 7).
  if (pFormat != nullptr) typeCode |= pFormat->fmtFlags & XLT_FORMAT_MASK;
  char room[kWorkRoom];
  uint32_t size = demandedRoom(type, pValue);
  char* work = size != 0 ? room : nullptr;
  uint32_t status = XLTTypeValueToUTF8(pValue, valueSize, work, &size, typeCode);
  zkvqat::HeapPtr<char> grown;
  if (status == SM_STATUS_BUFFER_TOO_SMALL) {
    grown = zkvqat::HeapPtr<char>::allocate(size != 0 ? size : 1);
    if (!grown) return SM_STATUS_NO_MEMORY;
    work = grown.get();
    status = XLTTypeValueToUTF8(pValue, valueSize, work, &size, typeCode);
  }
  if (status != SM_STATUS_SUCCESS) return static_cast<int32_t>(status);
  if (size > 1 && !append(buf, work, size - 1)) return SM_STATUS_NO_MEMORY;
  return SM_STATUS_SUCCESS;
}

// Puts the text back to an earlier length: an operation that could not
// append all of its text leaves none of it.
void cutBack(SSUTF8Str* s, uint32_t len) {
  if (s->pStr != nullptr && s->strLen > len) {
    s->strLen = len;
    s->pStr[len] = '\0';
  }
}

// Appends the n bytes of text (n > 0, the text's whole length) escaped
// `level` (1 or more) times, the first pass starting at `capacity` (> 0)
// bytes.  False when memory ran out; nothing is appended then.  The text
// never goes in unescaped instead: it could carry markup.
bool catEscaped(XGBuf* buf, const char* text, size_t n, uint32_t capacity, unsigned level) {
  if (level == 1) {
    // One pass gives the same text straight into the document as through a
    // copy.
    const uint32_t mark = buf->strLen;
    if (zkvqat::escapeInto(*buf, text, n)) return true;
    cutBack(buf, mark);
    return false;
  }
  uint32_t len = 0;
  zkvqat::HeapPtr<char> escaped(zkvqat::escapeXML(text, n, capacity, level, &len));
  return escaped && (len == 0 || append(buf, escaped.get(), len));
}

template <typename T>
const T* pointee(const void* pValue) {
  const T* p;
  std::memcpy(&p, pValue, sizeof p);
  return p;
}

int32_t catUTF8(XGBuf* buf, const char* s, uint32_t valueSize, unsigned level) {
  if (s == nullptr) return SM_STATUS_NOT_FOUND;
  // The size counts the terminator.  0 or 1 gives neither a count nor a
  // length for the escape to start from: the string goes in whole, unescaped.
  if (valueSize <= 1) return append(buf, s, 0) ? SM_STATUS_SUCCESS : SM_STATUS_NO_MEMORY;
  if (level != 0) {
    const size_t len = std::strlen(s);
    if (len == 0) return SM_STATUS_SUCCESS;
    const uint32_t start = len < valueSize - 1 ? static_cast<uint32_t>(len) + 1 : valueSize - 1;
    return catEscaped(buf, s, len, start, level) ? SM_STATUS_SUCCESS : SM_STATUS_NO_MEMORY;
  }
  const size_t n = ::strnlen(s, valueSize - 1);
  if (n != 0 && !append(buf, s, static_cast<uint32_t>(n))) return SM_STATUS_NO_MEMORY;
  return SM_STATUS_SUCCESS;
}

int32_t catUCS2(XGBuf* buf, const uint16_t* s, unsigned level) {
  if (s == nullptr) return SM_STATUS_NOT_FOUND;
  uint32_t size = 0;
  if (UCS2StrToUTF8Str(nullptr, &size, s) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
  auto work = zkvqat::HeapPtr<char>::allocate(size);
  if (!work) return SM_STATUS_NO_MEMORY;
  if (UCS2StrToUTF8Str(work.get(), &size, s) != SM_STATUS_SUCCESS) return SM_STATUS_UNSUCCESSFUL;
  // An empty string (size 1) has nothing to append.
  if (size <= 1) return SM_STATUS_SUCCESS;
  if (level != 0)
    return catEscaped(buf, work.get(), size - 1, size - 1, level) ? SM_STATUS_SUCCESS
                                                                  : SM_STATUS_NO_MEMORY;
  return append(buf, work.get(), size - 1) ? SM_STATUS_SUCCESS : SM_STATUS_NO_MEMORY;
}

bool catAttributes(XGBuf* buf, const SSUTF8Str* pAttrList) {
  if (pAttrList == nullptr || pAttrList->strLen == 0) return true;
  return append(buf, " ", 1) && append(buf, pAttrList->pStr, pAttrList->strLen);
}

// The status of an operation whose pieces went in (appended) or did not, in
// which case the text is cut back to mark.
int32_t finish(SSUTF8Str* s, uint32_t mark, bool appended) {
  if (appended) return SM_STATUS_SUCCESS;
  cutBack(s, mark);
  return SM_STATUS_NO_MEMORY;
}

bool catHeader(XGBuf* buf, uint16_t headerFlag) {
  return headerFlag != kFlagSet || append(buf, XGBUF_HEADER_TEXT, kHeaderLength);
}

}  // namespace

extern "C" {

XGBuf* XGBufAlloc(uint32_t capacity, uint16_t headerFlag) {
  zkvqat::HeapPtr<XGBuf> buf(static_cast<XGBuf*>(std::calloc(1, sizeof(XGBuf))));
  if (!buf) return nullptr;
  if (SSUTF8StrAlloc(buf.get(), capacity < kMinCapacity ? kMinCapacity : capacity) == nullptr)
    return nullptr;
  // A buffer without the header it was asked for would start a document
  // that is not the one wanted.
  if (!catHeader(buf.get(), headerFlag)) {
    SSUTF8StrFree(buf.get());
    return nullptr;
  }
  return buf.release();
}

char* XGBufReAllocContent(XGBuf* pXGBuf, uint32_t capacity, uint16_t headerFlag) {
  if (pXGBuf == nullptr) return nullptr;
  SSUTF8StrFree(pXGBuf);
  if (SSUTF8StrAlloc(pXGBuf, capacity) == nullptr) return nullptr;
  if (!catHeader(pXGBuf, headerFlag)) {
    SSUTF8StrFree(pXGBuf);
    return nullptr;
  }
  return pXGBuf->pStr;
}

char* XGBufFree(XGBuf* pXGBuf, uint16_t keepFlag) {
  if (pXGBuf == nullptr) return nullptr;
  char* kept = nullptr;
  if (keepFlag == kFlagSet) {
    kept = pXGBuf->pStr;
    pXGBuf->pStr = nullptr;
  }
  SSUTF8StrFree(pXGBuf);
  std::free(pXGBuf);
  return kept;
}

void XGBufFreeContent(char* pContent) {
  std::free(pContent);
}

int32_t XGBufCatBeginNode(XGBuf* pXGBuf, const char* pNodeName, const SSUTF8Str* pAttrList) {
  if (pXGBuf == nullptr || pNodeName == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint32_t mark = pXGBuf->strLen;
  return finish(pXGBuf, mark,
                append(pXGBuf, "<", 1) && append(pXGBuf, pNodeName, 0) &&
                    catAttributes(pXGBuf, pAttrList) && append(pXGBuf, ">", 1));
}

int32_t XGBufCatEndNode(XGBuf* pXGBuf, const char* pNodeName) {
  if (pXGBuf == nullptr || pNodeName == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint32_t mark = pXGBuf->strLen;
  return finish(pXGBuf, mark,
                append(pXGBuf, "</", 2) && append(pXGBuf, pNodeName, 0) && append(pXGBuf, ">", 1));
}

int32_t XGBufCatEmptyNode(XGBuf* pXGBuf, const char* pNodeName, const SSUTF8Str* pAttrList) {
  if (pXGBuf == nullptr || pNodeName == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint32_t mark = pXGBuf->strLen;
  return finish(pXGBuf, mark,
                append(pXGBuf, "<", 1) && append(pXGBuf, pNodeName, 0) &&
                    catAttributes(pXGBuf, pAttrList) && append(pXGBuf, " />", 3));
}

int32_t XGBufCatNodeValue(XGBuf* pXGBuf, const void* pValue, uint32_t valueSize, uint8_t valueType,
                          const XGBufValueFormat* pFormat) {
  if (pXGBuf == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (pValue == nullptr) return SM_STATUS_NOT_FOUND;
  if (isTranslated(valueType)) return catTranslated(pXGBuf, pValue, valueSize, valueType, pFormat);
  const unsigned level = pFormat != nullptr ? pFormat->escapeLevel : 0;
  switch (valueType) {
    case XLT_TYPE_ASTRING:
      return catUTF8(pXGBuf, static_cast<const char*>(pValue), valueSize, level);
    case XGBUF_TYPE_ASTRING_PTR:
    case XGBUF_TYPE_ASTRING_PTR2:
      return catUTF8(pXGBuf, pointee<char>(pValue), valueSize, level);
    case XLT_TYPE_USTRING:
      return catUCS2(pXGBuf, static_cast<const uint16_t*>(pValue), level);
    case XGBUF_TYPE_USTRING_PTR:
      return catUCS2(pXGBuf, pointee<uint16_t>(pValue), level);
    default:
      return SM_STATUS_UNSUCCESSFUL;
  }
}

int32_t XGBufCatNode(XGBuf* pXGBuf, const char* pNodeName, const SSUTF8Str* pAttrList,
                     const void* pValue, uint32_t valueSize, uint8_t valueType,
                     const XGBufValueFormat* pFormat) {
  if (pXGBuf == nullptr || pNodeName == nullptr) return SM_STATUS_INVALID_PARAMETER;
  const uint32_t mark = pXGBuf->strLen;
  const int32_t begun = XGBufCatBeginNode(pXGBuf, pNodeName, pAttrList);
  if (begun != SM_STATUS_SUCCESS) return begun;
  int32_t status = XGBufCatNodeValue(pXGBuf, pValue, valueSize, valueType, pFormat);
  if (status == SM_STATUS_SUCCESS || status == SM_STATUS_NOT_FOUND)
    status = XGBufCatEndNode(pXGBuf, pNodeName);
  // Out of memory, the element goes as a whole: no start tag is left open.
  if (status == SM_STATUS_NO_MEMORY) cutBack(pXGBuf, mark);
  return status;
}

int32_t XGBufCatAttribute(SSUTF8Str* pAttrList, const char* pAttrName, const void* pValue,
                          uint32_t valueSize, uint8_t valueType, const XGBufValueFormat* pFormat) {
  if (pAttrList == nullptr || pAttrName == nullptr || pValue == nullptr)
    return SM_STATUS_INVALID_PARAMETER;
  const uint32_t mark = pAttrList->strLen;
  if (!((pAttrList->strLen == 0 || append(pAttrList, " ", 1)) && append(pAttrList, pAttrName, 0) &&
        append(pAttrList, "=\"", 2)))
    return finish(pAttrList, mark, false);
  const int32_t status = XGBufCatNodeValue(pAttrList, pValue, valueSize, valueType, pFormat);
  // Out of memory, the attribute goes as a whole.
  if (status == SM_STATUS_NO_MEMORY || !append(pAttrList, "\"", 1))
    return finish(pAttrList, mark, false);
  return status;
}

}  // extern "C"
