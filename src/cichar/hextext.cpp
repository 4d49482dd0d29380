// hextext.cpp - binary data as hexadecimal text and back, and escaped UCS-2 text.
//
// The dump is built line by line: each 16-byte line is formatted into an
// 81-character buffer (offset, hex columns with ':' before bytes 4, 8 and
// 12, printable column, space, CR LF) and appended whole, so a short last
// line keeps the full width.  Builders that collect text in a sized string
// check strLen after each append: a block that could not grow would
// otherwise give a cut text reported as success.  A dump that fails leaves
// the caller's string as it found it.
//
// The readers never write past the block they allocate: values beyond it
// are dropped.  UTF8HexListToBinary splits with strtok_r, which keeps its
// position in the call, so it runs beside other threads and strtok users.
#include <zkvqat/cichar.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"

namespace {

constexpr int32_t kSuccess = SM_STATUS_SUCCESS;
constexpr int32_t kUnsuccessful = SM_STATUS_UNSUCCESSFUL;

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

constexpr uint32_t kLineBytes = 16;
constexpr uint32_t kLineChars = 81;
constexpr uint32_t kHexColumn = 12;
constexpr uint32_t kTextColumn = 62;
constexpr uint32_t kDumpStartSize = 2048;
constexpr uint32_t kEscapeStartSize = 6144;

// Owns a sized UTF-8 string for the length of a call unless released.
class SSUTF8Guard {
 public:
  explicit SSUTF8Guard(uint32_t size) noexcept { SSUTF8StrAlloc(&rec_, size); }
  SSUTF8Guard(const SSUTF8Guard&) = delete;
  SSUTF8Guard& operator=(const SSUTF8Guard&) = delete;
  ~SSUTF8Guard() { SSUTF8StrFree(&rec_); }
  SSUTF8Str& get() noexcept { return rec_; }
  char* release() noexcept {
    char* p = rec_.pStr;
    rec_.pStr = nullptr;
    return p;
  }

 private:
  SSUTF8Str rec_{nullptr, 0, 0};
};

inline void putHexByte(char* out, unsigned char b) {
  out[0] = kUpperHex[b >> 4];
  out[1] = kUpperHex[b & 0xF];
}

void formatDumpLine(char (&line)[kLineChars], const unsigned char* bytes, uint32_t count,
                    uint32_t offset) {
  std::memset(line, ' ', sizeof line);
  line[0] = '0';
  line[1] = 'x';
  for (int i = 7; i >= 0; --i) {
    line[2 + i] = kUpperHex[offset & 0xF];
    offset >>= 4;
  }
  line[10] = ':';
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t col = kHexColumn + 3 * i;
    if (i != 0 && i % 4 == 0) line[col - 1] = ':';
    putHexByte(line + col, bytes[i]);
    line[kTextColumn + i] =
        (bytes[i] >= 0x20 && bytes[i] <= 0x7A) ? static_cast<char>(bytes[i]) : '.';
  }
  line[79] = '\r';
  line[80] = '\n';
}

// Appends count bytes and tells whether they arrived.
bool appendChecked(SSUTF8Str& rec, const char* text, uint32_t count) {
  const uint32_t before = rec.strLen;
  return SSUTF8StrNCatUTF8Str(&rec, text, count) != nullptr && rec.strLen == before + count;
}

}  // namespace

