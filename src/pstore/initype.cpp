// initype.cpp - typed values of INI files: numbers, truth values, byte
// blocks and UCS-2 strings as the text the INI engine stores, and the
// dispatchers that take the type as a number.
//
// Every value is turned into text and handed to WriteINIFileValue_astring,
// or read as text with ReadINIFileValue_astring and turned back; the file
// lock, the recovery and the statuses of the engine come with those calls.
// The readers parse into a local value and copy it into the caller's buffer
// only once it is known good, so a failure leaves nothing half written, and
// nothing is ever stored beyond the capacity the caller gave.  Values and
// defaults are copied with memcpy: through the dispatchers they arrive as
// untyped pointers that need not be aligned.
//
// The stored text must not depend on the caller's locale: 32-bit numbers
// and doubles are formatted by the library's own formatter (whose "l" is 32
// bits on every build and whose decimal point is always "."), 32-bit text is
// read as the 32-bit platform's strtoul and strtol read it, and doubles are
// read with strtod in the C locale.
#include <zkvqat/pstore.h>

#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/zkvsnprf.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "internal/heap.hpp"
#include "internal/numread.hpp"

namespace {

// The engine's largest value and its terminator.
constexpr uint32_t kTextCapacity = 8193;
// The byte-block reader reads into a buffer of the engine's line size.
constexpr uint32_t kHexTextCapacity = 8451;
constexpr uint32_t kMaxBlockSize = 2048;
// Room for any number's text: a double's "%.8f" has at most 309 integer
// digits, a sign, the point and eight decimals.
constexpr uint32_t kNumberTextSize = 400;

// Whether word is name without regard to case (A to Z only, the same in
// every locale).  word is not terminated: it ends at the next space.
bool IsWord(std::string_view word, const char* name) {
  return word.size() == std::strlen(name) && UTF8Strnicmp(word.data(), name, word.size()) == 0;
}

// Each codec: the value type, the text of a value (into kNumberTextSize
// bytes) and the value of a text (a status other than 0 when it has none).
struct BoolnCodec {
  using Value = uint16_t;
  static void format(Value v, char* text) {
    const char* word = v == 1 ? pStrTRUE : pStrFALSE;
    std::memcpy(text, word, std::strlen(word) + 1);
  }
  static int32_t parse(const char* text, Value& v) {
    // The first word, found without a shared tokeniser.
    std::string_view rest(text);
    const size_t start = rest.find_first_not_of(' ');
    if (start == rest.npos) return SM_STATUS_BAD_DATA_SIZE;
    rest.remove_prefix(start);
    const std::string_view word = rest.substr(0, rest.find(' '));
    if (IsWord(word, pStrTRUE)) {
      v = 1;
    } else if (IsWord(word, pStrFALSE)) {
      v = 0;
    } else {
      return SM_STATUS_BAD_DATA_SIZE;
    }
    return SM_STATUS_SUCCESS;
  }
};

struct U32Codec {
  using Value = uint32_t;
  static void format(Value v, char* text) { OSsnprintf(text, kNumberTextSize, "%lu", v); }
  static int32_t parse(const char* text, Value& v) {
    v = zkvqat::readUnsigned32(text, 10);
    return SM_STATUS_SUCCESS;
  }
};

struct S32Codec {
  using Value = int32_t;
  static void format(Value v, char* text) { OSsnprintf(text, kNumberTextSize, "%ld", v); }
  static int32_t parse(const char* text, Value& v) {
    v = zkvqat::readSigned32(text);
    return SM_STATUS_SUCCESS;
  }
};

struct U64Codec {
  using Value = uint64_t;
  static void format(Value v, char* text) { UnSigned64ToASCII(text, v); }
  static int32_t parse(const char* text, Value& v) {
    v = ASCIIToUnSigned64(text);
    return SM_STATUS_SUCCESS;
  }
};

struct S64Codec {
  using Value = int64_t;
  // The result points past the "-" of a negative value; the text begins
  // at the buffer.
  static void format(Value v, char* text) { (void)Signed64ToASCII(text, v); }
  static int32_t parse(const char* text, Value& v) {
    v = ASCIIToSigned64(text);
    return SM_STATUS_SUCCESS;
  }
};

struct D64Codec {
  using Value = double;
  static void format(Value v, char* text) { OSsnprintf(text, kNumberTextSize, "%.8f", v); }
  static int32_t parse(const char* text, Value& v) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) return SM_STATUS_UNSUCCESSFUL;
    v = strtod_l(text, nullptr, c);
    freelocale(c);
    return SM_STATUS_SUCCESS;
  }
};

