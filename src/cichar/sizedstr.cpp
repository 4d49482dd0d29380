// sizedstr.cpp - sized UTF-8 and UCS-2 strings and the small UTF-8 utilities.
//
// Both records share one append: the need is (strLen + n + 1) units; a block
// that is too small doubles while it is at most 0xFFFFF bytes and grows by a
// quarter beyond, or takes the need when that is more.  All arithmetic is
// done in 64 bits so that no count can wrap into a small block; a need that
// no 32-bit size can describe is handled like a failed resize: the record
// stays as it was and nothing is appended (silently, as every growth
// failure).  Counted appends copy exactly n units with memcpy and never
// measure the source again.
//
// The converting appends convert into a work buffer sized from the count
// they were given and append the result only when the whole source converted.
#include <zkvqat/cichar.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"
#include "internal/ucs2.hpp"

namespace {

constexpr uint64_t kDoublingLimit = 0xFFFFF;

template <typename Rec, typename Unit>
void appendUnits(Rec& rec, const Unit* src, uint32_t n) {
  static_assert(sizeof(*rec.pStr) == sizeof(Unit));
  constexpr uint64_t unit = sizeof(Unit);
  const uint64_t need = (static_cast<uint64_t>(rec.strLen) + n + 1) * unit;
  if (need > rec.bufSize) {
    if (need > UINT32_MAX) return;
    uint64_t grown = rec.bufSize <= kDoublingLimit ? 2 * static_cast<uint64_t>(rec.bufSize)
                                                   : static_cast<uint64_t>(rec.bufSize) * 125 / 100;
    if (grown < need) grown = need;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    // A source inside the record's own block (a string appended to itself)
    // moves with the block: keep its offset, not the old address.
    const auto start = reinterpret_cast<uintptr_t>(rec.pStr);
    const auto from = reinterpret_cast<uintptr_t>(src);
    const bool inside = from >= start && from < start + rec.bufSize;
    void* block = std::realloc(rec.pStr, static_cast<size_t>(grown));
    if (block == nullptr) return;
    rec.pStr = static_cast<decltype(rec.pStr)>(block);
    rec.bufSize = static_cast<uint32_t>(grown);
    if (inside) src = reinterpret_cast<const Unit*>(rec.pStr) + (from - start) / unit;
  }
  std::memmove(rec.pStr + rec.strLen, src, static_cast<size_t>(n) * sizeof(Unit));
  rec.strLen += n;
  rec.pStr[rec.strLen] = 0;
}

inline bool isTrimmed(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

inline unsigned char foldASCII(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

extern "C" {

char* SSUTF8StrAlloc(SSUTF8Str* pSSUTF8Str, uint32_t size) {
  if (pSSUTF8Str == nullptr) return nullptr;
  pSSUTF8Str->pStr = nullptr;
  if (size == 0) return nullptr;
  auto* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  block[0] = '\0';
  pSSUTF8Str->pStr = block;
  pSSUTF8Str->bufSize = size;
  pSSUTF8Str->strLen = 0;
  return block;
}

uint16_t* SSUCS2StrAlloc(SSUCS2Str* pSSUCS2Str, uint32_t size) {
  if (pSSUCS2Str == nullptr) return nullptr;
  pSSUCS2Str->pStr = nullptr;
  // The zero unit needs two bytes: a one-byte block could not hold it.
  if (size < sizeof(uint16_t)) return nullptr;
  auto* block = static_cast<uint16_t*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  block[0] = 0;
  pSSUCS2Str->pStr = block;
  pSSUCS2Str->bufSize = size;
  pSSUCS2Str->strLen = 0;
  return block;
}

char* SSUTF8StrNCatUTF8Str(SSUTF8Str* pSSUTF8Str, const char* pUTF8Str, uint32_t count) {
  if (pSSUTF8Str == nullptr || pSSUTF8Str->pStr == nullptr) return nullptr;
  if (pUTF8Str == nullptr) return pSSUTF8Str->pStr;
  if (count == 0) {
    const size_t len = std::strlen(pUTF8Str);
    if (len > UINT32_MAX) return pSSUTF8Str->pStr;
    count = static_cast<uint32_t>(len);
  }
  appendUnits(*pSSUTF8Str, pUTF8Str, count);
  return pSSUTF8Str->pStr;
}

uint16_t* SSUCS2StrNCatUCS2Str(SSUCS2Str* pSSUCS2Str, const uint16_t* pUCS2Str, uint32_t count) {
  if (pSSUCS2Str == nullptr || pSSUCS2Str->pStr == nullptr) return nullptr;
  if (pUCS2Str == nullptr) return pSSUCS2Str->pStr;
  if (count == 0) {
    const size_t len = zkvqat::ucs2Length(pUCS2Str);
    if (len > UINT32_MAX) return pSSUCS2Str->pStr;
    count = static_cast<uint32_t>(len);
  }
  appendUnits(*pSSUCS2Str, pUCS2Str, count);
  return pSSUCS2Str->pStr;
}

char* SSUTF8StrNCatUCS2Str(SSUTF8Str* pSSUTF8Str, const uint16_t* pUCS2Str, uint32_t count) {
  if (pSSUTF8Str == nullptr || pSSUTF8Str->pStr == nullptr) return nullptr;
  if (pUCS2Str == nullptr) return pSSUTF8Str->pStr;
  const uint64_t units = count != 0 ? count : zkvqat::ucs2Length(pUCS2Str);
  // A UTF-16 unit takes at most three UTF-8 bytes (a pair of two takes four).
  const uint64_t workSize = 3 * units + 1;
  if (workSize > UINT32_MAX) return pSSUTF8Str->pStr;
  auto work = zkvqat::HeapPtr<char>::allocate(static_cast<size_t>(workSize));
  if (!work) return pSSUTF8Str->pStr;
  uint32_t size = static_cast<uint32_t>(workSize);
  if (UCS2StrToUTF8Str(work.get(), &size, pUCS2Str) != SM_STATUS_SUCCESS) return pSSUTF8Str->pStr;
  appendUnits(*pSSUTF8Str, work.get(), size - 1);
  return pSSUTF8Str->pStr;
}

uint16_t* SSUCS2StrNCatUTF8Str(SSUCS2Str* pSSUCS2Str, const char* pUTF8Str, uint32_t count) {
  if (pSSUCS2Str == nullptr || pSSUCS2Str->pStr == nullptr) return nullptr;
  if (pUTF8Str == nullptr) return pSSUCS2Str->pStr;
  const uint64_t bytes = count != 0 ? count : std::strlen(pUTF8Str);
  const uint64_t workSize = 2 * bytes + 2;
  if (workSize > UINT32_MAX) return pSSUCS2Str->pStr;
  auto work = zkvqat::HeapPtr<uint16_t>::allocate(static_cast<size_t>(workSize / 2));
  if (!work) return pSSUCS2Str->pStr;
  uint32_t size = static_cast<uint32_t>(workSize);
  if (UTF8StrToUCS2Str(work.get(), &size, pUTF8Str) != SM_STATUS_SUCCESS) return pSSUCS2Str->pStr;
  // Units, not a measured length: an overlong zero (C0 80) stays in the text.
  appendUnits(*pSSUCS2Str, work.get(), size / 2 - 1);
  return pSSUCS2Str->pStr;
}

uint16_t* SSUCS2StrCatSSUTF8Str(SSUCS2Str* pSSUCS2Str, const SSUTF8Str* pSSUTF8Str) {
  if (pSSUCS2Str == nullptr || pSSUCS2Str->pStr == nullptr) return nullptr;
  if (pSSUTF8Str == nullptr || pSSUTF8Str->pStr == nullptr) return pSSUCS2Str->pStr;
  const uint64_t workSize = 2 * static_cast<uint64_t>(pSSUTF8Str->strLen) + 2;
  if (workSize > UINT32_MAX) return pSSUCS2Str->pStr;
  auto work = zkvqat::HeapPtr<uint16_t>::allocate(static_cast<size_t>(workSize / 2));
  if (!work) return pSSUCS2Str->pStr;
  uint32_t size = static_cast<uint32_t>(workSize);
  if (UTF8StrToUCS2Str(work.get(), &size, pSSUTF8Str->pStr) != SM_STATUS_SUCCESS) {
    return pSSUCS2Str->pStr;
  }
  appendUnits(*pSSUCS2Str, work.get(), size / 2 - 1);
  return pSSUCS2Str->pStr;
}

void SSUTF8StrFree(SSUTF8Str* pSSUTF8Str) {
  if (pSSUTF8Str == nullptr) return;
  std::free(pSSUTF8Str->pStr);
  pSSUTF8Str->pStr = nullptr;
  pSSUTF8Str->bufSize = 0;
  pSSUTF8Str->strLen = 0;
}

void SSUCS2StrFree(SSUCS2Str* pSSUCS2Str) {
  if (pSSUCS2Str == nullptr) return;
  std::free(pSSUCS2Str->pStr);
  pSSUCS2Str->pStr = nullptr;
  pSSUCS2Str->bufSize = 0;
  pSSUCS2Str->strLen = 0;
}

char* UTF8ltrim(char* pUTF8Str) {
  if (pUTF8Str == nullptr) return nullptr;
  while (isTrimmed(*pUTF8Str)) *pUTF8Str++ = '\0';
  return pUTF8Str;
}

char* UTF8rtrim(char* pUTF8Str) {
  if (pUTF8Str == nullptr) return nullptr;
  size_t len = std::strlen(pUTF8Str);
  while (len > 0 && isTrimmed(pUTF8Str[len - 1])) pUTF8Str[--len] = '\0';
  return pUTF8Str;
}

char* UTF8Strdupn(const char* pUTF8Str, uint32_t* pSize) {
  if (pSize != nullptr) *pSize = 0;
  if (pUTF8Str == nullptr) return nullptr;
  const size_t size = std::strlen(pUTF8Str) + 1;
  if (size > UINT32_MAX) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, pUTF8Str, size);
  if (pSize != nullptr) *pSize = static_cast<uint32_t>(size);
  return copy;
}

char* UTF8Strdup(const char* pUTF8Str) {
  return UTF8Strdupn(pUTF8Str, nullptr);
}

int32_t UTF8Strnicmp(const char* pUTF8Str1, const char* pUTF8Str2, uint32_t count) {
  if (count == 0) return 0;
  auto* a = reinterpret_cast<const unsigned char*>(pUTF8Str1);
  auto* b = reinterpret_cast<const unsigned char*>(pUTF8Str2);
  unsigned char ca;
  unsigned char cb;
  // A zero in b differs from every non-zero in a, so neither side is read
  // past its terminator.
  do {
    ca = foldASCII(*a++);
    cb = foldASCII(*b++);
  } while (--count != 0 && ca == cb && ca != 0);
  return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
}

}  // extern "C"
