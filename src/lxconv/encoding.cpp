// encoding.cpp - code points, UTF-16 units, UTF-8 and the locale's multibyte text.
//
// The single-character routines define the forms; the two string conversions
// apply them character by character with the same first-failure-wins order
// (malformed input 257, then no room 16), so a failed call leaves exactly the
// characters stored before the failing one and the caller's size untouched.
//
// Speed: the UTF-8 reader measures its input once with the platform's strlen
// and then copies ASCII runs eight bytes at a time; within [text, end) every
// byte is non-zero, so "a zero byte inside a sequence is malformed" becomes a
// bound check and no read passes the terminator.  The UCS-2 reader cannot
// look ahead without reading past the zero unit, so it walks unit by unit
// with a tight loop for ASCII.  Both are templates over "store or only
// count", keeping the size query free of per-character branches.
//
// The locale conversions go through mbsrtowcs/wcsrtombs with a fresh state
// per call and a heap work array of wchar_t (wchar_t is 32 bits, UCS-2 is 16).
#include <zkvqat/lxconv.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "internal/heap.hpp"
#include "internal/ucs2.hpp"

namespace {

constexpr uint32_t kSuccess = SM_STATUS_SUCCESS;
constexpr uint32_t kTooSmall = SM_STATUS_BUFFER_TOO_SMALL;
constexpr uint32_t kBadObject = SM_STATUS_BAD_OBJECT;
constexpr uint32_t kInvalidParameter = SM_STATUS_INVALID_PARAMETER;
constexpr uint32_t kUnsuccessful = static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL);

constexpr uint32_t kMaxUTF16 = 0x10FFFF;
constexpr uint32_t kMaxUTF8 = 0x7FFFFFFF;

inline bool isSurrogate(uint32_t u) {
  return u - 0xD800u < 0x800u;
}
inline bool isLowSurrogate(uint32_t u) {
  return u - 0xDC00u < 0x400u;
}

inline unsigned utf8Length(uint32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  if (cp < 0x200000) return 4;
  if (cp < 0x4000000) return 5;
  return 6;
}

// Writes the n-byte form of cp (n from utf8Length): lead byte with the top
// bits, then 0x80 | six bits each, most significant first.
inline void encodeUTF8(unsigned char* out, uint32_t cp, unsigned n) {
  static constexpr unsigned char kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  if (n == 1) {
    out[0] = static_cast<unsigned char>(cp);
    return;
  }
  for (unsigned i = n - 1; i > 0; --i) {
    out[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = static_cast<unsigned char>(kLead[n] | cp);
}

// Lenient decode of the character at p; returns its length, 0 when malformed.
// The lead byte's count of leading ones is the form (2 to 6); each following
// byte is read only after the previous one proved non-zero.
inline unsigned decodeUTF8(const unsigned char* p, uint32_t& cp) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  const unsigned n = static_cast<unsigned>(std::countl_one(lead));
  if (n < 2 || n > 6) return 0;
  uint32_t v = lead & (0x7Fu >> n);
  for (unsigned i = 1; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == 0) return 0;
    v = (v << 6) | (c & 0x3Fu);
  }
  cp = v;
  return n;
}

inline bool isASCII8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ull) == 0;
}

template <bool kStore>
uint32_t utf8ToUCS2(uint16_t* out, uint32_t* pSize, const char* in) {
  auto* s = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* const end = s + std::strlen(in);
  // Units the output holds, terminator included; unlimited for a size query.
  const size_t room = kStore ? *pSize / 2 : SIZE_MAX;
  size_t units = 0;
  while (s < end) {
    while (end - s >= 8 && room - units >= 8 && isASCII8(s)) {
      if constexpr (kStore) {
        for (unsigned k = 0; k < 8; ++k) out[units + k] = s[k];
      }
      s += 8;
      units += 8;
    }
    if (s == end) break;
    uint32_t cp;
    const unsigned n = decodeUTF8(s, cp);
    if (n == 0 || cp > kMaxUTF16) return kBadObject;
    const unsigned need = cp >= 0x10000 ? 2 : 1;
    if (room - units < need) return kTooSmall;
    if constexpr (kStore) {
      if (need == 1) {
        out[units] = static_cast<uint16_t>(cp);
      } else {
        cp -= 0x10000;
        out[units] = static_cast<uint16_t>(0xD800 | (cp >> 10));
        out[units + 1] = static_cast<uint16_t>(0xDC00 | (cp & 0x3FF));
      }
    }
    units += need;
    s += n;
  }
  if (room - units < 1) return kTooSmall;
  const uint64_t size = 2 * static_cast<uint64_t>(units) + 2;
  if (size > UINT32_MAX) return kTooSmall;  // no size argument can describe it
  if constexpr (kStore) out[units] = 0;
  *pSize = static_cast<uint32_t>(size);
  return kSuccess;
}

