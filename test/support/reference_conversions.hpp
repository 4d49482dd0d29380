// reference_conversions.hpp - the two string conversions rebuilt from the
// single-character routines, one character at a time.  The library's string
// conversions take fast paths for ASCII; tests and the fuzz target compare
// them with these in status, size and every stored unit.
#pragma once

#include <cstdint>

#include <zkvqat/lxconv.h>

namespace zkvqat_test {

inline uint32_t refUTF8ToUCS2(uint16_t* out, uint32_t* pSize, const char* in) {
  uint32_t units = 0;
  for (const char* p = in; *p != '\0';) {
    uint32_t cp = 0;
    uint32_t len = 0;
    if (const uint32_t st = UTF8CharsToUCS4Char(&cp, p, &len); st != SM_STATUS_SUCCESS) return st;
    uint32_t cap = out && *pSize / 2 > units ? *pSize / 2 - units : 0;
    if (const uint32_t st = UCS4CharToUTF16Chars(out ? out + units : nullptr, &cap, cp);
        st != SM_STATUS_SUCCESS)
      return st;
    units += cap;
    p += len;
  }
  if (out) {
    if (*pSize / 2 <= units) return SM_STATUS_BUFFER_TOO_SMALL;
    out[units] = 0;
  }
  *pSize = 2 * units + 2;
  return SM_STATUS_SUCCESS;
}

inline uint32_t refUCS2ToUTF8(char* out, uint32_t* pSize, const uint16_t* in) {
  uint32_t pos = 0;
  for (const uint16_t* p = in; *p != 0;) {
    uint32_t cp = *p;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (const uint32_t st = UTF16CharsToUCS4Char(&cp, p); st != SM_STATUS_SUCCESS) return st;
      p += 2;
    } else {
      ++p;
    }
    uint32_t cap = out && *pSize > pos ? *pSize - pos : 0;
    if (const uint32_t st = UCS4CharToUTF8Chars(out ? out + pos : nullptr, &cap, cp);
        st != SM_STATUS_SUCCESS)
      return st;
    pos += cap;
  }
  if (out) {
    if (*pSize <= pos) return SM_STATUS_BUFFER_TOO_SMALL;
    out[pos] = '\0';
  }
  *pSize = pos + 1;
  return SM_STATUS_SUCCESS;
}

}  // namespace zkvqat_test
