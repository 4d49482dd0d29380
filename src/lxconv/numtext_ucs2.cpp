// numtext_ucs2.cpp - the UCS-2 forms of the numeric text conversions.
//
// Every writer makes the UTF-8 text in a local area and hands it to
// UTF8StrToUCS2Str, which owns the size protocol (bytes with the terminator,
// a null output asking for the size); its failures all become -1.  Every
// reader narrows the UCS-2 text into a work block of length + 1 bytes: a
// non-ASCII character needs more than one byte, so the conversion fails for
// it and the reader gives 0.
#include <zkvqat/lxconv.h>

#include <cstdio>
#include <cstdlib>

#include "internal/heap.hpp"
#include "internal/numread.hpp"
#include "internal/ucs2.hpp"

namespace {

constexpr int32_t kFailed = SM_STATUS_UNSUCCESSFUL;

// The room of the double's text, terminator included.
constexpr size_t kDoubleArea = 128;

int32_t toUCS2(const char* text, uint16_t* pUCS2Buf, uint32_t* pSize) {
  return UTF8StrToUCS2Str(pUCS2Buf, pSize, text) == SM_STATUS_SUCCESS ? SM_STATUS_SUCCESS : kFailed;
}

// The ASCII text of a UCS-2 string, or null (no text, no memory, or a
// character that is not ASCII).
zkvqat::HeapPtr<char> narrow(const uint16_t* pUCS2Str) {
  if (pUCS2Str == nullptr) return {};
  const size_t size = zkvqat::ucs2Length(pUCS2Str) + 1;
  if (size > UINT32_MAX) return {};
  auto text = zkvqat::HeapPtr<char>::allocate(size);
  if (!text) return {};
  uint32_t capacity = static_cast<uint32_t>(size);
  if (UCS2StrToUTF8Str(text.get(), &capacity, pUCS2Str) != SM_STATUS_SUCCESS) return {};
  return text;
}

}  // namespace

extern "C" {

int32_t UCS2Signed32ToStr(int32_t value, int32_t radix, uint16_t* pUCS2Buf, uint32_t* pSize) {
  char text[33];  // ltoa's longest text: 32 binary digits
  ltoa(value, text, radix);
  return toUCS2(text, pUCS2Buf, pSize);
}

int32_t UCS2UnSigned32ToStr(uint32_t value, int32_t radix, uint16_t* pUCS2Buf, uint32_t* pSize) {
  return UCS2Signed32ToStr(static_cast<int32_t>(value), radix, pUCS2Buf, pSize);
}

int32_t UCS2DoubleToStr(double value, int32_t decimals, uint16_t* pUCS2Buf, uint32_t* pSize) {
  // A negative count builds no format; a count beyond the area's room can
  // never fit ("0." and the decimals alone pass it), and is refused before
  // the platform would lay out that many digits.
  if (decimals < 0 || decimals > static_cast<int32_t>(kDoubleArea) - 3) return kFailed;
  char format[16];
  (void)std::snprintf(format, sizeof format, "%%.%df", static_cast<int>(decimals));
  char text[kDoubleArea];
  // A text that would not fit fails rather than arriving cut.
  const int len = std::snprintf(text, sizeof text, format, value);
  if (len < 0 || static_cast<size_t>(len) >= sizeof text) return kFailed;
  return toUCS2(text, pUCS2Buf, pSize);
}

int32_t UCS2TimeToStr(const time_t* pTime, uint16_t* pUCS2Buf, uint32_t* pSize) {
  char text[26];
  if (TimeToUTF8Str(pTime, text) != SM_STATUS_SUCCESS) return kFailed;
  return toUCS2(text, pUCS2Buf, pSize);
}

int32_t UCS2ToSigned32(const uint16_t* pUCS2Str) {
  const auto text = narrow(pUCS2Str);
  return text ? zkvqat::readSigned32(text.get()) : 0;
}

uint32_t UCS2ToUnSigned32(const uint16_t* pUCS2Str) {
  const auto text = narrow(pUCS2Str);
  return text ? zkvqat::readUnsigned32(text.get(), 10) : 0;
}

int64_t UCS2ToSigned64(const uint16_t* pUCS2Str) {
  const auto text = narrow(pUCS2Str);
  return text ? ASCIIToSigned64(text.get()) : 0;
}

uint64_t UCS2ToUnSigned64(const uint16_t* pUCS2Str) {
  const auto text = narrow(pUCS2Str);
  return text ? ASCIIToUnSigned64(text.get()) : 0;
}

double UCS2ToDouble(const uint16_t* pUCS2Str) {
  const auto text = narrow(pUCS2Str);
  return text ? std::strtod(text.get(), nullptr) : 0.0;
}

}  // extern "C"
