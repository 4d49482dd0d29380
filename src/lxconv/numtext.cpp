// numtext.cpp - numbers, truth values and times as text: the radix checks,
// the plain and the VT readers, and the 64-bit decimal writers.
//
// A VT reader first runs the check of its radix format and sets the status
// from it; only text that passed is read, so the readers below never see a
// character outside the radix and a failed check always yields 0.  The
// 32-bit readers saturate as the 32-bit platform's strtol/strtoul do (see
// internal/numread.hpp); the 64-bit ones wrap modulo 2^64 in every radix.
// Octal and hexadecimal text that passed its check is read in that radix by
// the 64-bit readers too, as the 32-bit ones read it, rather than reported
// as success with a value of 0.  (The 64-bit writers always write decimal,
// so their text read back in another radix gives another number.)  They
// write in chunks of nine digits (internal/decimal.hpp).
#include <zkvqat/lxconv.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "internal/decimal.hpp"
#include "internal/numread.hpp"

namespace {

constexpr uint32_t kSuccess = SM_STATUS_SUCCESS;
constexpr uint32_t kInvalid = SM_STATUS_INVALID_PARAMETER;

enum class Radix { kDecimal, kOctal, kHex, kRefused };

Radix radixOf(uint32_t format) {
  switch (format) {
    case XLT_FORMAT_DEFAULT:
    case XLT_FORMAT_DECIMAL:
      return Radix::kDecimal;
    case XLT_FORMAT_OCTAL:
      return Radix::kOctal;
    case XLT_FORMAT_HEX:
      return Radix::kHex;
    default:
      return Radix::kRefused;
  }
}

// The check of a VT reader; hexadecimal text may be all lower or all upper
// case, and the status is that of the last check tried.
uint32_t checkRadix(const char* pStr, Radix radix) {
  switch (radix) {
    case Radix::kDecimal:
      return IsASCIIIntNum(pStr, 1);
    case Radix::kOctal:
      return IsASCIIOctalNum(pStr);
    case Radix::kHex:
      return IsASCIIHexNum(pStr, 1) == kSuccess ? kSuccess : IsASCIIHexNum(pStr, 0);
    case Radix::kRefused:
      break;
  }
  return kInvalid;
}

unsigned baseOf(Radix radix) {
  return radix == Radix::kOctal ? 8 : radix == Radix::kHex ? 16 : 10;
}

// The 64-bit readings modulo 2^64: "-" negates the signed one and gives 0
// for the unsigned one.  Text that passed a radix check reaches them too:
// only decimal text may carry a sign and the hexadecimal 0x is skipped, so
// every radix shares them.
int64_t signed64(const char* p, unsigned base) {
  bool negative;
  const uint64_t v = zkvqat::scanWrapped64(p, base, negative);
  return static_cast<int64_t>(negative ? 0 - v : v);
}

uint64_t unsigned64(const char* p, unsigned base) {
  bool negative;
  const uint64_t v = zkvqat::scanWrapped64(p, base, negative);
  return negative ? 0 : v;
}

// The digits of v and the terminator.
void writeDecimal(char* out, uint64_t v) {
  out[zkvqat::putDecimal64(out, v)] = '\0';
}

}  // namespace

