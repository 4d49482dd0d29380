// langid.cpp - numeric language identifiers and locale names.
//
// One constant table serves both directions; names are tested in its order
// and compared whole and case-sensitively, so a locale with an encoding or a
// region beyond the table's form ("ja_JP.eucJP") is not in the table and
// maps to the default, "en_US".  The environment is only read.
#include <zkvqat/lxconv.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Language {
  const char* name;
  uint32_t id;
};

constexpr Language kLanguages[] = {
    {"es", 0x040A}, {"de", 0x0407}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"fr", 0x040C},
    {"ja", 0x0411}, {"ko", 0x0812}, {"pt_BR", 0x0416}, {"zh", 0x0804},    {"zh_TW", 0x0404},
};

constexpr uint32_t kDefaultID = 0x0409;
constexpr char kDefaultName[] = "en_US";
constexpr uint32_t kNotInTable = 0xFFFFFFFF;

}  // namespace

extern "C" {

uint32_t GetLangIDFromLocaleName(const char* pLocaleName, uint32_t* pStatus) {
  if (pStatus != nullptr) *pStatus = 0;
  if (pLocaleName != nullptr) {
    for (const auto& lang : kLanguages) {
      if (std::strcmp(lang.name, pLocaleName) == 0) return lang.id;
    }
  }
  if (pStatus != nullptr) *pStatus = kNotInTable;
  return kDefaultID;
}

const char* GetLocaleNameFromLangID(uint32_t langID) {
  for (const auto& lang : kLanguages) {
    if (lang.id == langID) return lang.name;
  }
  return kDefaultName;
}

uint32_t GetLocalLanguageID(void) {
  const char* lang = std::getenv("LANG");
  if (lang == nullptr) return kDefaultID;
  uint32_t status = 0;
  return GetLangIDFromLocaleName(lang, &status);
}

char* GetOSLocaleName(void) {
  const char* name = GetLocaleNameFromLangID(GetLocalLanguageID());
  const size_t size = std::strlen(name) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, name, size);
  return copy;
}

}  // extern "C"
