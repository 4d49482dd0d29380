// format.cpp - the formatting engine: directives, field assembly and the
// bounded copy.
//
// Every byte of output goes through Output, which stores while room is left
// (room = size - 1 as a signed 32-bit count, so a size of 0 or above 2^31
// stores nothing), counts without storing for a null buffer, and raises the
// truncation flag when the room runs out with bytes still to go.  A field is
// assembled from at most a handful of pieces: a piece is either bytes in
// memory or a run of zeros streamed from the 16-zero pad source, so that the
// zeros of the alternate form ("%#.100000e") and long pads cost no memory and
// stop at the room.  Field lengths are 64-bit: a precision near 2^31 plus a
// sign or a prefix must not wrap.
//
// The only heap use is the UTF-8 copy of a %S argument (one at a time).
// Integers are written backwards into a stack buffer; literal runs go out in
// one memcpy bounded by the room.  The shapes most formats are made of ("%d",
// "%s", "%x", "%08X" ...) skip the directive's parsing and field assembly:
// their text is written in place when it fits.
#include <zkvqat/lxconv.h>
#include <zkvqat/zkvsnprf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dtoa.hpp"
#include "internal/decimal.hpp"
#include "engine.hpp"

namespace zkvqat::fmt {
namespace {

constexpr char kBlanks[] = "                ";
constexpr char kZeros[] = "0000000000000000";
constexpr int64_t kPadPiece = 16;
constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kNull[] = "(null)";

// Digits after the decimal point beyond the 1074th are zero for every
// double, so a fixed-style request never needs to ask for more.
constexpr int kMaxFixedDigits = 1100;

class Output {
 public:
  Output(char* buf, uint32_t size, uint32_t* truncated) noexcept
      : buf_(buf), room_(static_cast<int32_t>(size - 1u)), truncated_(truncated) {}

  void Put(const char* p, std::size_t n) noexcept {
    if (room_ > 0 && n <= static_cast<uint32_t>(room_)) {
      if (buf_ != nullptr) std::memcpy(buf_ + pos_, p, n);
      pos_ += n;
      room_ -= static_cast<int32_t>(n);
      return;
    }
    PutTail(p, n);
  }

  // Where to write n bytes (n < 2^31) that are stored whole, or null when
  // they are not (no buffer, or too little room): the caller then hands
  // them to Put.
  char* Reserve(std::size_t n) noexcept {
    if (buf_ == nullptr || static_cast<int32_t>(n) > room_) return nullptr;
    char* const p = buf_ + pos_;
    pos_ += n;
    room_ -= static_cast<int32_t>(n);
    return p;
  }

  // n bytes from a 16-byte pad source, in pieces of at most 16.
  void Pad(const char* source, int64_t n) noexcept {
    if (n <= 0) return;
    if (room_ <= 0) {
      Dropped();
      return;
    }
    const int64_t k = std::min<int64_t>(n, room_);
    if (buf_ != nullptr) {
      for (int64_t done = 0; done < k; done += kPadPiece)
        std::memcpy(buf_ + pos_ + done, source,
                    static_cast<std::size_t>(std::min(kPadPiece, k - done)));
    }
    pos_ += static_cast<std::size_t>(k);
    room_ -= static_cast<int32_t>(k);
    if (k < n) Dropped();
  }

  // Terminates what was stored (only a size of at least 1 has room for the
  // terminator) and returns the bytes stored.
  int32_t Finish(uint32_t size) noexcept {
    if (buf_ != nullptr && size != 0) buf_[pos_] = '\0';
    return static_cast<int32_t>(pos_);
  }

 private:
  void PutTail(const char* p, std::size_t n) noexcept {
    if (n == 0) return;
    if (room_ <= 0) {
      Dropped();
      return;
    }
    const auto k = static_cast<std::size_t>(room_);
    if (buf_ != nullptr) std::memcpy(buf_ + pos_, p, k);
    pos_ += k;
    room_ = 0;
    Dropped();
  }

  // Only a room that ran out exactly drops output; a negative room (size 0
  // or above 2^31) never had any.
  void Dropped() noexcept {
    if (room_ == 0 && truncated_ != nullptr) *truncated_ = 1;
  }

