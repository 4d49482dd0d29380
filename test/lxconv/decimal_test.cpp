// Decimal text of integers where it is written in pieces: the 64-bit
// writers cut the value into chunks of nine digits, so the values around
// 10^9, 2^32 and 2^32 * 10^9 and those with zero chunks inside are where a
// dropped leading zero or a wrong cut would show; and the typed translation
// writes its 8-, 16- and 32-bit decimal text itself, which must be the text
// of the formatter's "%d" and "%u" to the byte, with the same size reported.
#include <gtest/gtest.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/zkvsnprf.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kOk = SM_STATUS_SUCCESS;
constexpr char kSentinel = '#';

// Powers of ten and their neighbours, the 32- and 64-bit extremes and the
// chunk edges, with a seeded spread over every bit width.
std::vector<uint64_t> Values64() {
  std::vector<uint64_t> v = {0,
                             UINT32_MAX,
                             uint64_t{UINT32_MAX} + 1,
                             uint64_t{UINT32_MAX} * 1000000000u,
                             uint64_t{UINT32_MAX} * 1000000000u + 999999999u,
                             (uint64_t{UINT32_MAX} + 1) * 1000000000u,
                             1000000000000000001u,
                             10000000000000000000u,
                             10000000000000000001u,
                             12000000000000000034u,
                             INT64_MAX,
                             uint64_t{INT64_MAX} + 1,
                             UINT64_MAX};
  for (uint64_t p = 1; p <= UINT64_MAX / 10; p *= 10) {
    v.push_back(p - 1);
    v.push_back(p);
    v.push_back(p + 1);
  }
  v.push_back(10000000000000000000u - 1);
  std::mt19937_64 gen(20240611);
  for (int bits = 1; bits <= 64; ++bits)
    for (int i = 0; i < 8; ++i) v.push_back(gen() >> (64 - bits));
  return v;
}

TEST(DecimalText, SixtyFourBitWritersAcrossTheChunks) {
  for (const uint64_t u : Values64()) {
    SCOPED_TRACE(u);
    const std::string expected = std::to_string(u);
    char buf[24];
    std::memset(buf, kSentinel, sizeof buf);
    EXPECT_EQ(UnSigned64ToASCII(buf, u), buf);
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(buf[expected.size() + 1], kSentinel);

    const auto s = static_cast<int64_t>(u);
    std::memset(buf, kSentinel, sizeof buf);
    Signed64ToASCII(buf, s);
    EXPECT_EQ(std::string(buf), std::to_string(s));

    // Through the translation, which writes with them.
    char text[40];
    uint32_t size = sizeof text;
    ASSERT_EQ(XLTTypeValueToUTF8(&u, sizeof u, text, &size, XLT_TYPE_U64), kOk);
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(size, expected.size() + 1);
    size = sizeof text;
    ASSERT_EQ(XLTTypeValueToUTF8(&s, sizeof s, text, &size, XLT_TYPE_S64), kOk);
    EXPECT_EQ(std::string(text), std::to_string(s));
    EXPECT_EQ(size, std::to_string(s).size() + 1);
  }
}

TEST(DecimalText, NarrowIntegersWriteTheFormattersText) {
  struct Type {
    uint32_t type;
    bool isSigned;
    int width;      // bytes of the value
    uint32_t room;  // the capacity the type demands
  };
  const Type types[] = {
      {XLT_TYPE_S8, true, 1, 17},  {XLT_TYPE_S16, true, 2, 17},  {XLT_TYPE_S32, true, 4, 17},
      {XLT_TYPE_U8, false, 1, 16}, {XLT_TYPE_U16, false, 2, 16}, {XLT_TYPE_U32, false, 4, 16},
  };
  // The default, the decimal and an unnamed format all write decimal.
  const uint32_t formats[] = {XLT_FORMAT_DEFAULT, XLT_FORMAT_DECIMAL, 0x0500};
  std::vector<uint32_t> values = {0,      1,          INT8_MAX,  0x80,        UINT8_MAX, INT16_MAX,
                                  0x8000, UINT16_MAX, INT32_MAX, 0x80000000u, UINT32_MAX};
  for (uint64_t p = 10; p <= 1000000000u; p *= 10) {
    const auto p32 = static_cast<uint32_t>(p);
    // p - 1, p, -p and -(p - 1) as 32 bits
    for (const uint32_t v : {p32 - 1, p32, 0u - p32, 1u - p32}) values.push_back(v);
  }
  std::mt19937 gen(977);
  for (int i = 0; i < 200; ++i) values.push_back(gen());

  for (const Type& t : types) {
    for (const uint32_t format : formats) {
      for (const uint32_t bits : values) {
        SCOPED_TRACE(testing::Message()
                     << "type " << t.type << " format " << format << " bits " << bits);
        // The value as the caller stores it: the low bytes of the 32 bits.
        uint8_t value[4];
        int32_t widened;
        if (t.width == 1) {
          const auto v = static_cast<uint8_t>(bits);
          std::memcpy(value, &v, 1);
          widened = t.isSigned ? int32_t{static_cast<int8_t>(v)} : int32_t{v};
        } else if (t.width == 2) {
          const auto v = static_cast<uint16_t>(bits);
          std::memcpy(value, &v, 2);
          widened = t.isSigned ? int32_t{static_cast<int16_t>(v)} : int32_t{v};
        } else {
          std::memcpy(value, &bits, 4);
          widened = static_cast<int32_t>(bits);
        }
        char expected[24];
        const int32_t len = t.isSigned ? OSsnprintf(expected, sizeof expected, "%d", widened)
                                       : OSsnprintf(expected, sizeof expected, "%u",
                                                    static_cast<uint32_t>(widened));

        // Exactly the demanded room, the byte after it watched.
        char text[24];
        std::memset(text, kSentinel, sizeof text);
        uint32_t size = t.room;
        ASSERT_EQ(
            XLTTypeValueToUTF8(value, static_cast<uint32_t>(t.width), text, &size, t.type | format),
            kOk);
        EXPECT_STREQ(text, expected);
        EXPECT_EQ(size, static_cast<uint32_t>(len) + 1);
        EXPECT_EQ(text[t.room], kSentinel);
      }
    }
  }
}

}  // namespace