extern "C" {

uint32_t IsASCIIIntNum(const char* pStr, uint16_t signAllowed) {
  if (pStr == nullptr || *pStr == '\0') return kInvalid;
  const char* p = pStr;
  if (signAllowed != 0 && (*p == '-' || *p == '+')) ++p;
  for (; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return kInvalid;
  return kSuccess;
}

uint32_t IsASCIIHexNum(const char* pStr, uint16_t lowerCase) {
  if (pStr == nullptr || *pStr == '\0') return kInvalid;
  const char* p = pStr;
  if (p[0] == '0' && p[1] == 'x') p += 2;
  const char letterFirst = lowerCase != 0 ? 'a' : 'A';
  for (; *p != '\0'; ++p) {
    const bool digit = *p >= '0' && *p <= '9';
    const bool letter = *p >= letterFirst && *p <= letterFirst + 5;
    if (!digit && !letter) return kInvalid;
  }
  return kSuccess;
}

uint32_t IsASCIIOctalNum(const char* pStr) {
  if (pStr == nullptr || *pStr == '\0') return kInvalid;
  for (const char* p = pStr; *p != '\0'; ++p)
    if (*p < '0' || *p > '7') return kInvalid;
  return kSuccess;
}

int64_t ASCIIToSigned64(const char* pStr) {
  return pStr == nullptr ? 0 : signed64(pStr, 10);
}

uint64_t ASCIIToUnSigned64(const char* pStr) {
  return pStr == nullptr ? 0 : unsigned64(pStr, 10);
}

char* Signed64ToASCII(char* pBuf, int64_t value) {
  if (value >= 0) {
    writeDecimal(pBuf, static_cast<uint64_t>(value));
    return pBuf;
  }
  // The magnitude is taken unsigned, so the most negative value keeps its
  // digits.
  pBuf[0] = '-';
  writeDecimal(pBuf + 1, 0 - static_cast<uint64_t>(value));
  return pBuf + 1;
}

char* UnSigned64ToASCII(char* pBuf, uint64_t value) {
  writeDecimal(pBuf, value);
  return pBuf;
}

double ASCIIToDouble(const char* pStr) {
  double v = 0.0;
  // NOLINTNEXTLINE(cert-err34-c): read as "%lf" reads it; out of range is an infinity or 0
  if (pStr == nullptr || std::sscanf(pStr, "%lf", &v) != 1) return 0.0;
  return v;
}

int32_t TimeToUTF8Str(const time_t* pTime, char* pBuf) {
  // ctime_r gives ctime's text in an area of our own, so callers need not
  // exclude other users of ctime's shared result.  Its 26 bytes hold every
  // text it can produce; a time it cannot show gives null.
  char text[26];
  if (pTime == nullptr || ctime_r(pTime, text) == nullptr) return SM_STATUS_UNSUCCESSFUL;
  const size_t len = std::strlen(text);
  if (len != 0 && text[len - 1] == '\n') text[len - 1] = '\0';
  std::memcpy(pBuf, text, std::strlen(text) + 1);
  return SM_STATUS_SUCCESS;
}

int32_t ASCIIToSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus) {
  const Radix radix = radixOf(format);
  *pStatus = checkRadix(pStr, radix);
  if (*pStatus != kSuccess) return 0;
  // Octal and hexadecimal text gives the value's 32 bits, as "%o" and "%x"
  // read unsigned.
  if (radix == Radix::kDecimal) return zkvqat::readSigned32(pStr);
  return static_cast<int32_t>(zkvqat::readUnsigned32(pStr, baseOf(radix)));
}

uint32_t ASCIIToUnSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus) {
  const Radix radix = radixOf(format);
  *pStatus = checkRadix(pStr, radix);
  if (*pStatus != kSuccess) return 0;
  return zkvqat::readUnsigned32(pStr, baseOf(radix));
}

int64_t ASCIIToSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus) {
  const Radix radix = radixOf(format);
  *pStatus = checkRadix(pStr, radix);
  if (*pStatus != kSuccess) return 0;
  return signed64(pStr, baseOf(radix));
}

uint64_t ASCIIToUnSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus) {
  const Radix radix = radixOf(format);
  *pStatus = checkRadix(pStr, radix);
  if (*pStatus != kSuccess) return 0;
  return unsigned64(pStr, baseOf(radix));
}

double ASCIIToDoubleVT(const char* pStr, uint32_t format, uint32_t* pStatus) {
  const int64_t whole = ASCIIToSigned64VT(pStr, format, pStatus);
  if (*pStatus == kSuccess) return static_cast<double>(whole);
  *pStatus = kSuccess;
  return ASCIIToDouble(pStr);
}

uint16_t ASCIIToBoolnV(const char* pStr, uint32_t* pStatus) {
  *pStatus = kSuccess;
  if (pStr != nullptr && strcasecmp(pStr, "true") == 0) return 1;
  if (pStr != nullptr && strcasecmp(pStr, "false") == 0) return 0;
  *pStatus = kInvalid;
  return 0;
}

}  // extern "C"