  char* const buf_;
  std::size_t pos_ = 0;
  int32_t room_;
  uint32_t* const truncated_;
};

struct Directive {
  bool alt = false;
  bool left = false;
  bool zero = false;
  bool shortArg = false;
  bool longArg = false;
  char sign = 0;    // 0, '-', '+' or ' '
  char prefix = 0;  // 'x' or 'X' when "0x" or "0X" goes before the digits
  int64_t width = 0;
  int64_t precision = -1;
};

// Bytes in memory, or (p null) n zeros.
struct Piece {
  const char* p;
  int64_t n;
};

// The UTF-8 copy of a %S argument, released once its field is written (or
// the formatting stops), so there is never more than one.
struct WideCopy {
  char* p = nullptr;
  WideCopy() = default;
  WideCopy(const WideCopy&) = delete;
  WideCopy& operator=(const WideCopy&) = delete;
  ~WideCopy() { std::free(p); }
};

// The next '%' or the terminator.  Most literal runs are a few bytes: a
// plain loop finds their end sooner than the vector search, which takes over
// for long runs.
inline const char* FindDirective(const char* f) noexcept {
  for (int i = 0; i < 16; ++i, ++f)
    if (*f == '%' || *f == '\0') return f;
  return strchrnul(f, '%');
}

// Reads the rest of a run of decimal digits after first; saturates instead
// of wrapping.
int64_t ReadNumber(int64_t first, const char*& f) noexcept {
  int64_t v = first;
  while (*f >= '0' && *f <= '9') {
    v = std::min<int64_t>(v * 10 + (*f - '0'), INT32_MAX);
    ++f;
  }
  return v;
}

// Sign or prefix, pads, precision zeros, body, trailing blanks.  intPrecision
// is the precision of an integer conversion (it counts the sign or prefix),
// below 0 for every other body.
void EmitField(Output& out, const Directive& d, int64_t intPrecision, const Piece* pieces,
               int count, uint32_t& would) noexcept {
  // The common plain field: one piece, nothing around it.
  if (count == 1 && d.width == 0 && d.sign == 0 && d.prefix == 0 && pieces[0].p != nullptr &&
      intPrecision <= pieces[0].n) {
    out.Put(pieces[0].p, static_cast<std::size_t>(pieces[0].n));
    would += static_cast<uint32_t>(pieces[0].n);
    return;
  }
  int64_t size = 0;
  for (int i = 0; i < count; ++i) size += pieces[i].n;
  const int64_t field = size + (d.sign != 0 ? 1 : (d.prefix != 0 ? 2 : 0));
  const int64_t real = std::max(field, intPrecision);
  if (!d.left && !d.zero) out.Pad(kBlanks, d.width - real);
  if (d.sign != 0) {
    out.Put(&d.sign, 1);
  } else if (d.prefix != 0) {
    const char prefix[2] = {'0', d.prefix};
    out.Put(prefix, 2);
  }
  if (d.zero && !d.left) out.Pad(kZeros, d.width - real);
  out.Pad(kZeros, intPrecision - field);
  for (int i = 0; i < count; ++i) {
    if (pieces[i].p != nullptr) {
      out.Put(pieces[i].p, static_cast<std::size_t>(pieces[i].n));
    } else {
      out.Pad(kZeros, pieces[i].n);
    }
  }
  if (d.left) out.Pad(kBlanks, d.width - real);
  would += static_cast<uint32_t>(std::max(d.width, real));
}

// Digits of v in base 8, 10 or 16, written backwards ending at end.
template <typename U>
__attribute__((always_inline)) inline char* ToDigits(U v, unsigned base, const char* table,
                                                     char* end) noexcept {
  char* p = end;
  if (base == 10) {
    while (v >= 100) {
      const auto pair = static_cast<unsigned>(v % 100) * 2;
      v /= 100;
      *--p = zkvqat::kDecimalPairs[pair + 1];
      *--p = zkvqat::kDecimalPairs[pair];
    }
    if (v >= 10) {
      const auto pair = static_cast<unsigned>(v) * 2;
      *--p = zkvqat::kDecimalPairs[pair + 1];
      *--p = zkvqat::kDecimalPairs[pair];
    } else {
      *--p = static_cast<char>('0' + v);
    }
  } else {
    const unsigned shift = base == 16 ? 4 : 3;
    do {
      *--p = table[v & (base - 1)];
      v >>= shift;
    } while (v != 0);
  }
  return p;
}

// The number of digits of v in base 8, 10 or 16.
unsigned DigitCount(uint32_t v, unsigned base) noexcept {
  static constexpr uint32_t kPowersOf10[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  // 0 has one digit, as 1 has; or-ing in the 1 changes no other count.
  const auto bits = static_cast<unsigned>(32 - __builtin_clz(v | 1));
  if (base == 16) return (bits + 3) / 4;
  if (base == 8) return (bits + 2) / 3;
  // bits * log10(2), less than one below the count.
  const unsigned t = bits * 1233 >> 12;
  return t + ((v | 1) >= kPowersOf10[t] ? 1 : 0);
}

// An integer directive without flags, width or precision, or with only a
// zero flag and a one-digit width ("%08X"): the sign, the zeros and the
// digits, as EmitInteger lays them out, written in place when they fit.
__attribute__((always_inline)) inline void EmitPlainInteger(Output& out, uint32_t v, unsigned base,
                                                            const char* table, bool negative,
                                                            unsigned width,
                                                            uint32_t& would) noexcept {
  const unsigned digits = DigitCount(v, base);
  const unsigned body = digits + (negative ? 1 : 0);
  const unsigned total = width > body ? width : body;
  char local[12];  // 10 digits and a sign, or a width below 10
  char* const in = out.Reserve(total);
  char* const start = in != nullptr ? in : local;
  char* const end = start + total;
  // The sign goes first; without one the digits or zeros cover it.
  *start = '-';
  ToDigits(v, base, table, end);
  for (char* p = start + (negative ? 1 : 0); p < end - digits; ++p) *p = '0';
  if (in == nullptr) out.Put(local, total);
  would += total;
}

template <typename U>
void EmitInteger(Output& out, Directive& d, U v, unsigned base, const char* table,
                 uint32_t& would) noexcept {
  char buf[3 * sizeof(U) + 2];
  char* const end = buf + sizeof buf;
  // A given precision cancels zero padding; 0 with precision 0 has no digits.
  if (d.precision >= 0) d.zero = false;
  char* p = (v == 0 && d.precision == 0) ? end : ToDigits(v, base, table, end);
  if (base == 8 && d.alt && (p == end || *p != '0')) *--p = '0';
  const Piece body{p, end - p};
  EmitField(out, d, d.precision, &body, 1, would);
}

// Digits [from, to) of the digit string extended by zeros, as pieces.
int AddDigits(Piece* pieces, int n, const char* digits, int64_t length, int64_t from,
              int64_t to) noexcept {
  if (from >= to) return n;
  if (from < length) pieces[n++] = {digits + from, std::min(to, length) - from};
  const int64_t zerosFrom = std::max(from, length);
  if (to > zerosFrom) pieces[n++] = {nullptr, to - zerosFrom};
  return n;
}

__attribute__((noinline)) void EmitFloat(Output& out, Directive& d, char conversion, double v,
                                         uint32_t& would) noexcept {
  if (__builtin_isnan(v) || __builtin_isinf(v)) {
    if (v < 0) d.sign = '-';
    const Piece body{__builtin_isnan(v) ? "NaN" : "Inf", 3};
    EmitField(out, d, -1, &body, 1, would);
    return;
  }

  int64_t precision = d.precision;
  dtoa::Mode mode = dtoa::Mode::kSignificant;
  int64_t requested;  // digits the alternate form extends to (for f, after the point)
  if (conversion == 'e' || conversion == 'E') {
    requested = precision < 0 ? 7 : precision + 1;
  } else if (conversion == 'f') {
    if (precision != 0) d.alt = true;
    if (precision < 0) precision = 6;
    requested = precision;
    mode = dtoa::Mode::kFixed;
  } else {
    if (precision < 0) precision = 6;
    requested = precision;
  }

  if (v < 0) d.sign = '-';
  const bool isZero = v == 0;
  const double magnitude = isZero ? 0.0 : __builtin_fabs(v);
  const int64_t cap = mode == dtoa::Mode::kFixed ? kMaxFixedDigits : dtoa::kMaxDigits;
  char digits[dtoa::kMaxDigits];
  const dtoa::Result r = dtoa::Convert(magnitude, mode, static_cast<int>(std::min(requested, cap)),
                                       std::span<char, dtoa::kMaxDigits>(digits));
  const auto length = static_cast<int64_t>(r.length);
  const int64_t point = r.decpt;
  if (mode == dtoa::Mode::kFixed) requested += point;
  // N: the digits laid out, the alternate form's zeros included.
  const int64_t n = d.alt ? std::max(length, requested) : length;

  Piece pieces[8];
  int count = 0;
  char exponent[8];
  const bool fixed = conversion == 'f' || ((conversion == 'g' || conversion == 'G') &&
                                           point >= -3 && point <= precision);
  if (!fixed) {
    count = AddDigits(pieces, count, digits, length, 0, 1);
    if (n > 1 || d.alt) {
      pieces[count++] = {".", 1};
      count = AddDigits(pieces, count, digits, length, 1, n);
    }
    int e = static_cast<int>(point) - 1;
    char* p = exponent + sizeof exponent;
    const char sign = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    p = ToDigits(static_cast<unsigned>(e), 10, kLowerDigits, p);
    if (e < 10) *--p = '0';
    *--p = sign;
    *--p = (conversion == 'E' || conversion == 'G') ? 'E' : 'e';
    pieces[count++] = {p, exponent + sizeof exponent - p};
  } else if (isZero) {
    if (precision != 0 && d.alt) {
      pieces[count++] = {"0.", 2};
      if (n > 1) pieces[count++] = {nullptr, n - 1};
    } else {
      pieces[count++] = {"0", 1};
    }
  } else if (point <= 0) {
    pieces[count++] = {"0", 1};
    if (n != 0 || point < 0 || d.alt) {
      pieces[count++] = {".", 1};
      if (point < 0) pieces[count++] = {nullptr, -point};
      count = AddDigits(pieces, count, digits, length, 0, n);
    }
  } else if (point >= n) {
    count = AddDigits(pieces, count, digits, length, 0, n);
    if (point > n) pieces[count++] = {nullptr, point - n};
    if (d.alt) pieces[count++] = {".", 1};
  } else {
    count = AddDigits(pieces, count, digits, length, 0, point);
    pieces[count++] = {".", 1};
    count = AddDigits(pieces, count, digits, length, point, n);
  }
  EmitField(out, d, -1, pieces, count, would);
}

}  // namespace

int32_t Format(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
               va_list args) noexcept {
  if (pTruncated != nullptr) *pTruncated = 0;
  Output out(pBuf, size, pTruncated);
  // The arguments are read straight from the caller's list (a copy would
  // cost a store-forwarding stall on every call); the caller may not use the
  // list afterwards, as with any function taking a va_list.
  // The would-be length for %n, kept modulo 2^32: %n stores its low bits.
  uint32_t would = 0;

  const char* f = pFormat;
  for (;;) {
    const char* const percent = FindDirective(f);
    if (percent != f) {
      out.Put(f, static_cast<std::size_t>(percent - f));
      would += static_cast<uint32_t>(percent - f);
    }
    if (*percent == '\0') break;
    f = percent + 1;

    // The common shapes: a conversion right after the "%", or a zero flag
    // and one digit of width before an integer conversion.
    {
      const bool zeroWidth = f[0] == '0' && f[1] >= '1' && f[1] <= '9';
      const char* const conversion = zeroWidth ? f + 2 : f;
      const unsigned width = zeroWidth ? static_cast<unsigned>(f[1] - '0') : 0;
      switch (*conversion) {
        case 'd':
        case 'i': {
          const int v = va_arg(args, int);
          const uint32_t magnitude =
              v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
          EmitPlainInteger(out, magnitude, 10, kLowerDigits, v < 0, width, would);
          f = conversion + 1;
          continue;
        }
        case 'u':
          EmitPlainInteger(out, va_arg(args, unsigned), 10, kLowerDigits, false, width, would);
          f = conversion + 1;
          continue;
        case 'x':
          EmitPlainInteger(out, va_arg(args, unsigned), 16, kLowerDigits, false, width, would);
          f = conversion + 1;
          continue;
        case 'X':
          EmitPlainInteger(out, va_arg(args, unsigned), 16, kUpperDigits, false, width, would);
          f = conversion + 1;
          continue;
        case 'o':
          EmitPlainInteger(out, va_arg(args, unsigned), 8, kLowerDigits, false, width, would);
          f = conversion + 1;
          continue;
        case 's':
          if (zeroWidth) break;
          {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) text = kNull;
            const std::size_t length = std::strlen(text);
            out.Put(text, length);
            would += static_cast<uint32_t>(length);
          }
          f = conversion + 1;
          continue;
        default:
          break;
      }
    }

    Directive d;
    char c;
    for (;;) {
      c = *f++;
      switch (c) {
        case ' ':
          if (d.sign == 0) d.sign = ' ';
          continue;
        case '+':
          d.sign = '+';
          continue;
        case '-':
          d.left = true;
          continue;
        case '#':
          d.alt = true;
          continue;
        case '0':
          d.zero = true;
          continue;
        case '*': {
          const int w = va_arg(args, int);
          if (w < 0) d.left = true;
          // The magnitude of INT32_MIN saturates like a digit run.
          d.width = w < 0 ? std::min<int64_t>(-static_cast<int64_t>(w), INT32_MAX) : w;
          continue;
        }
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
          d.width = ReadNumber(c - '0', f);
          continue;
        case '.':
          if (*f == '*') {
            ++f;
            const int p = va_arg(args, int);
            d.precision = p < -1 ? -1 : p;
          } else {
            d.precision = ReadNumber(0, f);
          }
          continue;
        case 'h':
          d.shortArg = true;
          continue;
        case 'l':
          d.longArg = true;
          continue;
        case 'L':
          continue;
        default:
          break;
      }
      break;
    }

    switch (c) {
      case '\0':
        goto done;
      case 'd':
      case 'i':
      case 'D': {
        int v = va_arg(args, int);
        if (d.shortArg) v = static_cast<int16_t>(v);
        if (v < 0) d.sign = '-';
        const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        EmitInteger(out, d, magnitude, 10, kLowerDigits, would);
        break;
      }
      case 'u':
      case 'U':
      case 'o':
      case 'O':
      case 'x':
      case 'X': {
        unsigned v = va_arg(args, unsigned);
        if (d.shortArg) v = static_cast<uint16_t>(v);
        d.sign = 0;
        unsigned base = 10;
        const char* table = kLowerDigits;
        if (c == 'o' || c == 'O') {
          base = 8;
        } else if (c == 'x' || c == 'X') {
          base = 16;
          if (c == 'X') table = kUpperDigits;
          if (d.alt && v != 0) d.prefix = c;
        }
        EmitInteger(out, d, static_cast<uint32_t>(v), base, table, would);
        break;
      }
      case 'p': {
        const auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        d.sign = 0;
        d.prefix = 'x';
        EmitInteger(out, d, v, 16, kLowerDigits, would);
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        d.sign = 0;
        const Piece body{&ch, 1};
        EmitField(out, d, -1, &body, 1, would);
        break;
      }
      case 's':
      case 'S': {
        const char* text = kNull;
        WideCopy wide;
        if (c == 's') {
          const char* s = va_arg(args, const char*);
          if (s != nullptr) text = s;
        } else if (const auto* units = va_arg(args, const uint16_t*); units != nullptr) {
          // Size query, allocation, conversion: any failure ends the output
          // here as if the format ended.  Output lost for want of memory is
          // output dropped, and the truncation flag says so.
          uint32_t bytes = 0;
          if (UCS2StrToUTF8Str(nullptr, &bytes, units) != SM_STATUS_SUCCESS) goto done;
          wide.p = static_cast<char*>(std::malloc(bytes));
          if (wide.p == nullptr) {
            if (pTruncated != nullptr) *pTruncated = 1;
            goto done;
          }
          if (UCS2StrToUTF8Str(wide.p, &bytes, units) != SM_STATUS_SUCCESS) goto done;
          text = wide.p;
        }
        d.sign = 0;
        const std::size_t length = d.precision >= 0
                                       ? strnlen(text, static_cast<std::size_t>(d.precision))
                                       : std::strlen(text);
        const Piece body{text, static_cast<int64_t>(length)};
        EmitField(out, d, -1, &body, 1, would);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        EmitFloat(out, d, c, va_arg(args, double), would);
        break;
      case 'n': {
        void* target = va_arg(args, void*);
        if (d.shortArg && !d.longArg) {
          *static_cast<int16_t*>(target) = static_cast<int16_t>(would);
        } else {
          *static_cast<int32_t*>(target) = static_cast<int32_t>(would);
        }
        break;
      }
      default: {
        // Unrecognised: the character itself, with the width and flags.
        d.sign = 0;
        const Piece body{&c, 1};
        EmitField(out, d, -1, &body, 1, would);
        break;
      }
    }
  }
done:
  return out.Finish(size);
}

}  // namespace zkvqat::fmt

extern "C" int32_t __vsnprintf(char* pBuf, uint32_t size, uint32_t* pTruncated, const char* pFormat,
                               va_list args) {
  return zkvqat::fmt::Format(pBuf, size, pTruncated, pFormat, args);
}
