// xlt_fuzz.cpp - random text and values through the typed value translation
// and the VT readers.
//
// Input (the provider takes integers from the end): the last byte picks the
// type (17 to 19 are unsupported; bit 7 sets bits above the format), the one
// before it the format (the five listed ones, or an unlisted one), the two
// before those the capacities of the value (reading) and of the text
// (writing), 0 to 63; bit 6 of each asks for a null buffer, bit 7 of the
// writing one feeds the leading bytes to the writer as the value itself.
// Otherwise the leading bytes, up to their first zero, are the text: a heap
// copy of exactly its length plus the terminator.
//
// Every output buffer is its capacity plus guard bytes, all filled with a
// sentinel.  Checks: nothing lands past the size a call reports, a failure
// stores nothing (the UCS-2 and UTF-8 conversions may leave a partial
// result within the capacity), a short capacity reports a demand that then
// satisfies the call, the size query agrees with the real call, the readers
// agree with a reference of their own built on strtoull, and whatever is
// read and written back reads as the same value bytes.
#include <fuzzer/FuzzedDataProvider.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint32_t kOk = SM_STATUS_SUCCESS;
constexpr uint32_t kBadArg = SM_STATUS_BAD_ARGUMENT;
constexpr uint32_t kTooSmall = SM_STATUS_BUFFER_TOO_SMALL;
constexpr uint32_t kInvalid = SM_STATUS_INVALID_PARAMETER;
constexpr uint32_t kTooLarge = SM_STATUS_VALUE_TOO_LARGE;
constexpr uint32_t kTooLow = SM_STATUS_VALUE_TOO_SMALL;
constexpr uint32_t kUnsuccessful = static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL);
constexpr size_t kGuard = 16;
constexpr uint8_t kValueFill = 0xA5;
constexpr char kTextFill = 0x5A;

// A buffer of a capacity with guard bytes behind it, or a null one.
struct Out {
  std::vector<uint8_t> bytes;
  bool null = false;
  uint32_t cap = 0;
  uint8_t fill;

  Out(uint32_t capacity, bool isNull, uint8_t f)
      : bytes(capacity + kGuard, f), null(isNull), cap(capacity), fill(f) {}
  void* ptr() { return null ? nullptr : bytes.data(); }
  char* text() { return static_cast<char*>(ptr()); }
  // Nothing changed from byte `from` on.
  bool untouchedFrom(size_t from) const {
    for (size_t i = from; i < bytes.size(); ++i)
      if (bytes[i] != fill) return false;
    return true;
  }
};

char* terminatedCopy(const std::vector<char>& v) {
  char* p = static_cast<char*>(std::malloc(v.size() + 1));
  if (!v.empty()) std::memcpy(p, v.data(), v.size());
  p[v.size()] = '\0';
  return p;
}

uint32_t typeOf(uint32_t code) {
  return code & XLT_TYPE_MASK;
}
uint32_t formatOf(uint32_t code) {
  return code & XLT_FORMAT_MASK;
}

uint32_t widthOf(uint32_t type) {
  switch (type) {
    case XLT_TYPE_S8:
    case XLT_TYPE_U8:
      return 1;
    case XLT_TYPE_BOOLN:
    case XLT_TYPE_S16:
    case XLT_TYPE_U16:
      return 2;
    case XLT_TYPE_S32:
    case XLT_TYPE_U32:
    case XLT_TYPE_LANGID:
    case XLT_TYPE_IPADDR:
      return 4;
    case XLT_TYPE_S64:
    case XLT_TYPE_U64:
    case XLT_TYPE_D64:
      return 8;
    default:
      return 0;
  }
}

bool isNarrowInt(uint32_t type) {
  return (type >= XLT_TYPE_S8 && type <= XLT_TYPE_S32) ||
         (type >= XLT_TYPE_U8 && type <= XLT_TYPE_U32);
}

bool isIn(uint32_t st, std::initializer_list<uint32_t> set) {
  for (uint32_t s : set)
    if (s == st) return true;
  return false;
}

// ---- Reference readers ----------------------------------------------------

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