extern "C" {

int32_t BufToSSUTF8Str(SSUTF8Str* pSSUTF8Str, const void* pData, uint32_t dataLen,
                       uint32_t baseOffset) {
  if (pData == nullptr || dataLen == 0) return kSuccess;
  if (pSSUTF8Str == nullptr) return kUnsuccessful;
  const auto* bytes = static_cast<const unsigned char*>(pData);
  const uint32_t start = pSSUTF8Str->strLen;
  char line[kLineChars];
  for (uint32_t off = 0; off < dataLen;) {
    const uint32_t count = dataLen - off < kLineBytes ? dataLen - off : kLineBytes;
    formatDumpLine(line, bytes + off, count, baseOffset + off);
    if (!appendChecked(*pSSUTF8Str, line, kLineChars)) {
      // The lines that went in are taken out again: the string holds the
      // whole dump or none of it.
      if (pSSUTF8Str->pStr != nullptr && pSSUTF8Str->strLen > start) {
        pSSUTF8Str->strLen = start;
        pSSUTF8Str->pStr[start] = '\0';
      }
      return kUnsuccessful;
    }
    off += count;
  }
  return kSuccess;
}

int32_t BufToSSUCS2Str(SSUCS2Str* pSSUCS2Str, const void* pData, uint32_t dataLen,
                       uint32_t baseOffset) {
  SSUTF8Guard dump(kDumpStartSize);
  if (dump.get().pStr == nullptr) return SM_STATUS_NO_MEMORY;
  if (BufToSSUTF8Str(&dump.get(), pData, dataLen, baseOffset) != kSuccess) return kUnsuccessful;
  if (pSSUCS2Str == nullptr) return kUnsuccessful;
  // The dump is ASCII, one unit per byte: anything less did not arrive.
  const uint32_t before = pSSUCS2Str->strLen;
  if (SSUCS2StrCatSSUTF8Str(pSSUCS2Str, &dump.get()) == nullptr) return kUnsuccessful;
  if (pSSUCS2Str->strLen != before + dump.get().strLen) return kUnsuccessful;
  return kSuccess;
}

char* BinaryToUTF8HexDump(const void* pData, uint32_t* pSize, uint32_t baseOffset) {
  if (pSize == nullptr) return nullptr;
  SSUTF8Guard dump(kDumpStartSize);
  if (dump.get().pStr == nullptr) return nullptr;
  if (BufToSSUTF8Str(&dump.get(), pData, *pSize, baseOffset) != kSuccess) return nullptr;
  *pSize = dump.get().strLen + 1;
  return dump.release();
}

char* BinaryToUTF8HexList(const void* pData, uint32_t* pSize) {
  if (pData == nullptr || pSize == nullptr || *pSize == 0) return nullptr;
  const uint64_t n = *pSize;
  if (5 * n > UINT32_MAX) return nullptr;
  auto text = zkvqat::HeapPtr<char>::allocate(static_cast<size_t>(5 * n + 1));
  if (!text) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(pData);
  char* out = text.get();
  for (uint64_t i = 0; i < n; ++i, out += 5) {
    out[0] = '0';
    out[1] = 'x';
    putHexByte(out + 2, bytes[i]);
    out[4] = ',';
  }
  out[-1] = '\0';  // the last comma
  *pSize = static_cast<uint32_t>(5 * n);
  return text.release();
}

char* BinaryToUTF8Hex(const void* pData, uint32_t* pSize) {
  if (pData == nullptr || pSize == nullptr || *pSize == 0) return nullptr;
  const uint64_t n = *pSize;
  if (2 * n > UINT32_MAX) return nullptr;
  auto text = zkvqat::HeapPtr<char>::allocate(static_cast<size_t>(2 * n + 1));
  if (!text) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(pData);
  for (uint64_t i = 0; i < n; ++i) putHexByte(text.get() + 2 * i, bytes[i]);
  text[static_cast<size_t>(2 * n)] = '\0';
  *pSize = static_cast<uint32_t>(2 * n);
  return text.release();
}

uint8_t* UTF8HexListToBinary(char* pHexList, uint32_t* pSize) {
  if (pHexList == nullptr || pSize == nullptr) return nullptr;
  if (*pSize % 5 != 0) return nullptr;
  const uint32_t capacity = *pSize / 5;
  auto block = zkvqat::HeapPtr<uint8_t>::allocate(capacity);
  if (!block) return nullptr;
  uint32_t stored = 0;
  // strtok_r splits as strtok does but keeps its position here, not for the
  // whole process: other threads and the caller's own strtok go on undisturbed.
  char* position = nullptr;
  for (char* piece = strtok_r(pHexList, ",", &position); piece != nullptr && stored < capacity;) {
    // Read as "%x" reads it (blanks, a sign, a 0x), but in 64 bits on every
    // build: a positive number beyond 32 bits is above 255 too, where the
    // 32-bit read kept only part of it.
    char* end = nullptr;
    const long long wide = std::strtoll(piece, &end, 16);
    if (end == piece) break;
    if (wide > static_cast<long long>(UINT32_MAX)) {
      *pSize = 0;
      return nullptr;
    }
    const auto value = static_cast<uint32_t>(wide);
    // Compared as a signed number: "-1" reads as all ones and passes.
    if (static_cast<int32_t>(value) > 255) {
      *pSize = 0;
      return nullptr;
    }
    block[stored++] = static_cast<uint8_t>(value);
    // Values beyond the block are dropped, and their commas left in place.
    if (stored < capacity) piece = strtok_r(nullptr, ",", &position);
  }
  *pSize = stored;
  return block.release();
}

uint8_t* UTF8HexToBinary(const char* pHex, uint32_t* pSize) {
  if (pHex == nullptr || pSize == nullptr) return nullptr;
  const uint32_t capacity = *pSize / 2 + 1;
  auto block = zkvqat::HeapPtr<uint8_t>::allocate(capacity);
  if (!block) return nullptr;
  uint32_t stored = 0;
  for (const char* p = pHex; stored < capacity && p[0] != '\0'; p += 2) {
    const char pair[3] = {p[0], p[1], '\0'};
    unsigned int value;
    // NOLINTNEXTLINE(cert-err34-c): two digits cannot overflow; no number ends the text
    if (std::sscanf(pair, "%x", &value) != 1) break;
    block[stored++] = static_cast<uint8_t>(value);
    if (p[1] == '\0') break;  // a last single digit ends the text
  }
  *pSize = stored;
  return block.release();
}

int32_t UCS2ToEscape(char* pEscStr, uint32_t* pSize, const uint16_t* pUCS2Str) {
  if (pUCS2Str == nullptr) return SM_STATUS_BAD_ARGUMENT;
  SSUTF8Guard text(kEscapeStartSize);
  SSUTF8Str& rec = text.get();
  if (rec.pStr == nullptr) return kUnsuccessful;
  for (const uint16_t* p = pUCS2Str; *p != 0; ++p) {
    const uint16_t u = *p;
    char piece[6];
    uint32_t len = 2;
    piece[0] = '\\';
    switch (u) {
      case 0x09:
        piece[1] = 't';
        break;
      case 0x0A:
        piece[1] = 'n';
        break;
      case 0x0D:
        piece[1] = 'r';
        break;
      case 0x5C:
        piece[1] = '\\';
        break;
      default:
        if (u >= 0x20 && u <= 0x7F) {
          piece[0] = static_cast<char>(u);
          len = 1;
        } else {
          piece[1] = 'u';
          for (int i = 0; i < 4; ++i) piece[2 + i] = kLowerHex[(u >> (12 - 4 * i)) & 0xF];
          len = 6;
        }
    }
    if (!appendChecked(rec, piece, len)) return kUnsuccessful;
  }
  const uint32_t need = rec.strLen + 1;
  if (pSize != nullptr) {
    if (*pSize < need) {
      *pSize = need;
      return SM_STATUS_BUFFER_TOO_SMALL;
    }
    *pSize = need;
  }
  if (pEscStr != nullptr) std::memcpy(pEscStr, rec.pStr, need);
  return kSuccess;
}

}  // extern "C"
