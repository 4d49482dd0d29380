// lxstring.cpp - the string routines of UCS-2 text (the Uni_ family).
//
// The platform's wide routines work on 32-bit wchar_t, so UCS-2 strings get
// their own: the byte routines of the same names, in 16-bit units.  They look
// at unit values only; no surrogate pairing, no locale.  Where they depart from
// the byte routines they do so on purpose and callers rely on it:
//   - Uni_strcmp and Uni_memcmp return the first difference modulo 65536, a
//     value that tells equality but not order;
//   - Uni_strncasecmp folds only a to z;
//   - Uni_strncpy never pads with zeros;
//   - Uni_strnset writes n units whatever the string's length.
// No routine checks its pointers.  The only state is ___Uni_strtok, the
// process-wide position of the tokenizer.
#include <zkvqat/lxstring.h>

#include <algorithm>

uint16_t* ___Uni_strtok = nullptr;

namespace {

// Whether u is one of the units of set (its terminator is not one of them).
bool inSet(uint16_t u, const uint16_t* set) {
  for (; *set != 0; ++set)
    if (*set == u) return true;
  return false;
}

// The difference of two units as the comparisons report it.
uint32_t unitDifference(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(a - b);
}

uint16_t foldAsciiLower(uint16_t u) {
  return (u >= 0x61 && u <= 0x7A) ? static_cast<uint16_t>(u - 0x20) : u;
}

}  // namespace

extern "C" {

int32_t Uni_strlen(const uint16_t* s) {
  const uint16_t* p = s;
  while (*p != 0) ++p;
  return static_cast<int32_t>(p - s);
}

uint16_t* Uni_strcpy(uint16_t* dst, const uint16_t* src) {
  uint16_t* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

uint16_t* Uni_strncpy(uint16_t* dst, const uint16_t* src, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  return dst;
}

uint16_t* Uni_strcat(uint16_t* dst, const uint16_t* src) {
  Uni_strcpy(dst + Uni_strlen(dst), src);
  return dst;
}

uint16_t* Uni_strncat(uint16_t* dst, const uint16_t* src, uint32_t n) {
  if (n == 0) return dst;
  uint16_t* d = dst + Uni_strlen(dst);
  for (uint32_t i = 0; i < n && src[i] != 0; ++i) *d++ = src[i];
  *d = 0;
  return dst;
}

uint32_t Uni_strcmp(const uint16_t* a, const uint16_t* b) {
  for (; *a == *b; ++a, ++b)
    if (*a == 0) return 0;
  return unitDifference(*a, *b);
}

int32_t Uni_strncasecmp(const uint16_t* a, const uint16_t* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ua = foldAsciiLower(a[i]);
    const uint16_t ub = foldAsciiLower(b[i]);
    if (ua != ub) return static_cast<int32_t>(ua) - static_cast<int32_t>(ub);
    if (a[i] == 0) break;
  }
  return 0;
}

uint32_t Uni_memcmp(const uint16_t* a, const uint16_t* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return unitDifference(a[i], b[i]);
  return 0;
}

uint16_t* Uni_strchr(const uint16_t* s, uint16_t c) {
  for (;; ++s) {
    if (*s == c) return const_cast<uint16_t*>(s);
    if (*s == 0) return nullptr;
  }
}

uint16_t* Uni_strstr(const uint16_t* haystack, const uint16_t* needle) {
  const int32_t needleLen = Uni_strlen(needle);
  if (needleLen == 0) return const_cast<uint16_t*>(haystack);
  const int32_t last = Uni_strlen(haystack) - needleLen;
  for (int32_t i = 0; i <= last; ++i)
    if (Uni_memcmp(haystack + i, needle, static_cast<uint32_t>(needleLen)) == 0)
      return const_cast<uint16_t*>(haystack + i);
  return nullptr;
}

int32_t Uni_strspn(const uint16_t* s, const uint16_t* set) {
  int32_t n = 0;
  while (s[n] != 0 && inSet(s[n], set)) ++n;
  return n;
}

int32_t Uni_strcspn(const uint16_t* s, const uint16_t* set) {
  int32_t n = 0;
  while (s[n] != 0 && !inSet(s[n], set)) ++n;
  return n;
}

uint16_t* Uni_strpbrk(const uint16_t* s, const uint16_t* set) {
  s += Uni_strcspn(s, set);
  return *s != 0 ? const_cast<uint16_t*>(s) : nullptr;
}

uint16_t* Uni_strtok(uint16_t* s, const uint16_t* delim) {
  if (s == nullptr) s = ___Uni_strtok;
  if (s == nullptr) return nullptr;
  s += Uni_strspn(s, delim);
  if (*s == 0) {
    ___Uni_strtok = nullptr;
    return nullptr;
  }
  uint16_t* end = Uni_strpbrk(s, delim);
  if (end != nullptr) {
    *end = 0;
    ___Uni_strtok = end + 1;
  } else {
    ___Uni_strtok = nullptr;
  }
  return s;
}

uint16_t* Uni_strrev(uint16_t* s) {
  std::reverse(s, s + Uni_strlen(s));
  return s;
}

uint16_t* Uni_strset(uint16_t* s, uint16_t c) {
  for (uint16_t* p = s; *p != 0; ++p) *p = c;
  return s;
}

void Uni_strnset(uint16_t* s, uint16_t c, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) s[i] = c;
}

}  // extern "C"