bool allOf(const char* p, const char* set) {
  for (; *p != '\0'; ++p)
    if (std::strchr(set, *p) == nullptr) return false;
  return true;
}

// The digits after the sign or prefix the radix check allows, or nothing
// when the text fails the check.
std::optional<const char*> passingDigits(const char* t, Radix radix, bool* negative) {
  *negative = false;
  if (*t == '\0') return std::nullopt;
  switch (radix) {
    case Radix::kDecimal:
      if (*t == '-' || *t == '+') *negative = *t++ == '-';
      if (!allOf(t, "0123456789")) return std::nullopt;
      return t;
    case Radix::kOctal:
      if (!allOf(t, "01234567")) return std::nullopt;
      return t;
    case Radix::kHex:
      if (t[0] == '0' && t[1] == 'x') t += 2;
      if (!allOf(t, "0123456789abcdef") && !allOf(t, "0123456789ABCDEF")) return std::nullopt;
      return t;
    case Radix::kRefused:
      break;
  }
  return std::nullopt;
}

unsigned baseOf(Radix r) {
  return r == Radix::kOctal ? 8 : r == Radix::kHex ? 16 : 10;
}

// The magnitude of the digits, saturated at 2^32 as a 32-bit strtoul sees it.
uint64_t magnitude32(const char* digits, unsigned base) {
  if (*digits == '\0') return 0;
  errno = 0;
  const unsigned long long m = std::strtoull(digits, nullptr, static_cast<int>(base));
  if (errno == ERANGE || m > UINT32_MAX) return uint64_t{UINT32_MAX} + 1;
  return m;
}

// The same digits modulo 2^64.
uint64_t wrapped64(const char* digits, unsigned base) {
  uint64_t v = 0;
  for (; *digits != '\0'; ++digits) {
    const char c = *digits;
    const unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v * base + d;
  }
  return v;
}

struct RefResult {
  uint32_t status;
  int64_t s = 0;   // signed reading
  uint64_t u = 0;  // unsigned reading
};

RefResult ref32(const char* text, uint32_t format) {
  const Radix radix = radixOf(format);
  bool neg = false;
  const auto digits = passingDigits(text, radix, &neg);
  if (!digits) return {SM_STATUS_INVALID_PARAMETER};
  const uint64_t m = magnitude32(*digits, baseOf(radix));
  RefResult r{SM_STATUS_SUCCESS};
  const uint32_t low = static_cast<uint32_t>(m);
  r.u = m > UINT32_MAX ? UINT32_MAX : neg ? 0u - low : low;
  if (radix == Radix::kDecimal) {
    if (neg)
      r.s = m >= (uint64_t{1} << 31) ? INT32_MIN : -static_cast<int64_t>(m);
    else
      r.s = m > INT32_MAX ? INT32_MAX : static_cast<int64_t>(m);
  } else {
    r.s = static_cast<int32_t>(static_cast<uint32_t>(r.u));
  }
  return r;
}

RefResult ref64(const char* text, uint32_t format) {
  const Radix radix = radixOf(format);
  bool neg = false;
  const auto digits = passingDigits(text, radix, &neg);
  if (!digits) return {SM_STATUS_INVALID_PARAMETER};
  const uint64_t m = wrapped64(*digits, baseOf(radix));
  RefResult r{SM_STATUS_SUCCESS};
  r.s = static_cast<int64_t>(neg ? 0 - m : m);
  r.u = neg ? 0 : m;
  return r;
}

double refDouble(const char* text, uint32_t format) {
  const RefResult r = ref64(text, format);
  if (r.status == SM_STATUS_SUCCESS) return static_cast<double>(r.s);
  double d = 0.0;
  if (std::sscanf(text, "%lf", &d) != 1) d = 0.0;
  return d;
}

bool sameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

