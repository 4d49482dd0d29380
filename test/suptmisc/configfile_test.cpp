// configfile_test.cpp - the key=value reader SUPTMiscIPCGetConfigUTF8Value.
//
// Each case writes a file text, looks up one key with a default and compares
// the result with the expected value (or the default when the key is not
// defined).  The long-line cases pin where the 8450-character pieces fall.

#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace {

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using Value = std::unique_ptr<char, FreeDeleter>;

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zkvqat-config.XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = tmpl;
  }
  void TearDown() override { unlink(path_.c_str()); }

  void Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }
  Value Get(const char* key, const char* dflt) {
    return Value(SUPTMiscIPCGetConfigUTF8Value(path_.c_str(), key, dflt));
  }

  struct LineCase {
    const char* name;
    std::string text;
    const char* key;
    std::optional<std::string> value;  // nullopt: the key is not defined
  };
  // Writes each case's text and looks its key up with the default "DEFAULT".
  void ExpectValues(std::span<const LineCase> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Write(c.text);
      const Value got = Get(c.key, "DEFAULT");
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::string(got.get()), c.value.value_or("DEFAULT"));
    }
  }

  std::string path_;
};

constexpr size_t kPiece = 8450;

TEST_F(ConfigFile, LineRules) {
  const LineCase cases[] = {
      {"plain", "key=value\n", "key", "value"},
      {"blanks around", "  key=value  \n", "key", "value"},
      {"tab after value", "key=  value\t\n", "key", "value"},
      {"tab before key, no final line feed", "\tkey=value", "key", "value"},
      {"blank before = belongs to key", "key = value\n", "key", std::nullopt},
      {"key with its blank", "key = value\n", "key ", "value"},
      {"case matters", "KEY=value\n", "key", std::nullopt},
      {"longer key is another key", "keyx=1\nxkey=2\n", "key", std::nullopt},
      {"shorter key is another key", "key=1\n", "ke", std::nullopt},
      {"= in value", "key=a=b\n", "key", "a=b"},
      {"; and # in value", "key=x ; y # z\n", "key", "x ; y # z"},
      {"empty value", "key=\n", "key", ""},
      {"blank value", "key=   \n", "key", ""},
      {"carriage return stays", "key=value\r\n", "key", "value\r"},
      {"blanks before carriage return stay", "key=value \r\n", "key", "value \r"},
      {"carriage return alone is the value", "key=\r\n", "key", "\r"},
      {"only spaces and tabs are blanks", "\vkey=v\nkey=\vv\n", "key", "\vv"},
      {"first definition wins", "key=first\nkey=second\n", "key", "first"},
      {"comments never match", ";key=a\n#key=b\n #key=c\n\t;key=d\n", "key", std::nullopt},
      {"after comments", ";key=a\n#key=b\n #key=c\n\t;key=d\nkey=e\n", "key", "e"},
      {"headers, blanks, text skipped", "[main]\n\n  \nkey\nother=1\nkey=v\n", "key", "v"},
      {"empty file", "", "key", std::nullopt},
  };
  ExpectValues(cases);
}

TEST_F(ConfigFile, LongLinesAreReadInPieces) {
  const LineCase cases[] = {
      // A comment of exactly one piece ends there: the rest is a line of its own.
      {"comment ends at the piece", "#" + std::string(kPiece - 1, 'x') + "key=tail\n", "key",
       "tail"},
      // One character more and the key no longer starts a piece.
      {"key split by the piece", "#" + std::string(kPiece, 'x') + "key=tail\n", "key",
       std::nullopt},
      // A long value is cut at the piece; the rest of the line has no "=".
      {"value cut at the piece", "key=" + std::string(9000, 'v') + "\n", "key",
       std::string(kPiece - 4, 'v')},
      // A line of exactly one piece plus its line feed is whole.
      {"exact piece", "key=" + std::string(kPiece - 4, 'v') + "\nnext=1\n", "key",
       std::string(kPiece - 4, 'v')},
      {"key after a long line", std::string(20000, 'y') + "\nkey=v\n", "key", "v"},
  };
  ExpectValues(cases);
}

TEST_F(ConfigFile, DefaultIsAFreshCopy) {
  Write("other=1\n");
  const char dflt[] = "fallback";
  const Value got = Get("key", dflt);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got.get(), "fallback");
  EXPECT_NE(got.get(), dflt);
}

TEST_F(ConfigFile, NoValueAndNoDefaultIsNull) {
  Write("other=1\n");
  EXPECT_EQ(Get("key", nullptr), nullptr);
  // A defined key needs no default.
  Write("key=1\n");
  const Value got = Get("key", nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got.get(), "1");
}

TEST_F(ConfigFile, NullKeyMatchesNoLine) {
  Write("=v\nkey=v\n");
  const Value got = Get(nullptr, "DEFAULT");
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got.get(), "DEFAULT");
  EXPECT_EQ(Get(nullptr, nullptr), nullptr);
}

TEST_F(ConfigFile, MissingFileGivesTheDefault) {
  unlink(path_.c_str());
  Value got(SUPTMiscIPCGetConfigUTF8Value(path_.c_str(), "key", "DEFAULT"));
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got.get(), "DEFAULT");
  EXPECT_EQ(Value(SUPTMiscIPCGetConfigUTF8Value(path_.c_str(), "key", nullptr)), nullptr);
  got.reset(SUPTMiscIPCGetConfigUTF8Value(nullptr, "key", "DEFAULT"));
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got.get(), "DEFAULT");
}

}  // namespace
