// ipcnames.cpp - the registry's names and keys for zkvqat ipc (see ipcnames.hpp).
#include "ipcnames.hpp"

#include <cstring>

#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

namespace zkvqat_cli {
namespace {

// Both readers query this one section through the INI engine: a derived name is a key in it, and a
// null key asks for the list of keys.
constexpr const char* kNameSection = "Unique String Name Key Section";

}  // namespace

int32_t ReadRegisteredKey(const char* registry, const char* derived) {
  uint32_t key = 0;
  uint32_t size = sizeof key;
  // Any failed read gives 0 too, so 0 does not tell a missing name from an unreadable registry.
  if (ReadINIFileValue_u32(kNameSection, derived, &key, &size, nullptr, 0, registry, 1) !=
      SM_STATUS_SUCCESS)
    return 0;
  return static_cast<int32_t>(key);
}

int32_t ReadRegisteredNames(const char* registry, std::vector<std::string>& names) {
  std::vector<char> buf(4096);
  for (;;) {
    uint32_t size = static_cast<uint32_t>(buf.size());
    const int32_t st =
        ReadINIFileValue_astring(kNameSection, nullptr, buf.data(), &size, nullptr, 0, registry, 1);
    // Retrying only when the reported size exceeds the buffer keeps the loop from spinning at an
    // unchanged size.
    if (st == SM_STATUS_BUFFER_TOO_SMALL && size > buf.size()) {
      buf.resize(size);
      continue;
    }
    if (st == SM_STATUS_FILE_OPEN_FAILED || st == SM_STATUS_END_OF_FILE ||
        st == SM_STATUS_KEY_NOT_FOUND)
      return SM_STATUS_SUCCESS;
    if (st != SM_STATUS_SUCCESS) return st;
    // Names lie end to end and an empty one closes the list: "a\0b\0\0" appends a, then b.
    for (const char* p = buf.data(); *p != '\0'; p += std::strlen(p) + 1) names.emplace_back(p);
    return SM_STATUS_SUCCESS;
  }
}

}  // namespace zkvqat_cli
