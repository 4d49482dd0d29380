// langid_test.cpp - language identifiers and locale names, both ways, and the
// machine's language from "LANG".  Every test case runs in its own process,
// so setting "LANG" here touches no other case.

#include <zkvqat/lxconv.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Language {
  const char* name;
  uint32_t id;
};
constexpr Language kTable[] = {
    {"es", 0x040A}, {"de", 0x0407}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"fr", 0x040C},
    {"ja", 0x0411}, {"ko", 0x0812}, {"pt_BR", 0x0416}, {"zh", 0x0804},    {"zh_TW", 0x0404},
};
// Status for a failed lookup. The returned identifier is then 0x0409, the same as for a real
// "en_US", so only the status tells the two apart.
constexpr uint32_t kNotInTable = 0xFFFFFFFF;

TEST(LangID, TableBothWays) {
  for (const auto& lang : kTable) {
    SCOPED_TRACE(lang.name);
    uint32_t status = 123;
    EXPECT_EQ(GetLangIDFromLocaleName(lang.name, &status), lang.id);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(GetLocaleNameFromLangID(lang.id), lang.name);
  }
}

// Names must match in full and in case: an encoding suffix, a leading blank or "zh_tw" for "zh_TW"
// all miss the table and fall back to the default.
TEST(LangID, NamesNotInTheTable) {
  for (const char* name : {"EN_GB", "", "ja_JP.eucJP", "en_US.UTF-8", "en", "zh_tw", "C", " ja"}) {
    SCOPED_TRACE(name);
    uint32_t status = 0;
    EXPECT_EQ(GetLangIDFromLocaleName(name, &status), 0x0409u);
    EXPECT_EQ(status, kNotInTable);
  }
  uint32_t status = 0;
  EXPECT_EQ(GetLangIDFromLocaleName(nullptr, &status), 0x0409u);
  EXPECT_EQ(status, kNotInTable);
  // The status pointer may be null when the caller does not need to know whether the name was
  // found.
  EXPECT_EQ(GetLangIDFromLocaleName("ko", nullptr), 0x0812u);
}

TEST(LangID, IdentifiersNotInTheTableGiveTheDefault) {
  for (uint32_t id : {0x0412u, 0u, 0x0009u, 0x10409u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    EXPECT_STREQ(GetLocaleNameFromLangID(id), "en_US");
  }
}

// The value of "LANG" goes through the same exact match, so "ja_JP.eucJP" gives the default and
// not Japanese.
TEST(LangID, LocalLanguageFromLang) {
  const Language cases[] = {
      {"ja", 0x0411},          {"zh_TW", 0x0404}, {"ja_JP.eucJP", 0x0409},
      {"en_US.UTF-8", 0x0409}, {"", 0x0409},      {"de", 0x0407},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(setenv("LANG", c.name, 1), 0);
    EXPECT_EQ(GetLocalLanguageID(), c.id);
    char* name = GetOSLocaleName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, GetLocaleNameFromLangID(c.id));
    // The name must be a copy of its own, since the caller releases it with free().
    EXPECT_NE(name, GetLocaleNameFromLangID(c.id));
    std::free(name);
  }
}

TEST(LangID, LangUnset) {
  ASSERT_EQ(unsetenv("LANG"), 0);
  EXPECT_EQ(GetLocalLanguageID(), 0x0409u);
  char* name = GetOSLocaleName();
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "en_US");
  std::free(name);
}

}  // namespace