template <typename Codec>
int32_t WriteNumber(const char* pSection, const char* pKey, const void* pValue, uint32_t valueSize,
                    const char* pPathFileName, uint16_t waitFlag) {
  using Value = typename Codec::Value;
  if (pSection == nullptr || pKey == nullptr || pPathFileName == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  if (pValue == nullptr) {
    if (valueSize != 0) return SM_STATUS_BAD_DATA_SIZE;
    return WriteINIFileValue_astring(pSection, pKey, nullptr, 0, pPathFileName, waitFlag);
  }
  if (valueSize < sizeof(Value)) return SM_STATUS_BAD_DATA_SIZE;
  Value v;
  std::memcpy(&v, pValue, sizeof v);
  char text[kNumberTextSize];
  Codec::format(v, text);
  return WriteINIFileValue_astring(
      pSection, pKey, text, static_cast<uint32_t>(std::strlen(text) + 1), pPathFileName, waitFlag);
}

template <typename Codec>
int32_t ReadNumber(const char* pSection, const char* pKey, void* pBuf, uint32_t* pBufSize,
                   const void* pDefault, uint32_t defaultSize, const char* pPathFileName,
                   uint16_t waitFlag) {
  using Value = typename Codec::Value;
  constexpr uint32_t kSize = sizeof(Value);
  if (pBuf == nullptr || pBufSize == nullptr || pPathFileName == nullptr || *pBufSize < kSize)
    return SM_STATUS_BAD_ARGUMENT;

  int32_t status = SM_STATUS_UNSUCCESSFUL;
  if (auto text = zkvqat::HeapPtr<char>::allocate(kTextCapacity)) {
    uint32_t size = kTextCapacity;
    status = ReadINIFileValue_astring(pSection, pKey, text.get(), &size, nullptr, 0, pPathFileName,
                                      waitFlag);
    Value v{};
    if (status == SM_STATUS_SUCCESS) status = Codec::parse(text.get(), v);
    if (status == SM_STATUS_SUCCESS) {
      std::memcpy(pBuf, &v, kSize);
      return SM_STATUS_SUCCESS;
    }
  }
  if (pDefault != nullptr && defaultSize >= kSize) {
    std::memcpy(pBuf, pDefault, kSize);
    *pBufSize = kSize;
  } else {
    *pBufSize = 0;
  }
  return status;
}

// The number of units before the zero unit, looking at no more than the
// units that size bytes hold; maxUnits when there is no zero unit there.
// A terminated string whose size is 2 * units + 2 gives the same count as
// UCS2Strlen, and a size that does not match reads no further than it.
uint32_t BoundedUnits(const uint16_t* p, uint32_t size) {
  const uint32_t maxUnits = size / 2;
  uint32_t n = 0;
  while (n < maxUnits && p[n] != 0) ++n;
  return n;
}

bool IsUCS2Size(const uint16_t* p, uint32_t size) {
  return size >= 2 && size % 2 == 0 && BoundedUnits(p, size) == size / 2 - 1;
}

// Reads a byte block.  ucs2: the block must be a terminated UCS-2 string.
int32_t ReadBlock(const char* pSection, const char* pKey, void* pBuf, uint32_t* pBufSize,
                  const void* pDefault, uint32_t defaultSize, const char* pPathFileName,
                  uint16_t waitFlag, bool ucs2) {
  if (pBuf == nullptr || pBufSize == nullptr || pPathFileName == nullptr || *pBufSize == 0)
    return SM_STATUS_BAD_ARGUMENT;
  const uint32_t capacity = *pBufSize;

  int32_t status = SM_STATUS_NO_MEMORY;
  if (auto text = zkvqat::HeapPtr<char>::allocate(kHexTextCapacity)) {
    uint32_t size = kHexTextCapacity;
    status = ReadINIFileValue_astring(pSection, pKey, text.get(), &size, nullptr, 0, pPathFileName,
                                      waitFlag);
    if (status == SM_STATUS_SUCCESS) {
      // size is the text's length + 1, the size the list was written with.
      zkvqat::HeapPtr<uint8_t> block(UTF8HexListToBinary(text.get(), &size));
      if (!block) {
        status = SM_STATUS_UNSUCCESSFUL;
      } else if (size == 0) {  // NOLINT(bugprone-branch-clone): one status, two reasons
        status = SM_STATUS_BAD_DATA_SIZE;
      } else if (ucs2 && (size % 2 != 0 || block[size - 2] != 0 || block[size - 1] != 0)) {
        // The caller would take the units for a terminated string.
        status = SM_STATUS_BAD_DATA_SIZE;
      } else if (size > capacity) {
        *pBufSize = size;
        return SM_STATUS_BUFFER_TOO_SMALL;
      } else {
        std::memcpy(pBuf, block.get(), size);
        *pBufSize = size;
        return SM_STATUS_SUCCESS;
      }
    }
  }
  if (pDefault != nullptr && defaultSize != 0) {
    const uint32_t n = defaultSize < capacity ? defaultSize : capacity;
    std::memcpy(pBuf, pDefault, n);
    *pBufSize = n;
  } else {
    *pBufSize = 0;
  }
  return status;
}

}  // namespace