template <bool kStore>
uint32_t ucs2ToUTF8(char* outChars, uint32_t* pSize, const uint16_t* p) {
  auto* out = reinterpret_cast<unsigned char*>(outChars);
  // 64 bits: a size query of a long non-ASCII text can pass 4 GiB of UTF-8
  // even where size_t has 32.
  const uint64_t cap = kStore ? *pSize : UINT64_MAX;
  uint64_t pos = 0;
  for (;;) {
    uint32_t u = *p;
    while (u - 1u < 0x7Fu) {
      if constexpr (kStore) {
        if (pos == cap) return kTooSmall;
        out[pos] = static_cast<unsigned char>(u);
      }
      ++pos;
      u = *++p;
    }
    if (u == 0) break;
    uint32_t cp = u;
    if (isSurrogate(u)) {
      if (u >= 0xDC00) return kBadObject;
      const uint32_t lo = p[1];
      if (!isLowSurrogate(lo)) return kBadObject;
      cp = (((u & 0x3FF) << 10) | (lo & 0x3FF)) + 0x10000;
      p += 2;
    } else {
      ++p;
    }
    const unsigned n = utf8Length(cp);
    if (cap - pos < n) return kTooSmall;
    if constexpr (kStore) encodeUTF8(out + pos, cp, n);
    pos += n;
  }
  if (cap - pos < 1) return kTooSmall;
  if (pos + 1 > UINT32_MAX) return kTooSmall;
  if constexpr (kStore) out[pos] = 0;
  *pSize = static_cast<uint32_t>(pos + 1);
  return kSuccess;
}

// The empty text of the locale conversions: a terminator only.  Size 0 asks
// for the size like a null output; a capacity below one unit is too small
// (a caller that gives no size at all guarantees the room).
template <typename Unit>
uint32_t storeEmpty(Unit* out, uint32_t* pSize) {
  constexpr uint32_t need = sizeof(Unit);
  if (out != nullptr && (pSize == nullptr || *pSize != 0)) {
    if (pSize != nullptr && *pSize < need) return kTooSmall;
    out[0] = 0;
  }
  if (pSize != nullptr) *pSize = need;
  return kSuccess;
}

}  // namespace

extern "C" {

uint32_t UCS4CharToUTF16Chars(uint16_t* pUTF16Buf, uint32_t* pUTF16BufSize, uint32_t ucs4Char) {
  if (ucs4Char > kMaxUTF16) return kBadObject;
  const uint32_t need = ucs4Char >= 0x10000 ? 2 : 1;
  if (pUTF16Buf == nullptr) {
    *pUTF16BufSize = need;
    return kSuccess;
  }
  if (*pUTF16BufSize < need) return kTooSmall;
  if (need == 1) {
    pUTF16Buf[0] = static_cast<uint16_t>(ucs4Char);
  } else {
    const uint32_t v = ucs4Char - 0x10000;
    pUTF16Buf[0] = static_cast<uint16_t>(0xD800 + (v >> 10));
    pUTF16Buf[1] = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
  }
  *pUTF16BufSize = need;
  return kSuccess;
}

uint32_t UTF16CharsToUCS4Char(uint32_t* pUCS4Char, const uint16_t* pUTF16Buf) {
  const uint32_t first = pUTF16Buf[0];
  *pUCS4Char = first;
  if (!isSurrogate(first)) return kSuccess;
  if (first >= 0xDC00) return kBadObject;
  const uint32_t second = pUTF16Buf[1];
  if (!isLowSurrogate(second)) return kBadObject;
  *pUCS4Char = (((first & 0x3FF) << 10) | (second & 0x3FF)) + 0x10000;
  return kSuccess;
}

uint32_t UCS4CharToUTF8Chars(char* pUTF8Buf, uint32_t* pUTF8BufSize, uint32_t ucs4Char) {
  if (ucs4Char > kMaxUTF8) return kBadObject;
  const unsigned need = utf8Length(ucs4Char);
  if (pUTF8Buf == nullptr) {
    *pUTF8BufSize = need;
    return kSuccess;
  }
  if (*pUTF8BufSize < need) return kTooSmall;
  encodeUTF8(reinterpret_cast<unsigned char*>(pUTF8Buf), ucs4Char, need);
  *pUTF8BufSize = need;
  return kSuccess;
}

uint32_t UTF8CharsToUCS4Char(uint32_t* pUCS4Char, const char* pUTF8Buf, uint32_t* pUTF8Len) {
  *pUCS4Char = 0;
  uint32_t cp;
  const unsigned n = decodeUTF8(reinterpret_cast<const unsigned char*>(pUTF8Buf), cp);
  if (n == 0) return kBadObject;
  *pUCS4Char = cp;
  *pUTF8Len = n;
  return kSuccess;
}

uint32_t UCS2StrToUTF8Str(char* pUTF8Str, uint32_t* pUTF8StrSize, const uint16_t* pUCS2Str) {
  if (pUCS2Str == nullptr || pUTF8StrSize == nullptr) return kInvalidParameter;
  return pUTF8Str ? ucs2ToUTF8<true>(pUTF8Str, pUTF8StrSize, pUCS2Str)
                  : ucs2ToUTF8<false>(nullptr, pUTF8StrSize, pUCS2Str);
}

uint32_t UTF8StrToUCS2Str(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize, const char* pUTF8Str) {
  if (pUTF8Str == nullptr || pUCS2StrSize == nullptr) return kInvalidParameter;
  return pUCS2Str ? utf8ToUCS2<true>(pUCS2Str, pUCS2StrSize, pUTF8Str)
                  : utf8ToUCS2<false>(nullptr, pUCS2StrSize, pUTF8Str);
}

uint32_t LocalToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize, const char* pLocalStr) {
  if (pLocalStr != nullptr && pLocalStr[0] == '\0') {
    return storeEmpty(pUCS2Str, pUCS2StrSize);
  }
  if (pLocalStr == nullptr || pUCS2StrSize == nullptr) return kInvalidParameter;

  std::mbstate_t state{};
  const char* src = pLocalStr;
  if (pUCS2Str == nullptr || *pUCS2StrSize == 0) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): with a state of its own it keeps none
    const size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) return kUnsuccessful;
    if (2 * static_cast<uint64_t>(n) + 2 > UINT32_MAX) return kTooSmall;
    *pUCS2StrSize = static_cast<uint32_t>(2 * n + 2);
    return kSuccess;
  }

  // A text of L bytes has at most L wide characters, so the work array never
  // needs more than L + 1 of them whatever capacity the caller gave.
  size_t limit = *pUCS2StrSize / 2;
  const size_t bytes = std::strlen(pLocalStr);
  if (limit > bytes + 1) limit = bytes + 1;
  auto work = zkvqat::HeapPtr<wchar_t>::allocate(limit);
  if (!work) return kUnsuccessful;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): with a state of its own it keeps none
  const size_t n = std::mbsrtowcs(work.get(), &src, limit, &state);
  if (n == static_cast<size_t>(-1)) return kUnsuccessful;
  // Each wide character keeps its low 16 bits.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse,cert-str34-c): a code point, never negative
  for (size_t i = 0; i < n; ++i) pUCS2Str[i] = static_cast<uint16_t>(work[i]);
  // src is null once the terminator was converted; otherwise the capacity
  // ran out and the terminator would not fit.
  if (src != nullptr) return kTooSmall;
  pUCS2Str[n] = 0;
  *pUCS2StrSize = static_cast<uint32_t>(2 * n + 2);
  return kSuccess;
}