// The VT readers against the reference, on their own.
void fuzzVTReaders(const char* text, uint32_t format) {
  const RefResult r32 = ref32(text, format);
  uint32_t st = 12345;
  const int32_t s32 = ASCIIToSigned32VT(text, format, &st);
  check(st == r32.status && s32 == (st == kOk ? r32.s : 0));
  st = 12345;
  const uint32_t u32 = ASCIIToUnSigned32VT(text, format, &st);
  check(st == r32.status && u32 == (st == kOk ? r32.u : 0));

  const RefResult r64 = ref64(text, format);
  st = 12345;
  const int64_t s64 = ASCIIToSigned64VT(text, format, &st);
  check(st == r64.status && s64 == (st == kOk ? r64.s : 0));
  st = 12345;
  const uint64_t u64 = ASCIIToUnSigned64VT(text, format, &st);
  check(st == r64.status && u64 == (st == kOk ? r64.u : 0));

  st = 12345;
  const double d = ASCIIToDoubleVT(text, format, &st);
  check(st == SM_STATUS_SUCCESS && sameDouble(d, refDouble(text, format)));

  st = 12345;
  const uint16_t b = ASCIIToBoolnV(text, &st);
  const bool isTrue = strcasecmp(text, "true") == 0;
  const bool isFalse = strcasecmp(text, "false") == 0;
  check(st == (isTrue || isFalse ? SM_STATUS_SUCCESS : SM_STATUS_INVALID_PARAMETER));
  check(b == (isTrue ? 1 : 0));
}