extern "C" {

const char* const pStrTRUE = "TRUE";
const char* const pStrFALSE = "FALSE";

int32_t WriteINIFileValue_booln(const char* pSection, const char* pKey, const uint16_t* pValue,
                                uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<BoolnCodec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_booln(const char* pSection, const char* pKey, uint16_t* pBuf,
                               uint32_t* pBufSize, const uint16_t* pDefault, uint32_t defaultSize,
                               const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<BoolnCodec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                pPathFileName, waitFlag);
}

int32_t WriteINIFileValue_u32(const char* pSection, const char* pKey, const uint32_t* pValue,
                              uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<U32Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_u32(const char* pSection, const char* pKey, uint32_t* pBuf,
                             uint32_t* pBufSize, const uint32_t* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<U32Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName,
                              waitFlag);
}

int32_t WriteINIFileValue_s32(const char* pSection, const char* pKey, const int32_t* pValue,
                              uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<S32Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_s32(const char* pSection, const char* pKey, int32_t* pBuf,
                             uint32_t* pBufSize, const int32_t* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<S32Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName,
                              waitFlag);
}

int32_t WriteINIFileValue_u64(const char* pSection, const char* pKey, const uint64_t* pValue,
                              uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<U64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_u64(const char* pSection, const char* pKey, uint64_t* pBuf,
                             uint32_t* pBufSize, const uint64_t* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<U64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName,
                              waitFlag);
}

int32_t WriteINIFileValue_s64(const char* pSection, const char* pKey, const int64_t* pValue,
                              uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<S64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_s64(const char* pSection, const char* pKey, int64_t* pBuf,
                             uint32_t* pBufSize, const int64_t* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<S64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName,
                              waitFlag);
}

int32_t WriteINIFileValue_d64(const char* pSection, const char* pKey, const double* pValue,
                              uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  return WriteNumber<D64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}
int32_t ReadINIFileValue_d64(const char* pSection, const char* pKey, double* pBuf,
                             uint32_t* pBufSize, const double* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  return ReadNumber<D64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName,
                              waitFlag);
}

int32_t WriteINIFileValue_binary(const char* pSection, const char* pKey, const void* pValue,
                                 uint32_t valueSize, const char* pPathFileName, uint16_t waitFlag) {
  if (pSection == nullptr || pKey == nullptr || pPathFileName == nullptr)
    return SM_STATUS_BAD_ARGUMENT;
  if (pValue == nullptr) {
    if (valueSize != 0) return SM_STATUS_BAD_DATA_SIZE;
    return WriteINIFileValue_astring(pSection, pKey, nullptr, 0, pPathFileName, waitFlag);
  }
  if (valueSize == 0 || valueSize > kMaxBlockSize) return SM_STATUS_BAD_DATA_SIZE;
  uint32_t size = valueSize;
  zkvqat::HeapPtr<char> text(BinaryToUTF8HexList(pValue, &size));
  if (!text) return SM_STATUS_UNSUCCESSFUL;
  if (text[0] == '\0') return SM_STATUS_BAD_DATA_SIZE;
  return WriteINIFileValue_astring(pSection, pKey, text.get(), size, pPathFileName, waitFlag);
}

