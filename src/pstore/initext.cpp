// initext.cpp - INI values as new text and as numbers named in a caller's
// table.
//
// ReadINISectionKeyUTF8Value hands out an 8193-byte allocation, enough for
// any value the engine stores.  It returns a default only when the engine
// delivered it: the engine applies a default to a file it opened and leaves
// the buffer untouched otherwise, so the buffer is compared with the
// default instead of trusting the size alone (a default of 8192 characters
// has the very size the buffer started with).
#include <zkvqat/pstore.h>

#include <zkvqat/cichar.h>
#include <zkvqat/suptmisc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "internal/heap.hpp"

namespace {

constexpr uint32_t kTextCapacity = 8193;
constexpr uint32_t kListFlag = 1;

// The value of the first row from row 1 on whose name equals text without
// regard to case (A to Z only, the same in every locale); found is false
// when none does.  The terminators are compared too, so a name that merely
// begins with the text does not match.
int32_t LookUp(const INIEnums32Entry* table, uint32_t rows, const char* text, bool& found) {
  const auto count = static_cast<uint32_t>(std::strlen(text) + 1);
  for (uint32_t i = 1; i < rows; ++i) {
    if (table[i].pName != nullptr && UTF8Strnicmp(table[i].pName, text, count) == 0) {
      found = true;
      return table[i].value;
    }
  }
  found = false;
  return 0;
}

}  // namespace

extern "C" {

char* ReadINISectionKeyUTF8Value(const char* pSection, const char* pKey, const char* pDefault,
                                 uint32_t* pSize, const char* pPathFileName, uint16_t waitFlag) {
  if (pSize != nullptr) *pSize = 0;
  if (pPathFileName == nullptr) return nullptr;
  auto text = zkvqat::HeapPtr<char>::allocate(kTextCapacity);
  if (!text) return nullptr;
  text[0] = '\0';

  const size_t defaultLength = pDefault != nullptr ? std::strlen(pDefault) : 0;
  const uint32_t defaultSize = pDefault == nullptr ? 0
                               : defaultLength >= UINT32_MAX
                                   ? UINT32_MAX
                                   : static_cast<uint32_t>(defaultLength + 1);
  uint32_t size = kTextCapacity;
  const int32_t status =
      ReadINIPathFileValue(pSection, pKey, INI_VALUE_TYPE_ASTRING, text.get(), &size, pDefault,
                           defaultSize, pPathFileName, waitFlag);
  if (status == SM_STATUS_SUCCESS) {
    if (pSize != nullptr) *pSize = static_cast<uint32_t>(std::strlen(text.get()) + 1);
    return text.release();
  }
  // Only a default that fits the text can have been delivered whole; a
  // value too long for the text reports its own size, which may equal a
  // longer default's.
  if (pDefault != nullptr && defaultSize <= kTextCapacity && size == defaultSize &&
      std::memcmp(text.get(), pDefault, defaultSize) == 0) {
    if (pSize != nullptr) *pSize = size;
    return text.release();
  }
  return nullptr;
}

int32_t ReadINIEnums32Value(const char* pSection, const char* pKey, const INIEnums32Entry* pTable,
                            uint32_t numRows, uint16_t listFlag, const char* pPathFileName,
                            uint16_t waitFlag) {
  if (pSection == nullptr || pKey == nullptr || pTable == nullptr || pPathFileName == nullptr ||
      numRows < 2)
    return INT32_MIN;
  zkvqat::HeapPtr<char> text(
      ReadINISectionKeyUTF8Value(pSection, pKey, nullptr, nullptr, pPathFileName, waitFlag));
  if (!text) return pTable[1].value;

  bool found = false;
  if (listFlag != kListFlag) {
    const int32_t v = LookUp(pTable, numRows, text.get(), found);
    return found ? v : pTable[0].value;
  }
  // Items trimmed, empty ones dropped, each closed by a zero byte and the
  // list by one more.
  zkvqat::HeapPtr<char> items(UTF8ConvertXSVToYSV(text.get(), ',', '\0', nullptr, nullptr));
  if (!items) return INT32_MIN;
  int32_t result = 0;
  for (const char* item = items.get(); *item != '\0'; item += std::strlen(item) + 1)
    result |= LookUp(pTable, numRows, item, found);
  return result;
}

}  // extern "C"
