// byteconv.cpp - byte-string routines the platform lacks: ltoa, dec2bin,
// strrev, strupr, strlwr.
//
// ltoa knows three radixes besides binary and falls back to decimal for any
// other one; octal and hexadecimal print the value's 32 bits unsigned, so a
// negative value shows its two's complement, as binary does.  The longest
// texts are 32 binary digits and 11 characters otherwise ("-2147483648",
// "37777777777"), which with the terminator are exactly the 33 and 12 bytes
// callers provide; nothing is written beyond them.
#include <zkvqat/lxconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The room callers provide for ltoa's texts other than binary.
constexpr size_t kLtoaRoom = 12;

int32_t formatInto(char* buf, const char* format, auto value) {
  return static_cast<int32_t>(std::snprintf(buf, kLtoaRoom, format, value));
}

}  // namespace

extern "C" {

int32_t dec2bin(char* buf, uint32_t value) {
  int32_t n = 0;
  do {
    buf[n++] = static_cast<char>('0' + (value & 1u));
    value >>= 1;
  } while (value != 0);
  buf[n] = '\0';
  std::reverse(buf, buf + n);
  return n;
}

int32_t ltoa(int32_t value, char* buf, int32_t radix) {
  const auto bits = static_cast<uint32_t>(value);
  switch (radix) {
    case 2:
      return dec2bin(buf, bits);
    case 8:
      return formatInto(buf, "%o", static_cast<unsigned>(bits));
    case 16:
      return formatInto(buf, "%x", static_cast<unsigned>(bits));
    default:
      return formatInto(buf, "%d", static_cast<int>(value));
  }
}

char* strrev(char* s) {
  std::reverse(s, s + std::strlen(s));
  return s;
}

char* strupr(char* s) {
  for (char* p = s; *p != '\0'; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return s;
}

char* strlwr(char* s) {
  for (char* p = s; *p != '\0'; ++p)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s;
}

}  // extern "C"
