// fmt_fuzz.cpp - random format strings through the formatter.
//
// The first byte is the buffer size (0 to 255), the rest the format.  The
// buffer is a heap block of exactly that size, so AddressSanitizer catches a
// write past it.  Checks: the result fits the room and the output is
// terminated; a null buffer of the same size counts the same and flags the
// same; the output is the prefix of the output into a roomy buffer, and the
// truncation flag says exactly whether bytes were dropped.
//
// Arguments: every argument slot holds the same pointer to a small zeroed
// block, which is a valid byte string, UCS-2 string, %n target and %p value
// at once; integers read its low bits.  Eight doubles ride in the floating
// registers.  The format is cut before the directive whose arguments would
// pass the slots given.
#include <zkvqat/zkvsnprf.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

alignas(8) unsigned char gPool[16];

// Slots of pointer size the calls pass; a double takes two on 32-bit x86.
constexpr int kSlots = 64;
constexpr int kBudget = kSlots - 4;

// Cuts the format before the directive that would read past the budget.
// Mirrors the formatter's grammar: flags, '*', digits, '.', h l L, then one
// conversion character.
void Bound(std::string& format) {
  int used = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    const size_t start = i++;
    int need = 0;
    for (;;) {
      // A directive cut by the end still reads its '*' arguments.
      if (i >= format.size()) break;
      const char c = format[i++];
      if (std::strchr(" +-#0hlL123456789", c) != nullptr) continue;
      if (c == '*') {
        ++need;
        continue;
      }
      if (c == '.') {
        if (i < format.size() && format[i] == '*') {
          ++i;
          ++need;
        }
        continue;
      }
      if (std::strchr("diDuUoOxXcpsSn", c) != nullptr) need += 1;
      if (std::strchr("eEfgG", c) != nullptr) need += 2;
      break;
    }
    if (used + need > kBudget) {
      format.resize(start);
      return;
    }
    used += need;
  }
}

#define ZK_P4 p, p, p, p
#define ZK_P16 ZK_P4, ZK_P4, ZK_P4, ZK_P4
#define ZK_P64 ZK_P16, ZK_P16, ZK_P16, ZK_P16
#define ZK_D8 1.5, -2.25e-300, 0.0, 1e300, 123.456, -7.0, 5e-324, 0.1

int32_t UnlockedCall(char* buf, uint32_t size, uint32_t* truncated, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int32_t n = __vsnprintf(buf, size, truncated, format, ap);
  va_end(ap);
  return n;
}

int32_t Run(bool locked, char* buf, uint32_t size, uint32_t* truncated, const char* format) {
  std::memset(gPool, 0, sizeof gPool);
  gPool[0] = 'a';
  gPool[1] = 'b';
  void* p = gPool;
  if (locked) {
    *truncated = 0;  // OSsnprintf has no flag
    return OSsnprintf(buf, size, format, ZK_P64, ZK_D8);
  }
  return UnlockedCall(buf, size, truncated, format, ZK_P64, ZK_D8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t bufSize = data[0];
  std::string format(reinterpret_cast<const char*>(data + 1), size - 1);
  format.resize(std::strlen(format.c_str()));
  Bound(format);

  static char roomy[1 << 16];
  uint32_t roomyTruncated = 7;
  const int32_t full = Run(false, roomy, sizeof roomy, &roomyTruncated, format.c_str());
  check(full >= 0 && static_cast<size_t>(full) < sizeof roomy && roomy[full] == '\0');

  char* buf = static_cast<char*>(std::malloc(bufSize));
  uint32_t truncated = 7;
  const int32_t n = Run(false, buf, bufSize, &truncated, format.c_str());
  if (bufSize == 0) {
    check(n == 0 && truncated == 0);
  } else {
    const int32_t room = static_cast<int32_t>(bufSize - 1);
    check(n == (full <= room && roomyTruncated == 0 ? full : room));
    check(buf[n] == '\0');
    check(std::memcmp(buf, roomy, static_cast<size_t>(n)) == 0);
    check(truncated == (roomyTruncated != 0 || full > room ? 1u : 0u));
  }

  uint32_t counted = 7;
  check(Run(false, nullptr, bufSize, &counted, format.c_str()) == n);
  check(counted == truncated);

  // The locked entry gives the same bytes.
  char* again = static_cast<char*>(std::malloc(bufSize));
  uint32_t unused = 0;
  check(Run(true, again, bufSize, &unused, format.c_str()) == n);
  check(bufSize == 0 || std::memcmp(again, buf, static_cast<size_t>(n) + 1) == 0);
  std::free(again);
  std::free(buf);
  return 0;
}
