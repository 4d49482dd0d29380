// svlist.cpp - conversion of separated-value lists between separators.
//
// An NSV list is strings closed by an empty one; an XSV list one string with
// items separated by the byte X.  Both conversions work on private copies and
// keep no tokeniser state, so they are re-entrant.  The XSV result needs at
// most the list's length + 2 bytes: every item but the last is followed by
// an X in the list, which its Y replaces, and the last may add one Y more;
// the final zero makes the other byte.
#include <zkvqat/suptmisc.h>

#include <zkvqat/cichar.h>

#include <cstring>

#include "internal/heap.hpp"

namespace {

char* NoResult(uint32_t* pCount, uint32_t* pSize) {
  if (pCount != nullptr) *pCount = 0;
  if (pSize != nullptr) *pSize = 0;
  return nullptr;
}

char* Result(zkvqat::HeapPtr<char>& text, size_t count, size_t size, uint32_t* pCount,
             uint32_t* pSize) {
  if (pCount != nullptr) *pCount = static_cast<uint32_t>(count);
  if (pSize != nullptr) *pSize = static_cast<uint32_t>(size);
  return text.release();
}

}  // namespace

extern "C" {

char* UTF8ConvertNSVToYSV(const char* pNSVList, char ySeparator, uint32_t* pCount,
                          uint32_t* pSize) {
  if (pNSVList == nullptr || pNSVList[0] == '\0') return NoResult(pCount, pSize);

  // The strings with their terminators, then the list's final zero byte.
  size_t stringsSize = 0;
  while (pNSVList[stringsSize] != '\0') stringsSize += std::strlen(pNSVList + stringsSize) + 1;
  auto text = zkvqat::HeapPtr<char>::allocate(stringsSize + 1);
  if (!text) return NoResult(pCount, pSize);
  std::memcpy(text.get(), pNSVList, stringsSize + 1);

  // Every terminator but the last becomes a separator.
  size_t count = 0;
  for (size_t i = 0; i + 1 < stringsSize; ++i) {
    if (pNSVList[i] == '\0') {
      text[i] = ySeparator;
      ++count;
    }
  }
  return Result(text, count, stringsSize, pCount, pSize);
}

char* UTF8ConvertXSVToYSV(const char* pXSVList, char xSeparator, char ySeparator, uint32_t* pCount,
                          uint32_t* pSize) {
  if (pXSVList == nullptr) return NoResult(pCount, pSize);
  if (xSeparator == '\0') return UTF8ConvertNSVToYSV(pXSVList, ySeparator, pCount, pSize);

  const size_t length = std::strlen(pXSVList);
  zkvqat::HeapPtr<char> copy(UTF8Strdup(pXSVList));
  auto text = zkvqat::HeapPtr<char>::allocate(length + 2);
  if (!copy || !text) return NoResult(pCount, pSize);

  size_t count = 0;
  size_t out = 0;
  char* const end = copy.get() + length;
  for (char* item = copy.get(); item < end;) {
    char* sep = static_cast<char*>(std::memchr(item, xSeparator, static_cast<size_t>(end - item)));
    if (sep == nullptr) sep = end;
    *sep = '\0';
    char* trimmed = UTF8rtrim(UTF8ltrim(item));
    const size_t itemLength = std::strlen(trimmed);
    if (itemLength != 0) {
      std::memcpy(text.get() + out, trimmed, itemLength);
      out += itemLength;
      text[out++] = ySeparator;
      ++count;
    }
    item = sep + 1;
  }
  text[out++] = '\0';
  return Result(text, count, out, pCount, pSize);
}

}  // extern "C"
