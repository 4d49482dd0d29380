// xlt.cpp - typed values to UTF-8 text and back, by type code.
//
// A type code's low byte names the value type, the next byte the text
// format.  Writing first settles the capacity the type demands and answers
// SM_STATUS_BUFFER_TOO_SMALL with it (also for a null buffer, which is how
// callers learn the size); only then is the text made, and it reaches the
// caller's buffer only once it is known to fit, so a failure leaves the
// buffer as it was (the UCS-2 conversion excepted, which stores as it goes).
// Reading decodes into locals or a private heap block and copies into the
// value only after the status and the range check are clear.
//
// Three writers would otherwise hand out wrong text as success and are
// bounded here: a string whose declared size lacks its terminator is
// terminated within the capacity (the demand grows by one), its length is
// measured only within the declared size, and a double whose text is longer
// than the capacity answers with the size it needs instead of arriving cut.
// The hex list reader splits a private copy: the caller's text stays intact.
// Decimal integers and truth words are written here rather than through the
// formatter, with the same text: they are the values written most often.
#include <zkvqat/cichar.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/zkvsnprf.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "internal/decimal.hpp"
#include "internal/heap.hpp"

namespace {

constexpr uint32_t kSuccess = SM_STATUS_SUCCESS;
constexpr uint32_t kBadArgument = SM_STATUS_BAD_ARGUMENT;
constexpr uint32_t kTooSmall = SM_STATUS_BUFFER_TOO_SMALL;
constexpr uint32_t kInvalid = SM_STATUS_INVALID_PARAMETER;
constexpr uint32_t kNoMemory = SM_STATUS_NO_MEMORY;
constexpr uint32_t kTooLarge = SM_STATUS_VALUE_TOO_LARGE;
constexpr uint32_t kTooSmallValue = SM_STATUS_VALUE_TOO_SMALL;
constexpr uint32_t kUnsuccessful = static_cast<uint32_t>(SM_STATUS_UNSUCCESSFUL);

constexpr uint32_t kLastType = XLT_TYPE_BYTES6;

// Capacities demanded by the writers.
constexpr uint32_t kSignedRoom = 17;
constexpr uint32_t kUnsignedRoom = 16;
constexpr uint32_t kBinaryDigitsRoom = 33;  // 32 binary digits
constexpr uint32_t kS64Room = 33;
constexpr uint32_t kU64Room = 32;
constexpr uint32_t kDoubleRoom = 32;
constexpr uint32_t kLangIDRoom = 16;
constexpr uint32_t kTimeRoom = 64;
constexpr uint32_t kBytes6Room = 13;
constexpr size_t kBytes6Work = 128;
// "%.3f" of the largest double: sign, 309 digits, point and 3 decimals.
constexpr size_t kDoubleArea = 320;

template <typename T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The demand check every writer starts with; a null buffer is answered like
// a short one.
bool fits(const char* buf, uint32_t* pSize, uint32_t need) {
  if (buf != nullptr && *pSize >= need) return true;
  *pSize = need;
  return false;
}

uint32_t copyText(char* buf, uint32_t* pSize, const char* text, size_t len) {
  std::memcpy(buf, text, len);
  buf[len] = '\0';
  *pSize = static_cast<uint32_t>(len + 1);
  return kSuccess;
}

// Integers of types 1 to 3 and 5 to 7, already widened to 32 bits.
uint32_t writeInteger(uint32_t bits, bool isSigned, uint32_t format, char* buf, uint32_t* pSize) {
  // Binary digits demand the narrow room first and then their own, so a
  // caller that gave the narrow room learns the larger one on its retry.
  const uint32_t narrow = isSigned ? kSignedRoom : kUnsignedRoom;
  if (*pSize < narrow) {
    *pSize = narrow;
    return kTooSmall;
  }
  if (!fits(buf, pSize, format == XLT_FORMAT_BINARY ? kBinaryDigitsRoom : narrow)) return kTooSmall;
  int32_t len;
  switch (format) {
    case XLT_FORMAT_BINARY: {
      char digits[kBinaryDigitsRoom];
      ltoa(static_cast<int32_t>(bits), digits, 2);
      len = OSsnprintf(buf, *pSize, "%s", digits);
      break;
    }
    case XLT_FORMAT_OCTAL:
      len = OSsnprintf(buf, *pSize, "%o", bits);
      break;
    case XLT_FORMAT_HEX:
      len = OSsnprintf(buf, *pSize, "%#x", bits);
      break;
    default: {
      // The text of "%d" or "%u", written here: the formatter's lock and
      // directive parse cost more than the digits.  The demand checked above
      // holds the longest, "-2147483648" and its terminator.
      char* p = buf;
      uint32_t magnitude = bits;
      if (isSigned && static_cast<int32_t>(bits) < 0) {
        *p++ = '-';
        magnitude = 0u - bits;
      }
      p += zkvqat::putDecimal32(p, magnitude);
      *p = '\0';
      len = static_cast<int32_t>(p - buf);
      break;
    }
  }
  *pSize = static_cast<uint32_t>(len) + 1;
  return kSuccess;
}

uint32_t writeDouble(double value, char* buf, uint32_t* pSize) {
  if (!fits(buf, pSize, kDoubleRoom)) return kTooSmall;
  char text[kDoubleArea];
  const int32_t len = DoubleToASCII(text, sizeof text, value);
  if (!fits(buf, pSize, static_cast<uint32_t>(len) + 1)) return kTooSmall;
  return copyText(buf, pSize, text, static_cast<size_t>(len));
}

uint32_t writeBinary(const void* pValue, uint32_t valueSize, uint32_t format, char* buf,
                     uint32_t* pSize) {
  if (format != XLT_FORMAT_DEFAULT && format != XLT_FORMAT_BINARY && format != XLT_FORMAT_HEX)
    return kBadArgument;
  if (valueSize == 0) return kUnsuccessful;
  uint32_t n = valueSize;
  zkvqat::HeapPtr<char> text(format == XLT_FORMAT_HEX      ? BinaryToUTF8HexList(pValue, &n)
                             : format == XLT_FORMAT_BINARY ? BinaryToUTF8HexDump(pValue, &n, 0)
                                                           : BinaryToUTF8Hex(pValue, &n));
  if (!text) return kUnsuccessful;
  const size_t len = std::strlen(text.get());
  if (!fits(buf, pSize, static_cast<uint32_t>(len + 1))) return kTooSmall;
  return copyText(buf, pSize, text.get(), len);
}

uint32_t writeAString(const void* pValue, uint32_t valueSize, char* buf, uint32_t* pSize) {
  // The string ends at its terminator or, lacking one, at the declared size;
  // nothing past the declared size is read, and the text is terminated in
  // the buffer either way.
  const auto* s = static_cast<const char*>(pValue);
  const void* nul = std::memchr(s, '\0', valueSize);
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : valueSize;
  const uint64_t need = nul ? valueSize : uint64_t{valueSize} + 1;
  if (need > UINT32_MAX) {
    *pSize = UINT32_MAX;
    return kTooSmall;
  }
  if (!fits(buf, pSize, static_cast<uint32_t>(need))) return kTooSmall;
  return copyText(buf, pSize, s, len);
}

uint32_t writeUString(const void* pValue, char* buf, uint32_t* pSize) {
  const auto* s = static_cast<const uint16_t*>(pValue);
  if (buf != nullptr) return UCS2StrToUTF8Str(buf, pSize, s);
  uint32_t need = 0;
  const uint32_t status = UCS2StrToUTF8Str(nullptr, &need, s);
  if (status != kSuccess) return status;
  *pSize = need;
  return kTooSmall;
}

uint32_t writeIPAddr(const void* pValue, char* buf, uint32_t* pSize) {
  const auto status =
      static_cast<uint32_t>(IPAddrNetworkToASCII(load<uint32_t>(pValue), buf, pSize));
  // The conversion reports the length without the terminator.
  if (status == kSuccess) *pSize = static_cast<uint32_t>(std::strlen(buf) + 1);
  return status;
}

uint32_t writeBytes6(const void* pValue, char* buf, uint32_t* pSize) {
  if (!fits(buf, pSize, kBytes6Room)) return kTooSmall;
  zkvqat::HeapPtr<char> work(static_cast<char*>(std::calloc(kBytes6Work, 1)));
  if (!work) return kNoMemory;
  const auto* bytes = static_cast<const unsigned char*>(pValue);
  for (int i = 0; i < 6; ++i) OSsnprintf(work.get() + 2 * i, 3, "%02X", bytes[i]);
  return copyText(buf, pSize, work.get(), 12);
}

// Readers of the block types: the decoded bytes, and their count in *pCount.
zkvqat::HeapPtr<uint8_t> decodeHex(const char* text, uint32_t* pCount) {
  const size_t len = std::strlen(text);
  if (len >= UINT32_MAX) return {};
  *pCount = static_cast<uint32_t>(len + 1);
  return zkvqat::HeapPtr<uint8_t>(UTF8HexToBinary(text, pCount));
}

zkvqat::HeapPtr<uint8_t> decodeHexList(const char* text, uint32_t* pCount) {
  const size_t len = std::strlen(text);
  if (len >= UINT32_MAX) return {};
  auto copy = zkvqat::HeapPtr<char>::allocate(len + 1);
  if (!copy) return {};
  std::memcpy(copy.get(), text, len + 1);
  *pCount = static_cast<uint32_t>(len + 1);
  return zkvqat::HeapPtr<uint8_t>(UTF8HexListToBinary(copy.get(), pCount));
}

uint32_t storeBlock(zkvqat::HeapPtr<uint8_t> block, uint32_t count, void* pValue, uint32_t* pSize) {
  if (!block || count == 0) return kUnsuccessful;
  if (*pSize < count) {
    *pSize = count;
    return kTooSmall;
  }
  std::memcpy(pValue, block.get(), count);
  *pSize = count;
  return kSuccess;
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
      return 0;  // sized by the text
  }
}