uint32_t ASCIIToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize, const char* pASCIIStr) {
  return LocalToUnicode(pUCS2Str, pUCS2StrSize, pASCIIStr);
}

uint32_t UnicodeToLocal(char* pLocalStr, uint32_t* pLocalStrSize, const uint16_t* pUCS2Str) {
  if (pUCS2Str != nullptr && pUCS2Str[0] == 0) {
    return storeEmpty(pLocalStr, pLocalStrSize);
  }
  if (pUCS2Str == nullptr || pLocalStrSize == nullptr) return kInvalidParameter;

  // Units are widened one by one: surrogate halves stay characters of their
  // own, which a UTF-8 locale rejects.
  const size_t units = zkvqat::ucs2Length(pUCS2Str) + 1;
  auto work = zkvqat::HeapPtr<wchar_t>::allocate(units);
  if (!work) return kUnsuccessful;
  for (size_t i = 0; i < units; ++i) work[i] = static_cast<wchar_t>(pUCS2Str[i]);

  std::mbstate_t state{};
  const wchar_t* src = work.get();
  const bool query = pLocalStr == nullptr || *pLocalStrSize == 0;
  // NOLINTBEGIN(concurrency-mt-unsafe): with a state of their own they keep none
  const size_t n = query ? std::wcsrtombs(nullptr, &src, 0, &state)
                         : std::wcsrtombs(pLocalStr, &src, *pLocalStrSize, &state);
  // NOLINTEND(concurrency-mt-unsafe)
  if (n == static_cast<size_t>(-1) || n == 0) return kUnsuccessful;
  // Stored without its terminator: the capacity ended after the last whole
  // character that fit.
  if (!query && src != nullptr) return kTooSmall;
  if (static_cast<uint64_t>(n) + 1 > UINT32_MAX) return kTooSmall;
  *pLocalStrSize = static_cast<uint32_t>(n + 1);
  return kSuccess;
}

uint32_t UnicodeToASCII(char* pASCIIStr, uint32_t* pASCIIStrSize, const uint16_t* pUCS2Str) {
  return UnicodeToLocal(pASCIIStr, pASCIIStrSize, pUCS2Str);
}

}  // extern "C"
