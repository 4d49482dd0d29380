// conv_fuzz.cpp - random bytes through the text conversions and hex readers.
//
// Every buffer handed to the library is a heap block of exactly the size the
// call is told, so AddressSanitizer catches any read past a terminator and
// any write past a capacity.  Beside memory safety the target checks the
// size rules (a query's size converts; one byte less gives 16; a failed call
// leaves the size alone), the round trips of valid text, and that the string
// conversions store exactly what the single-character routines give.
#include <fuzzer/FuzzedDataProvider.h>
#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/reference_conversions.hpp"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// A heap copy of exactly n + 1 elements, the last one zero.
template <typename T>
T* terminatedCopy(const std::vector<T>& v) {
  T* p = static_cast<T*>(std::malloc((v.size() + 1) * sizeof(T)));
  if (!v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
  p[v.size()] = 0;
  return p;
}

size_t ucs2Len(const uint16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

void fuzzCharDecoder(const std::vector<char>& bytes) {
  char* text = terminatedCopy(bytes);
  uint32_t cp = 12345;
  uint32_t len = 0;
  const uint32_t st = UTF8CharsToUCS4Char(&cp, text, &len);
  if (st == SM_STATUS_SUCCESS) {
    check(len >= 1 && len <= 6 && cp <= 0x7FFFFFFF);
    for (uint32_t i = 1; i < len; ++i) check(text[i] != 0);
    char enc[6];
    uint32_t cap = sizeof enc;
    check(UCS4CharToUTF8Chars(enc, &cap, cp) == SM_STATUS_SUCCESS && cap <= len);
    uint32_t cp2 = 0;
    uint32_t len2 = 0;
    if (cp != 0) {
      char again[7] = {};
      std::memcpy(again, enc, cap);
      check(UTF8CharsToUCS4Char(&cp2, again, &len2) == SM_STATUS_SUCCESS);
      check(cp2 == cp && len2 == cap);
    }
  } else {
    check(st == SM_STATUS_BAD_OBJECT && cp == 0);
  }
  std::free(text);
}

// The fast paths must match the character-by-character references.
using zkvqat_test::refUCS2ToUTF8;
using zkvqat_test::refUTF8ToUCS2;

void matchReferences(const std::vector<char>& bytes, const std::vector<uint16_t>& units,
                     uint32_t randomCap) {
  char* text = terminatedCopy(bytes);
  uint32_t cap = randomCap % (2 * bytes.size() + 8);
  std::vector<uint16_t> got16(cap / 2 + 1, 0xEEEE), want16(got16);
  uint32_t gotSize = cap;
  uint32_t wantSize = cap;
  check(UTF8StrToUCS2Str(got16.data(), &gotSize, text) ==
        refUTF8ToUCS2(want16.data(), &wantSize, text));
  check(gotSize == wantSize && got16 == want16);
  std::free(text);

  uint16_t* wide = terminatedCopy(units);
  cap = randomCap % (3 * units.size() + 8);
  std::vector<char> got8(cap + 1, 'Z'), want8(got8);
  gotSize = wantSize = cap;
  check(UCS2StrToUTF8Str(got8.data(), &gotSize, wide) ==
        refUCS2ToUTF8(want8.data(), &wantSize, wide));
  check(gotSize == wantSize && got8 == want8);
  std::free(wide);
}

// The size rules of a string conversion at capacity cap, given the status q
// and size need of its size query: 0 is a size query again; otherwise the
// text fits or gives 16, and a failure leaves the size as it was.
template <typename Out, typename In>
void checkCapacity(uint32_t (*convert)(Out*, uint32_t*, const In*), const In* text, uint32_t q,
                   uint32_t need, uint32_t cap) {
  auto* out = static_cast<Out*>(std::malloc(cap ? cap : 1));
  uint32_t size = cap;
  const uint32_t st = convert(cap ? out : nullptr, &size, text);
  if (cap == 0) {
    check(st == q);
  } else if (q == SM_STATUS_SUCCESS) {
    check(st == (cap >= need ? SM_STATUS_SUCCESS : SM_STATUS_BUFFER_TOO_SMALL));
    check(size == (st == SM_STATUS_SUCCESS ? need : cap));
  } else {
    check(st == SM_STATUS_BAD_OBJECT || st == SM_STATUS_BUFFER_TOO_SMALL);
    check(size == cap);
  }
  std::free(out);
}

// UTF-8 to UCS-2 and back with a random capacity.
void fuzzUTF8ToUCS2(const std::vector<char>& bytes, uint32_t randomCap) {
  char* text = terminatedCopy(bytes);
  uint32_t need = 7;
  const uint32_t q = UTF8StrToUCS2Str(nullptr, &need, text);
  check(q == SM_STATUS_SUCCESS || q == SM_STATUS_BAD_OBJECT);
  if (q != SM_STATUS_SUCCESS) check(need == 7);

  checkCapacity(UTF8StrToUCS2Str, text, q, need, randomCap % (2 * bytes.size() + 8));

  if (q == SM_STATUS_SUCCESS) {
    auto* u = static_cast<uint16_t*>(std::malloc(need));
    uint32_t s = need;
    check(UTF8StrToUCS2Str(u, &s, text) == SM_STATUS_SUCCESS && s == need);
    if (need >= 4) {
      auto* small = static_cast<uint16_t*>(std::malloc(need - 1));
      s = need - 1;
      check(UTF8StrToUCS2Str(small, &s, text) == SM_STATUS_BUFFER_TOO_SMALL && s == need - 1);
      std::free(small);
    }
    // UCS-2 -> UTF-8 -> UCS-2 is the identity wherever the first step works
    // (an overlong zero ends the text early, a lone surrogate is refused).
    uint32_t n8 = 0;
    if (UCS2StrToUTF8Str(nullptr, &n8, u) == SM_STATUS_SUCCESS) {
      char* u8 = static_cast<char*>(std::malloc(n8));
      uint32_t s8 = n8;
      check(UCS2StrToUTF8Str(u8, &s8, u) == SM_STATUS_SUCCESS && s8 == n8);
      check(std::strlen(u8) + 1 == n8);
      uint32_t n16 = 0;
      check(UTF8StrToUCS2Str(nullptr, &n16, u8) == SM_STATUS_SUCCESS);
      auto* back = static_cast<uint16_t*>(std::malloc(n16));
      uint32_t s16 = n16;
      check(UTF8StrToUCS2Str(back, &s16, u8) == SM_STATUS_SUCCESS);
      const size_t units = ucs2Len(u);
      check(s16 == 2 * units + 2 && std::memcmp(back, u, s16) == 0);
      std::free(back);
      std::free(u8);
    }
    std::free(u);
  }
  std::free(text);
}

// UCS-2 to UTF-8 and back with a random capacity.
void fuzzUCS2ToUTF8(const std::vector<uint16_t>& units, uint32_t randomCap) {
  uint16_t* text = terminatedCopy(units);
  uint32_t need = 7;
  const uint32_t q = UCS2StrToUTF8Str(nullptr, &need, text);
  check(q == SM_STATUS_SUCCESS || q == SM_STATUS_BAD_OBJECT);
  if (q != SM_STATUS_SUCCESS) check(need == 7);

  checkCapacity(UCS2StrToUTF8Str, text, q, need, randomCap % (3 * units.size() + 8));

  if (q == SM_STATUS_SUCCESS) {
    char* u8 = static_cast<char*>(std::malloc(need));
    uint32_t s = need;
    check(UCS2StrToUTF8Str(u8, &s, text) == SM_STATUS_SUCCESS && s == need);
    check(std::strlen(u8) + 1 == need);
    uint32_t n16 = 0;
    check(UTF8StrToUCS2Str(nullptr, &n16, u8) == SM_STATUS_SUCCESS);
    auto* back = static_cast<uint16_t*>(std::malloc(n16));
    uint32_t s16 = n16;
    check(UTF8StrToUCS2Str(back, &s16, u8) == SM_STATUS_SUCCESS);
    const size_t n = ucs2Len(text);
    check(s16 == 2 * n + 2 && std::memcmp(back, text, s16) == 0);
    std::free(back);
    std::free(u8);
  }
  std::free(text);
}

void fuzzEscape(const std::vector<uint16_t>& units) {
  uint16_t* text = terminatedCopy(units);
  uint32_t need = 0;
  // Even the empty text needs one byte, so size 0 is always refused.
  check(UCS2ToEscape(nullptr, &need, text) == SM_STATUS_BUFFER_TOO_SMALL && need >= 1);
  char* out = static_cast<char*>(std::malloc(need));
  uint32_t size = need;
  check(UCS2ToEscape(out, &size, text) == SM_STATUS_SUCCESS && size == need);
  check(std::strlen(out) + 1 == need);
  size_t expected = 1;
  for (size_t i = 0; text[i] != 0; ++i) {
    const uint16_t u = text[i];
    expected += (u == 9 || u == 10 || u == 13 || u == 0x5C) ? 2 : (u >= 0x20 && u <= 0x7F) ? 1 : 6;
  }
  check(expected == need);
  for (uint32_t i = 0; i + 1 < need; ++i) check(static_cast<unsigned char>(out[i]) < 0x80);
  std::free(out);
  std::free(text);
}

void fuzzHexReaders(const std::vector<char>& bytes, uint32_t randomSize) {
  {
    char* text = terminatedCopy(bytes);
    uint32_t size = randomSize % (bytes.size() + 16);
    const uint32_t cap = size / 2 + 1;
    uint8_t* bin = UTF8HexToBinary(text, &size);
    check(bin != nullptr && size <= cap);
    std::free(bin);
    std::free(text);
  }
  {
    char* text = terminatedCopy(bytes);
    const uint32_t given = 5 * (randomSize % (bytes.size() / 2 + 4));
    uint32_t size = given;
    uint8_t* bin = UTF8HexListToBinary(text, &size);
    if (bin != nullptr) {
      check(size <= given / 5);
    } else {
      check(size == 0);
    }
    std::free(bin);
    std::free(text);
  }
  if (!bytes.empty()) {
    // Data -> text -> data is the identity for both hex forms.
    uint32_t size = static_cast<uint32_t>(bytes.size());
    char* list = BinaryToUTF8HexList(bytes.data(), &size);
    check(list != nullptr && size == 5 * bytes.size() && std::strlen(list) + 1 == size);
    uint8_t* back = UTF8HexListToBinary(list, &size);
    check(back != nullptr && size == bytes.size() && std::memcmp(back, bytes.data(), size) == 0);
    std::free(back);
    std::free(list);

    size = static_cast<uint32_t>(bytes.size());
    char* hex = BinaryToUTF8Hex(bytes.data(), &size);
    check(hex != nullptr && size == 2 * bytes.size() && std::strlen(hex) == size);
    back = UTF8HexToBinary(hex, &size);
    check(back != nullptr && size == bytes.size() && std::memcmp(back, bytes.data(), size) == 0);
    std::free(back);
    std::free(hex);

    size = static_cast<uint32_t>(bytes.size());
    char* dump = BinaryToUTF8HexDump(bytes.data(), &size, randomSize);
    check(dump != nullptr && size == 81 * ((bytes.size() + 15) / 16) + 1);
    check(std::strlen(dump) + 1 == size);
    std::free(dump);
  }
}

void fuzzLocale(const std::vector<char>& bytes, const std::vector<uint16_t>& units, uint32_t cap) {
  char* text = terminatedCopy(bytes);
  uint32_t c = cap % (2 * bytes.size() + 8);
  auto* out = static_cast<uint16_t*>(std::malloc(c ? c : 1));
  uint32_t size = c;
  const uint32_t st = LocalToUnicode(out, &size, text);
  if (st == SM_STATUS_SUCCESS && c != 0) check(size <= c && out[size / 2 - 1] == 0);
  if (st != SM_STATUS_SUCCESS) check(size == c);
  std::free(out);
  std::free(text);

  uint16_t* wide = terminatedCopy(units);
  c = cap % (4 * units.size() + 8);
  char* mb = static_cast<char*>(std::malloc(c ? c : 1));
  size = c;
  const uint32_t st2 = UnicodeToLocal(mb, &size, wide);
  if (st2 == SM_STATUS_SUCCESS && c != 0) check(size <= c && std::strlen(mb) + 1 == size);
  if (st2 != SM_STATUS_SUCCESS) check(size == c);
  std::free(mb);
  std::free(wide);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint32_t cap = in.ConsumeIntegral<uint32_t>();
  const std::vector<uint8_t> raw = in.ConsumeRemainingBytes<uint8_t>();
  // Text up to the first zero byte; units from byte pairs up to the first zero unit.
  std::vector<char> bytes;
  for (uint8_t b : raw) {
    if (b == 0) break;
    bytes.push_back(static_cast<char>(b));
  }
  std::vector<uint16_t> units;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const uint16_t u = static_cast<uint16_t>(raw[i] | raw[i + 1] << 8);
    if (u == 0) break;
    units.push_back(u);
  }
  std::vector<char> all(raw.begin(), raw.end());

  fuzzCharDecoder(bytes);
  fuzzUTF8ToUCS2(bytes, cap);
  fuzzUCS2ToUTF8(units, cap);
  matchReferences(bytes, units, cap);
  fuzzEscape(units);
  fuzzHexReaders(bytes, cap);
  if (!all.empty()) {
    // The round trips of binary data take every byte, zeros included.
    uint32_t n = static_cast<uint32_t>(all.size());
    char* hex = BinaryToUTF8Hex(all.data(), &n);
    uint8_t* back = UTF8HexToBinary(hex, &n);
    check(n == all.size() && std::memcmp(back, all.data(), n) == 0);
    std::free(back);
    std::free(hex);
  }
  fuzzLocale(bytes, units, cap);
  return 0;
}