template <typename T>
uint32_t readSignedNarrow(const char* text, uint32_t format, void* pValue, int32_t lo, int32_t hi) {
  uint32_t status;
  const int32_t v = ASCIIToSigned32VT(text, format, &status);
  if (status != kSuccess) return status;
  if (v > hi) return kTooLarge;
  if (v < lo) return kTooSmallValue;
  store(pValue, static_cast<T>(v));
  return kSuccess;
}

template <typename T>
uint32_t readUnsignedNarrow(const char* text, uint32_t format, void* pValue, uint32_t hi) {
  uint32_t status;
  const uint32_t v = ASCIIToUnSigned32VT(text, format, &status);
  if (status != kSuccess) return status;
  if (v > hi) return kTooLarge;
  store(pValue, static_cast<T>(v));
  return kSuccess;
}

// Reads a value whose width was checked, storing it only on success.
uint32_t readFixed(const char* text, uint32_t type, uint32_t format, void* pValue) {
  uint32_t status = kSuccess;
  switch (type) {
    case XLT_TYPE_BOOLN: {
      const uint16_t v = ASCIIToBoolnV(text, &status);
      if (status == kSuccess) store(pValue, v);
      return status;
    }
    case XLT_TYPE_S8:
      return readSignedNarrow<int8_t>(text, format, pValue, INT8_MIN, INT8_MAX);
    case XLT_TYPE_S16:
      return readSignedNarrow<int16_t>(text, format, pValue, INT16_MIN, INT16_MAX);
    case XLT_TYPE_S32:
      return readSignedNarrow<int32_t>(text, format, pValue, INT32_MIN, INT32_MAX);
    case XLT_TYPE_U8:
      return readUnsignedNarrow<uint8_t>(text, format, pValue, UINT8_MAX);
    case XLT_TYPE_U16:
      return readUnsignedNarrow<uint16_t>(text, format, pValue, UINT16_MAX);
    case XLT_TYPE_U32:
      return readUnsignedNarrow<uint32_t>(text, format, pValue, UINT32_MAX);
    case XLT_TYPE_S64: {
      const int64_t v = ASCIIToSigned64VT(text, format, &status);
      if (status == kSuccess) store(pValue, v);
      return status;
    }
    case XLT_TYPE_U64: {
      const uint64_t v = ASCIIToUnSigned64VT(text, format, &status);
      if (status == kSuccess) store(pValue, v);
      return status;
    }
    case XLT_TYPE_D64: {
      const double v = ASCIIToDoubleVT(text, format, &status);
      if (status == kSuccess) store(pValue, v);
      return status;
    }
    case XLT_TYPE_LANGID: {
      const uint32_t id = GetLangIDFromLocaleName(text, &status);
      if (status != kSuccess) return kUnsuccessful;
      store(pValue, id);
      return kSuccess;
    }
    case XLT_TYPE_IPADDR: {
      uint32_t addr = 0;
      status = static_cast<uint32_t>(IPAddrASCIIToNetwork(text, &addr));
      if (status == kSuccess) store(pValue, addr);
      return status;
    }
    default:
      return kBadArgument;
  }
}

}  // namespace

