// md5key_test.cpp - string keys from SUPTMiscGetUTF8MD5KeyFromStr.
//
// A key is the MD5 digest of the string's bytes and its terminating zero, as
// 32 upper-case hexadecimal digits; the size protocol follows the library's
// caller-buffer convention.

#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {

// Upper-case hex of OpenSSL's MD5 of the string with its terminator.
std::string ReferenceKey(const std::string& s) {
  unsigned char d[16];
  unsigned int len = 0;
  EXPECT_EQ(EVP_Digest(s.c_str(), s.size() + 1, d, &len, EVP_md5(), nullptr), 1);
  std::string hex;
  for (unsigned char b : d) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

TEST(MD5Key, KeyIsTheDigestOfTheStringAndItsTerminator) {
  struct Case {
    const char* str;
    const char* key;
  };
  const Case cases[] = {
      {"", "93B885ADFE0DA089CDF634904FD59F71"},     // MD5 of the one byte 0x00
      {"abc", "147A664A2CA9410911E61986D3F0D52A"},  // MD5 of a, b, c, 0x00
      {"ABC", "E5457685F188E6BC17F3294371EE8DE5"},  // no case folding
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       "8B572A477939364AD484EB7F4FBD0BE4"},  // bytes as they stand
  };
  for (const Case& c : cases) {
    char key[33];
    uint32_t size = sizeof key;
    ASSERT_EQ(SUPTMiscGetUTF8MD5KeyFromStr(c.str, key, &size), SM_STATUS_SUCCESS) << c.str;
    EXPECT_STREQ(key, c.key) << '"' << c.str << '"';
    EXPECT_EQ(size, 33u);
  }
}

TEST(MD5Key, AlwaysThirtyTwoUpperCaseDigits) {
  const uint32_t seed = 0x6b6579;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int n = 0; n < 300; ++n) {
    std::string s(rng() % 300, '\0');
    for (auto& ch : s) ch = static_cast<char>(1 + rng() % 255);
    char key[40];
    uint32_t size = sizeof key;
    ASSERT_EQ(SUPTMiscGetUTF8MD5KeyFromStr(s.c_str(), key, &size), SM_STATUS_SUCCESS);
    ASSERT_EQ(std::strlen(key), 32u);
    for (int i = 0; i < 32; ++i)
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(key[i])) ||
                  (key[i] >= 'A' && key[i] <= 'F'))
          << key;
    ASSERT_EQ(key, ReferenceKey(s)) << "length " << s.size();
  }
}

TEST(MD5Key, BufferSizes) {
  struct Case {
    uint32_t size;
    int32_t status;
  };
  const Case cases[] = {
      {0, SM_STATUS_BUFFER_TOO_SMALL},  {1, SM_STATUS_BUFFER_TOO_SMALL},
      {32, SM_STATUS_BUFFER_TOO_SMALL}, {33, SM_STATUS_SUCCESS},
      {34, SM_STATUS_SUCCESS},          {1000, SM_STATUS_SUCCESS},
  };
  for (const Case& c : cases) {
    char key[1000];
    std::memset(key, 'x', sizeof key);
    uint32_t size = c.size;
    EXPECT_EQ(SUPTMiscGetUTF8MD5KeyFromStr("abc", key, &size), c.status) << c.size;
    EXPECT_EQ(size, 33u) << c.size;
    if (c.status == SM_STATUS_SUCCESS) {
      EXPECT_STREQ(key, "147A664A2CA9410911E61986D3F0D52A");
      // Nothing beyond the key and its terminator is written.
      EXPECT_EQ(key[33], 'x');
    } else {
      for (char ch : key) ASSERT_EQ(ch, 'x') << "output touched with size " << c.size;
    }
  }
}

TEST(MD5Key, NullArguments) {
  char key[33];
  std::memset(key, 'x', sizeof key);
  uint32_t size = sizeof key;
  EXPECT_EQ(SUPTMiscGetUTF8MD5KeyFromStr(nullptr, key, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SUPTMiscGetUTF8MD5KeyFromStr("abc", nullptr, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(size, 33u);
  EXPECT_EQ(SUPTMiscGetUTF8MD5KeyFromStr("abc", key, nullptr), SM_STATUS_INVALID_PARAMETER);
  for (char ch : key) EXPECT_EQ(ch, 'x');
}

}  // namespace