int32_t ReadINIFileValue_binary(const char* pSection, const char* pKey, void* pBuf,
                                uint32_t* pBufSize, const void* pDefault, uint32_t defaultSize,
                                const char* pPathFileName, uint16_t waitFlag) {
  return ReadBlock(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName, waitFlag,
                   false);
}

int32_t WriteINIFileValue_ustring(const char* pSection, const char* pKey, const uint16_t* pValue,
                                  uint32_t valueSize, const char* pPathFileName,
                                  uint16_t waitFlag) {
  if (pValue != nullptr) {
    if (valueSize > kMaxBlockSize || !IsUCS2Size(pValue, valueSize)) return SM_STATUS_BAD_DATA_SIZE;
  } else if (valueSize != 0) {
    return SM_STATUS_BAD_DATA_SIZE;
  }
  return WriteINIFileValue_binary(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
}

int32_t ReadINIFileValue_ustring(const char* pSection, const char* pKey, uint16_t* pBuf,
                                 uint32_t* pBufSize, const uint16_t* pDefault, uint32_t defaultSize,
                                 const char* pPathFileName, uint16_t waitFlag) {
  if (pDefault != nullptr && !IsUCS2Size(pDefault, defaultSize)) return SM_STATUS_BAD_ARGUMENT;
  return ReadBlock(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize, pPathFileName, waitFlag,
                   true);
}

int32_t ReadINIPathFileValue(const char* pSection, const char* pKey, uint32_t type, void* pBuf,
                             uint32_t* pBufSize, const void* pDefault, uint32_t defaultSize,
                             const char* pPathFileName, uint16_t waitFlag) {
  switch (type) {
    case INI_VALUE_TYPE_ASTRING:
      return ReadINIFileValue_astring(pSection, pKey, static_cast<char*>(pBuf), pBufSize,
                                      static_cast<const char*>(pDefault), defaultSize,
                                      pPathFileName, waitFlag);
    case INI_VALUE_TYPE_USTRING:
      return ReadINIFileValue_ustring(pSection, pKey, static_cast<uint16_t*>(pBuf), pBufSize,
                                      static_cast<const uint16_t*>(pDefault), defaultSize,
                                      pPathFileName, waitFlag);
    case INI_VALUE_TYPE_BINARY:
      return ReadINIFileValue_binary(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                     pPathFileName, waitFlag);
    case INI_VALUE_TYPE_BOOLN:
      return ReadNumber<BoolnCodec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                    pPathFileName, waitFlag);
    case INI_VALUE_TYPE_U32:
      return ReadNumber<U32Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                  pPathFileName, waitFlag);
    case INI_VALUE_TYPE_S32:
      return ReadNumber<S32Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                  pPathFileName, waitFlag);
    case INI_VALUE_TYPE_U64:
      return ReadNumber<U64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                  pPathFileName, waitFlag);
    case INI_VALUE_TYPE_S64:
      return ReadNumber<S64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                  pPathFileName, waitFlag);
    case INI_VALUE_TYPE_D64:
      return ReadNumber<D64Codec>(pSection, pKey, pBuf, pBufSize, pDefault, defaultSize,
                                  pPathFileName, waitFlag);
    default:
      return SM_STATUS_BAD_ARGUMENT;
  }
}

int32_t WriteINIPathFileValue(const char* pSection, const char* pKey, uint32_t type,
                              const void* pValue, uint32_t valueSize, const char* pPathFileName,
                              uint16_t waitFlag) {
  switch (type) {
    case INI_VALUE_TYPE_ASTRING:
      return WriteINIFileValue_astring(pSection, pKey, static_cast<const char*>(pValue), valueSize,
                                       pPathFileName, waitFlag);
    case INI_VALUE_TYPE_USTRING:
      return WriteINIFileValue_ustring(pSection, pKey, static_cast<const uint16_t*>(pValue),
                                       valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_BINARY:
      return WriteINIFileValue_binary(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_BOOLN:
      return WriteNumber<BoolnCodec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_U32:
      return WriteNumber<U32Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_S32:
      return WriteNumber<S32Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_U64:
      return WriteNumber<U64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_S64:
      return WriteNumber<S64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    case INI_VALUE_TYPE_D64:
      return WriteNumber<D64Codec>(pSection, pKey, pValue, valueSize, pPathFileName, waitFlag);
    default:
      return SM_STATUS_BAD_ARGUMENT;
  }
}

}  // extern "C"