extern "C" {

uint32_t XLTTypeValueToUTF8(const void* pValue, uint32_t valueSize, char* pUTF8Buf, uint32_t* pSize,
                            uint32_t typeCode) {
  if (pValue == nullptr || pSize == nullptr) return kInvalid;
  const uint32_t type = typeCode & XLT_TYPE_MASK;
  const uint32_t format = typeCode & XLT_FORMAT_MASK;
  switch (type) {
    case XLT_TYPE_BOOLN: {
      const bool on = load<uint16_t>(pValue) == 1;
      if (!fits(pUTF8Buf, pSize, on ? 5 : 6)) return kTooSmall;
      return on ? copyText(pUTF8Buf, pSize, "true", 4) : copyText(pUTF8Buf, pSize, "false", 5);
    }
    // Signed values widen with their sign, unsigned ones with zeros, so a
    // negative value shows all 32 bits in octal, hexadecimal and binary.
    case XLT_TYPE_S8:
      return writeInteger(static_cast<uint32_t>(int32_t{load<int8_t>(pValue)}), true, format,
                          pUTF8Buf, pSize);
    case XLT_TYPE_S16:
      return writeInteger(static_cast<uint32_t>(int32_t{load<int16_t>(pValue)}), true, format,
                          pUTF8Buf, pSize);
    case XLT_TYPE_S32:
      return writeInteger(static_cast<uint32_t>(load<int32_t>(pValue)), true, format, pUTF8Buf,
                          pSize);
    case XLT_TYPE_U8:
      return writeInteger(load<uint8_t>(pValue), false, format, pUTF8Buf, pSize);
    case XLT_TYPE_U16:
      return writeInteger(load<uint16_t>(pValue), false, format, pUTF8Buf, pSize);
    case XLT_TYPE_U32:
      return writeInteger(load<uint32_t>(pValue), false, format, pUTF8Buf, pSize);
    case XLT_TYPE_S64: {
      if (!fits(pUTF8Buf, pSize, kS64Room)) return kTooSmall;
      char text[21];
      Signed64ToASCII(text, load<int64_t>(pValue));
      return copyText(pUTF8Buf, pSize, text, std::strlen(text));
    }
    case XLT_TYPE_U64: {
      if (!fits(pUTF8Buf, pSize, kU64Room)) return kTooSmall;
      char text[21];
      UnSigned64ToASCII(text, load<uint64_t>(pValue));
      return copyText(pUTF8Buf, pSize, text, std::strlen(text));
    }
    case XLT_TYPE_D64:
      return writeDouble(load<double>(pValue), pUTF8Buf, pSize);
    case XLT_TYPE_LANGID: {
      if (!fits(pUTF8Buf, pSize, kLangIDRoom)) return kTooSmall;
      const char* name = GetLocaleNameFromLangID(load<uint32_t>(pValue));
      *pSize = static_cast<uint32_t>(OSsnprintf(pUTF8Buf, *pSize, "%s", name)) + 1;
      return kSuccess;
    }
    case XLT_TYPE_TIME: {
      if (!fits(pUTF8Buf, pSize, kTimeRoom)) return kTooSmall;
      char text[26];
      if (TimeToUTF8Str(static_cast<const time_t*>(pValue), text) != SM_STATUS_SUCCESS)
        return kUnsuccessful;
      return copyText(pUTF8Buf, pSize, text, std::strlen(text));
    }
    case XLT_TYPE_BINARY:
      return writeBinary(pValue, valueSize, format, pUTF8Buf, pSize);
    case XLT_TYPE_ASTRING:
      return writeAString(pValue, valueSize, pUTF8Buf, pSize);
    case XLT_TYPE_USTRING:
      return writeUString(pValue, pUTF8Buf, pSize);
    case XLT_TYPE_IPADDR:
      return writeIPAddr(pValue, pUTF8Buf, pSize);
    case XLT_TYPE_BYTES6:
      return writeBytes6(pValue, pUTF8Buf, pSize);
    default:
      return kBadArgument;
  }
}

uint32_t XLTUTF8ToTypeValue(const char* pUTF8Str, void* pValue, uint32_t* pSize,
                            uint32_t typeCode) {
  if (pUTF8Str == nullptr || pSize == nullptr) return kInvalid;
  if (pValue == nullptr && *pSize != 0) return kInvalid;
  const uint32_t type = typeCode & XLT_TYPE_MASK;
  const uint32_t format = typeCode & XLT_FORMAT_MASK;
  if (type == XLT_TYPE_TIME || type > kLastType) {
    *pSize = 0;
    return kBadArgument;
  }
  if (const uint32_t width = widthOf(type); width != 0) {
    const bool room = *pSize >= width;
    *pSize = width;
    if (!room) return kTooSmall;
    return readFixed(pUTF8Str, type, format, pValue);
  }
  uint32_t count = 0;
  switch (type) {
    case XLT_TYPE_BINARY:
      if (format == XLT_FORMAT_DEFAULT) {
        auto block = decodeHex(pUTF8Str, &count);
        return storeBlock(std::move(block), count, pValue, pSize);
      }
      if (format == XLT_FORMAT_HEX) {
        auto block = decodeHexList(pUTF8Str, &count);
        return storeBlock(std::move(block), count, pValue, pSize);
      }
      return kBadArgument;
    case XLT_TYPE_BYTES6: {
      auto block = decodeHex(pUTF8Str, &count);
      return storeBlock(std::move(block), count, pValue, pSize);
    }
    case XLT_TYPE_ASTRING: {
      const size_t len = std::strlen(pUTF8Str);
      if (len >= UINT32_MAX) return kTooSmall;
      const bool room = *pSize > len;
      *pSize = static_cast<uint32_t>(len + 1);
      if (!room) return kTooSmall;
      std::memcpy(pValue, pUTF8Str, len + 1);
      return kSuccess;
    }
    case XLT_TYPE_USTRING:
      return UTF8StrToUCS2Str(static_cast<uint16_t*>(pValue), pSize, pUTF8Str);
    default:
      return kBadArgument;
  }
}

}  // extern "C"