// The value bytes a successful typed read must have stored, where the
// reference knows them; nullopt for the types it does not model.
std::optional<std::vector<uint8_t>> expectedFixed(const char* text, uint32_t code,
                                                  uint32_t* status) {
  const uint32_t type = typeOf(code);
  const uint32_t format = formatOf(code);
  auto bytesOf = [](const auto& v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  struct Range {
    int64_t lo, hi;
  };
  Range range{0, 0};
  bool isSigned = true;
  switch (type) {
    case XLT_TYPE_BOOLN: {
      uint16_t v = strcasecmp(text, "true") == 0 ? 1 : 0;
      *status = v == 1 || strcasecmp(text, "false") == 0 ? SM_STATUS_SUCCESS
                                                         : SM_STATUS_INVALID_PARAMETER;
      return bytesOf(v);
    }
    case XLT_TYPE_S8:
      range = {INT8_MIN, INT8_MAX};
      break;
    case XLT_TYPE_S16:
      range = {INT16_MIN, INT16_MAX};
      break;
    case XLT_TYPE_S32:
      range = {INT32_MIN, INT32_MAX};
      break;
    case XLT_TYPE_U8:
      range = {0, UINT8_MAX}, isSigned = false;
      break;
    case XLT_TYPE_U16:
      range = {0, UINT16_MAX}, isSigned = false;
      break;
    case XLT_TYPE_U32:
      range = {0, UINT32_MAX}, isSigned = false;
      break;
    case XLT_TYPE_S64:
    case XLT_TYPE_U64: {
      const RefResult r = ref64(text, format);
      *status = r.status;
      return type == XLT_TYPE_S64 ? bytesOf(r.s) : bytesOf(r.u);
    }
    case XLT_TYPE_D64:
      *status = SM_STATUS_SUCCESS;
      return bytesOf(refDouble(text, format));
    case XLT_TYPE_LANGID: {
      static const struct {
        const char* name;
        uint32_t id;
      } kNames[] = {{"es", 0x040A}, {"de", 0x0407},   {"en_US", 0x0409}, {"en_GB", 0x0809},
                    {"fr", 0x040C}, {"ja", 0x0411},   {"ko", 0x0812},    {"pt_BR", 0x0416},
                    {"zh", 0x0804}, {"zh_TW", 0x0404}};
      *status = kUnsuccessful;
      for (const auto& n : kNames)
        if (std::strcmp(text, n.name) == 0) {
          *status = SM_STATUS_SUCCESS;
          return bytesOf(n.id);
        }
      return std::vector<uint8_t>{};
    }
    default:
      return std::nullopt;
  }
  const RefResult r = ref32(text, format);
  *status = r.status;
  if (r.status != SM_STATUS_SUCCESS) return std::vector<uint8_t>{};
  const int64_t v = isSigned ? r.s : static_cast<int64_t>(r.u);
  if (v > range.hi) {
    *status = SM_STATUS_VALUE_TOO_LARGE;
    return std::vector<uint8_t>{};
  }
  if (v < range.lo) {
    *status = SM_STATUS_VALUE_TOO_SMALL;
    return std::vector<uint8_t>{};
  }
  std::vector<uint8_t> b(widthOf(type));
  const uint64_t bits = static_cast<uint64_t>(v);
  std::memcpy(b.data(), &bits, b.size());  // little-endian x86: the low bytes
  return b;
}

// ---- Reading ----------------------------------------------------------------

struct ReadResult {
  uint32_t status;
  uint32_t size;
  std::vector<uint8_t> value;  // the bytes stored, on success
};

// The status codes a reader may give for a type.
bool readerStatusAllowed(uint32_t type, uint32_t st) {
  switch (type) {
    case XLT_TYPE_BOOLN:
    case XLT_TYPE_S64:
    case XLT_TYPE_U64:
      return isIn(st, {kOk, kTooSmall, kInvalid});
    case XLT_TYPE_D64:
    case XLT_TYPE_ASTRING:
      return isIn(st, {kOk, kTooSmall});
    case XLT_TYPE_LANGID:
    case XLT_TYPE_BYTES6:
      return isIn(st, {kOk, kTooSmall, kUnsuccessful});
    case XLT_TYPE_IPADDR:
      return isIn(st, {kOk, kTooSmall, kUnsuccessful, kBadArg});
    case XLT_TYPE_BINARY:
      return isIn(st, {kOk, kTooSmall, kUnsuccessful, kBadArg});
    case XLT_TYPE_USTRING:
      return isIn(st, {kOk, kTooSmall, SM_STATUS_BAD_OBJECT});
    default:
      if (isNarrowInt(type)) return isIn(st, {kOk, kTooSmall, kInvalid, kTooLarge, kTooLow});
      return st == kBadArg;
  }
}

// One read into a fresh buffer of capacity cap, with every per-call check.
ReadResult readOnce(const char* text, size_t textLen, uint32_t code, uint32_t cap, bool null) {
  const uint32_t type = typeOf(code);
  Out out(cap, null && cap == 0, kValueFill);
  uint32_t size = cap;
  const uint32_t st = XLTUTF8ToTypeValue(text, out.ptr(), &size, code);
  check(readerStatusAllowed(type, st));
  check(text[textLen] == '\0' && std::strlen(text) == textLen);  // the text stays intact
  if (type == XLT_TYPE_TIME || type > XLT_TYPE_BYTES6) check(size == 0);
  if (const uint32_t w = widthOf(type)) check(size == w);
  ReadResult r{st, size, {}};
  if (st == SM_STATUS_SUCCESS) {
    check(size <= cap || (out.null && type == XLT_TYPE_USTRING));
    if (!out.null) {
      check(out.untouchedFrom(size));
      r.value.assign(out.bytes.begin(), out.bytes.begin() + size);
    }
  } else if (type == XLT_TYPE_USTRING) {
    check(out.untouchedFrom(cap));
  } else {
    check(out.untouchedFrom(0));
  }
  if (st == SM_STATUS_BUFFER_TOO_SMALL && type != XLT_TYPE_USTRING) check(size > cap);
  return r;
}

// The UCS-2 reader leaves the size alone on 16: its demand comes from a
// query, which may instead find the text malformed further on.
uint32_t ustringDemand(const char* text, uint32_t* pStatus) {
  uint32_t need = 0;
  *pStatus = XLTUTF8ToTypeValue(text, nullptr, &need, XLT_TYPE_USTRING);
  check(isIn(*pStatus, {SM_STATUS_SUCCESS, SM_STATUS_BAD_OBJECT}));
  return need;
}

// A full read: a query, the call at the fuzzed capacity, and a retry at the
// demand when that was too small.  Returns the successful result, if any.
std::optional<ReadResult> readChecked(const char* text, size_t textLen, uint32_t code, uint32_t cap,
                                      bool null) {
  const uint32_t type = typeOf(code);
  const ReadResult query = readOnce(text, textLen, code, 0, true);
  ReadResult r = readOnce(text, textLen, code, cap, null);
  if (r.status == SM_STATUS_BUFFER_TOO_SMALL) {
    uint32_t queried = SM_STATUS_SUCCESS;
    const uint32_t need = type == XLT_TYPE_USTRING ? ustringDemand(text, &queried) : r.size;
    if (queried != SM_STATUS_SUCCESS) return std::nullopt;
    check(need > cap || null);
    r = readOnce(text, textLen, code, need, false);
    check(r.status != SM_STATUS_BUFFER_TOO_SMALL);
  }
  // The UCS-2 reader answers a null value with the size: read with it.
  if (r.status == SM_STATUS_SUCCESS && null && cap == 0) {
    r = readOnce(text, textLen, code, r.size, false);
    check(r.status == SM_STATUS_SUCCESS);
  }
  if (r.status != SM_STATUS_SUCCESS) return std::nullopt;
  // The query tells the size the value took.
  if (type == XLT_TYPE_USTRING)
    check(query.status == SM_STATUS_SUCCESS && query.size == r.size);
  else
    check(query.status == SM_STATUS_BUFFER_TOO_SMALL && query.size == r.size);

  uint32_t refStatus = 0;
  if (auto want = expectedFixed(text, code, &refStatus)) {
    check(refStatus == SM_STATUS_SUCCESS && r.value == *want);
  } else if (type == XLT_TYPE_ASTRING) {
    check(r.size == textLen + 1 && std::memcmp(r.value.data(), text, textLen + 1) == 0);
  } else if (type == XLT_TYPE_USTRING) {
    check(r.size % 2 == 0 && r.size >= 2 && r.value[r.size - 1] == 0 && r.value[r.size - 2] == 0);
  }
  return r;
}

// The reader's failure statuses for the modelled types must match too.
void checkReaderStatus(const char* text, uint32_t code, uint32_t status) {
  uint32_t refStatus = 0;
  if (expectedFixed(text, code, &refStatus)) check(status == refStatus);
}

// ---- Writing ----------------------------------------------------------------

bool writerStatusAllowed(uint32_t type, uint32_t st) {
  switch (type) {
    case XLT_TYPE_TIME:
      return isIn(st, {kOk, kTooSmall, kUnsuccessful});
    case XLT_TYPE_BINARY:
      return isIn(st, {kOk, kTooSmall, kUnsuccessful, kBadArg});
    case XLT_TYPE_USTRING:
      return isIn(st, {kOk, kTooSmall, SM_STATUS_BAD_OBJECT});
    case XLT_TYPE_IPADDR:
      return isIn(st, {kOk, kTooSmall, kBadArg});
    case XLT_TYPE_BYTES6:
      return isIn(st, {kOk, kTooSmall, SM_STATUS_NO_MEMORY});
    default:
      if (type <= XLT_TYPE_BYTES6) return isIn(st, {kOk, kTooSmall});
      return st == kBadArg;
  }
}

struct WriteResult {
  uint32_t status;
  uint32_t size;
  std::vector<char> text;  // with its terminator, on success
};

WriteResult writeOnce(const void* value, uint32_t valueSize, uint32_t code, uint32_t cap,
                      bool null) {
  const uint32_t type = typeOf(code);
  Out out(cap, null, static_cast<uint8_t>(kTextFill));
  uint32_t size = cap;
  const uint32_t st = XLTTypeValueToUTF8(value, valueSize, out.text(), &size, code);
  check(writerStatusAllowed(type, st));
  WriteResult w{st, size, {}};
  if (st == SM_STATUS_SUCCESS) {
    check(!out.null && size >= 1 && size <= cap);
    check(std::strlen(out.text()) + 1 == size);
    check(out.untouchedFrom(size));
    w.text.assign(out.text(), out.text() + size);
  } else if (type == XLT_TYPE_USTRING) {
    check(out.untouchedFrom(cap));
  } else {
    check(out.untouchedFrom(0));
  }
  if (st == SM_STATUS_BUFFER_TOO_SMALL) {
    // The dotted address writer leaves the size as it was on 16.
    if (type == XLT_TYPE_IPADDR)
      check(size == cap);
    else if (type != XLT_TYPE_USTRING || out.null)
      check(size > cap || out.null);
  }
  return w;
}

// A write at the fuzzed capacity, then at the demands it reports.
std::optional<WriteResult> writeChecked(const void* value, uint32_t valueSize, uint32_t code,
                                        uint32_t cap, bool null) {
  const uint32_t type = typeOf(code);
  WriteResult w = writeOnce(value, valueSize, code, cap, null);
  // Binary digits demand the narrow room first, then their own, and so does
  // a double whose text is longer than its usual room: two retries.
  for (int retry = 0; retry < 2 && w.status == SM_STATUS_BUFFER_TOO_SMALL; ++retry) {
    uint32_t need = w.size;
    if (type == XLT_TYPE_IPADDR) {
      need = 16;
    } else if (type == XLT_TYPE_USTRING && !null) {
      // The query may find an unpaired surrogate the short call never reached.
      const WriteResult q = writeOnce(value, valueSize, code, 0, true);
      if (q.status == SM_STATUS_BAD_OBJECT) return std::nullopt;
      check(q.status == SM_STATUS_BUFFER_TOO_SMALL);
      need = q.size;
    }
    cap = need;
    w = writeOnce(value, valueSize, code, cap, false);
    null = false;
    if (retry == 0 && w.status == SM_STATUS_BUFFER_TOO_SMALL)
      check(((isNarrowInt(type) && formatOf(code) == XLT_FORMAT_BINARY) || type == XLT_TYPE_D64) &&
            w.size > cap);
  }
  check(w.status != SM_STATUS_BUFFER_TOO_SMALL);
  if (w.status != SM_STATUS_SUCCESS) return std::nullopt;
  return w;
}

// ---- Round trips ------------------------------------------------------------

// Whether text written with this type code reads back with the same code.
bool readsBack(uint32_t code) {
  const uint32_t type = typeOf(code);
  const uint32_t format = formatOf(code);
  if (isNarrowInt(type))
    return isIn(format, {XLT_FORMAT_DEFAULT, XLT_FORMAT_OCTAL, XLT_FORMAT_DECIMAL, XLT_FORMAT_HEX});
  switch (type) {
    case XLT_TYPE_S64:
    case XLT_TYPE_U64:
      return isIn(format, {XLT_FORMAT_DEFAULT, XLT_FORMAT_DECIMAL});
    case XLT_TYPE_BINARY:
      return isIn(format, {XLT_FORMAT_DEFAULT, XLT_FORMAT_HEX});
    case XLT_TYPE_BOOLN:
    case XLT_TYPE_LANGID:
    case XLT_TYPE_IPADDR:
    case XLT_TYPE_ASTRING:
    case XLT_TYPE_USTRING:
    case XLT_TYPE_BYTES6:
      return true;
    default:
      return false;
  }
}

// The value bytes a reading must give back: the first six of a BYTES6
// block, the UCS-2 units up to the first zero one.
std::vector<uint8_t> canonical(uint32_t type, std::vector<uint8_t> v) {
  if (type == XLT_TYPE_BYTES6) v.resize(6);
  if (type == XLT_TYPE_USTRING) {
    size_t n = 0;
    while (2 * n + 1 < v.size() && (v[2 * n] | v[2 * n + 1]) != 0) ++n;
    v.resize(2 * n);
  }
  if (type == XLT_TYPE_ASTRING) {
    v.resize(std::find(v.begin(), v.end(), 0) - v.begin());
    v.push_back(0);
  }
  if (type == XLT_TYPE_LANGID) {
    // An identifier outside the table is written as the default's name.
    uint32_t id;
    std::memcpy(&id, v.data(), 4);
    const uint32_t want = GetLangIDFromLocaleName(GetLocaleNameFromLangID(id), nullptr);
    std::memcpy(v.data(), &want, 4);
  }
  if (type == XLT_TYPE_BOOLN) {
    const uint16_t on = (v[0] | v[1] << 8) == 1 ? 1 : 0;
    v = {static_cast<uint8_t>(on), 0};
  }
  return v;
}

// Writes value and reads the text back.
void roundTrip(const std::vector<uint8_t>& value, uint32_t code, uint32_t wcap, bool wnull,
               uint32_t rcap) {
  const uint32_t type = typeOf(code);
  if (type == XLT_TYPE_BYTES6 && value.size() < 6) return;
  // An empty block still has an address: the writer is to refuse its size.
  static const uint8_t kNothing = 0;
  const void* p = value.empty() ? &kNothing : value.data();
  const auto w = writeChecked(p, static_cast<uint32_t>(value.size()), code, wcap, wnull);
  if (!w || !readsBack(code)) return;
  const size_t len = w->text.size() - 1;
  char* text = static_cast<char*>(std::malloc(len + 1));
  std::memcpy(text, w->text.data(), len + 1);
  const auto r = readChecked(text, len, code, rcap, false);
  check(r.has_value());
  check(canonical(type, r->value) == canonical(type, value));
  std::free(text);
}

uint32_t formatFrom(uint8_t b) {
  switch (b % 8) {
    case 1:
      return XLT_FORMAT_BINARY;
    case 2:
      return XLT_FORMAT_OCTAL;
    case 3:
      return XLT_FORMAT_DECIMAL;
    case 4:
    case 6:
      return XLT_FORMAT_HEX;
    case 5:
      return static_cast<uint32_t>(b & 0xF8) << 5;  // mostly unlisted
    default:
      return XLT_FORMAT_DEFAULT;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IPSuptAttach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t typeByte = in.ConsumeIntegral<uint8_t>();
  const uint8_t formatByte = in.ConsumeIntegral<uint8_t>();
  const uint8_t readByte = in.ConsumeIntegral<uint8_t>();
  const uint8_t writeByte = in.ConsumeIntegral<uint8_t>();
  const std::vector<uint8_t> raw = in.ConsumeRemainingBytes<uint8_t>();

  // Bits above the format are ignored; set some now and then.
  const uint32_t high = (typeByte & 0x80) ? uint32_t{formatByte} << 16 : 0;
  const uint32_t code = (typeByte & 0x7F) % 20 | formatFrom(formatByte) | high;
  const uint32_t rcap = readByte & 0x3F;
  const bool rnull = (readByte & 0x40) && rcap == 0;
  const uint32_t wcap = writeByte & 0x3F;
  const bool wnull = writeByte & 0x40;
  const bool valueMode = writeByte & 0x80;

  if (valueMode) {
    // The bytes are the value; fixed types take a zero-padded copy of their
    // width, a UCS-2 string gets its zero unit.
    std::vector<uint8_t> value(raw);
    const uint32_t type = typeOf(code);
    if (const uint32_t width = widthOf(type)) value.resize(width, 0);
    if (type == XLT_TYPE_TIME) value.resize(sizeof(time_t), 0);
    if (type == XLT_TYPE_USTRING) {
      value.resize(value.size() & ~size_t{1});
      value.push_back(0);
      value.push_back(0);
    }
    if (value.empty() && type != XLT_TYPE_BINARY) value.push_back(0);
    if (type == XLT_TYPE_BYTES6 && value.size() < 6) value.resize(6, 0);
    roundTrip(value, code, wcap, wnull, rcap);
    return 0;
  }

  std::vector<char> bytes;
  for (uint8_t b : raw) {
    if (b == 0) break;
    bytes.push_back(static_cast<char>(b));
  }
  char* text = terminatedCopy(bytes);
  fuzzVTReaders(text, formatOf(code));
  const ReadResult first =
      readOnce(text, bytes.size(), code, widthOf(typeOf(code)) ? 8 : 2 * bytes.size() + 16, false);
  if (first.status != SM_STATUS_BUFFER_TOO_SMALL) checkReaderStatus(text, code, first.status);
  if (auto r = readChecked(text, bytes.size(), code, rcap, rnull)) {
    roundTrip(r->value, code, wcap, wnull, rcap);
  }
  std::free(text);
  return 0;
}
