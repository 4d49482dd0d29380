// initext_test.cpp - INI values as new text (ReadINISectionKeyUTF8Value)
// and as numbers named in a caller's table (ReadINIEnums32Value).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

using IniText = IniTest;

struct Text {
  bool null;
  std::string text;
  uint32_t size;
};

Text ReadText(const char* key, const char* def, const std::string& path) {
  uint32_t size = 12345;
  char* p = ReadINISectionKeyUTF8Value("s", key, def, &size, path.c_str(), 1);
  Text t{p == nullptr, p ? p : "", size};
  std::free(p);
  return t;
}

TEST_F(IniText, TextValuesAndTheirDefaults) {
  Spit(path(), "[s]\nk=value\ne=\n");
  const std::string long8192(8192, 'd');
  const std::string long8193(8193, 'd');
  struct Case {
    const char* what;
    const char* key;
    const char* def;
    bool null;
    std::string text;
    uint32_t size;
  } cases[] = {
      {"stored value", "k", "dflt", false, "value", 6},
      {"empty value", "e", nullptr, false, "", 1},
      {"absent key, default", "x", "dflt", false, "dflt", 5},
      {"absent key, empty default", "x", "", false, "", 1},
      {"absent key, no default", "x", nullptr, true, "", 0},
      {"absent key, longest default", "x", long8192.c_str(), false, long8192, 8193},
      // Cut by the engine to 8192 characters: not the default whole.
      {"absent key, default too long", "x", long8193.c_str(), true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text t = ReadText(c.key, c.def, path());
    EXPECT_EQ(t.null, c.null);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.size, c.size);
  }
  // The size may be left out.
  char* p = ReadINISectionKeyUTF8Value("s", "k", nullptr, nullptr, path().c_str(), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "value");
  std::free(p);
}

// The engine applies no default to a file it could not open, so there is
// no text to return, whatever the default's length: a default of 8192
// characters has the size the engine leaves untouched, and must not make
// the untouched buffer pass for it.
TEST_F(IniText, AMissingFileGivesNullEvenWithADefault) {
  const std::string long8192(8192, 'd');
  for (const char* def : {"dflt", long8192.c_str()}) {
    SCOPED_TRACE(std::strlen(def));
    const Text t = ReadText("k", def, path("missing.ini"));
    EXPECT_TRUE(t.null);
    EXPECT_EQ(t.size, 0u);
  }
  uint32_t size = 7;
  EXPECT_EQ(ReadINISectionKeyUTF8Value("s", "k", "dflt", &size, nullptr, 1), nullptr);
  EXPECT_EQ(size, 0u);
}

// A stored value of 8193 characters or more does not fit the 8193-byte
// text: the engine answers SM_STATUS_BUFFER_TOO_SMALL with the size the value
// needs and delivers no default.  A default of the value's length then has
// that same size, and must be neither taken for delivered nor compared
// beyond the buffer (AddressSanitizer reports such a read).
TEST_F(IniText, AValueTooLongForTheTextIsNotTakenForADefaultOfItsLength) {
  for (size_t length : {8193u, 8300u}) {
    SCOPED_TRACE(length);
    Spit(path(), "[s]\nk=" + std::string(length, 'v') + "\n");
    const std::string def(length, 'd');
    const Text t = ReadText("k", def.c_str(), path());
    EXPECT_TRUE(t.null);
    EXPECT_EQ(t.size, 0u);
  }
}

class IniEnums : public IniTest {
 protected:
  int32_t Value(const std::string& text, uint16_t listFlag) {
    Spit(path(), "[s]\nk=" + text + "\n");
    return ReadINIEnums32Value("s", "k", table_, 3, listFlag, path().c_str(), 1);
  }
  const INIEnums32Entry table_[3] = {{"", -1, 0}, {"low", 1, 0}, {"high", 2, 0}};
};

TEST_F(IniEnums, NamesMapToTheirRowsValues) {
  struct Case {
    const char* text;
    uint16_t listFlag;
    int32_t value;
  } cases[] = {
      {"HIGH", 0, 2},      {"low", 0, 1},        {"mid", 0, -1},  // no match: row 0
      {"", 0, -1},                                                // row 0's name is not searched
      {"hig", 0, -1},      {"highs", 0, -1},      // the whole name, no prefix either way
      {" low", 0, -1},     {"low, high", 0, -1},  // one name unless the list flag is 1
      {"high", 2, 2},                             // any flag but 1 reads one name
      {"low, high", 1, 3}, {"low,,zzz", 1, 1},   {" High ,\tLOW\r", 1, 3}, {"high,high", 1, 2},
      {"zzz", 1, 0},       {"", 1, 0},           {" , ,", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flag " + std::to_string(c.listFlag));
    EXPECT_EQ(Value(c.text, c.listFlag), c.value);
  }
}

TEST_F(IniEnums, AbsentKeyGivesRowOne) {
  Spit(path(), "[s]\nj=high\n");
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 3, 0, path().c_str(), 1), 1);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 3, 1, path().c_str(), 1), 1);
  EXPECT_EQ(ReadINIEnums32Value("t", "k", table_, 3, 0, path().c_str(), 1), 1);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 3, 0, path("missing.ini").c_str(), 1), 1);
}

TEST_F(IniEnums, InvalidArgumentsGiveInt32Min) {
  Spit(path(), "[s]\nk=high\n");
  const std::string keep = path();
  const char* p = keep.c_str();
  EXPECT_EQ(ReadINIEnums32Value(nullptr, "k", table_, 3, 0, p, 1), INT32_MIN);
  EXPECT_EQ(ReadINIEnums32Value("s", nullptr, table_, 3, 0, p, 1), INT32_MIN);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", nullptr, 3, 0, p, 1), INT32_MIN);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 3, 0, nullptr, 1), INT32_MIN);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 1, 0, p, 1), INT32_MIN);
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 0, 1, p, 1), INT32_MIN);
  // Two rows are enough; rows past the count are not searched.
  EXPECT_EQ(ReadINIEnums32Value("s", "k", table_, 2, 0, p, 1), -1);
}

}  // namespace
}  // namespace zkvqat_test
