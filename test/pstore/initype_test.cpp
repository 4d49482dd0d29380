// initype_test.cpp - typed INI values: the text each type is stored as and
// read back from, the size rules of writers and readers, defaults, the
// parsing of stored text (truth values, 32-bit limits, doubles in any
// locale), byte blocks at the engine's limits, UCS-2 strings and the
// dispatchers by type number.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the object's bytes in host order, which is how the INI functions take and return values.
// The template argument sets the length: BytesOf<uint16_t>(1) gives 2 bytes, while a bare 1 would
// be deduced as int and give 4.
template <typename T>
Bytes BytesOf(const T& v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// The bytes of a UCS-2 string of ASCII text, its zero unit included.
Bytes UCS2Of(const std::string& text) {
  // Widens each char to one 16-bit unit, which is right for ASCII only. "AB" becomes 0x0041,
  // 0x0042 and the zero unit, 6 bytes; an empty string still has its zero unit and so 2 bytes.
  std::vector<uint16_t> units(text.begin(), text.end());
  units.push_back(0);
  Bytes b(units.size() * 2);
  // The units are copied in host order, so the stored texts expected below, such as "0x41,0x00"
  // for 'A', hold on a little-endian host.
  std::memcpy(b.data(), units.data(), b.size());
  return b;
}

// The file a single value makes when written to a missing file.
std::string FileWith(const std::string& text) {
  // The exact layout the writers give: no spaces around "=", and a newline at the end. Store uses
  // the same layout to place text that no writer would produce.
  return "[s]\nk=" + text + "\n";
}

// The values run from 1 to 9 by position and have to equal the type numbers the dispatchers take,
// so a name inserted in the middle would shift those after it. The refusal test relies on 10 being
// the first number past the end.
enum : uint32_t { kAString = 1, kUString, kBinary, kBooln, kU32, kS32, kU64, kS64, kD64 };

// Store and Read work on the same file, section "s" and key "k", so a test can put raw text in
// place and read it back through the dispatcher under a chosen type.
class IniTypes : public IniTest {
 protected:
  // Reads section "s", key "k" by type into a buffer of capacity bytes that
  // starts out filled with 0x5A; the buffer is returned whole.
  struct Got {
    int32_t status;
    Bytes buf;
    // Holds the capacity before the call and whatever the reader left there after it: the size
    // delivered, the size needed, or 0 when nothing was delivered.
    uint32_t size;
  };
  Got Read(uint32_t type, uint32_t capacity, const void* def = nullptr, uint32_t defSize = 0,
           const char* key = "k") {
    // The capacity goes in through g.size. The fill lets a test tell bytes the reader wrote from
    // bytes it left alone, so the buffer is not cut down to the returned size.
    Got g{0, Bytes(capacity, 0x5A), capacity};
    g.status = ReadINIPathFileValue("s", key, type, g.buf.data(), &g.size, def, defSize,
                                    path().c_str(), 1);
    return g;
  }
  // Goes around the writers, so malformed or unusual text can reach the readers.
  void Store(const std::string& text) { Spit(path(), FileWith(text)); }
};

// Each row is checked in both directions: the value must produce exactly this text, and the text
// must give back the same bytes.
TEST_F(IniTypes, EveryTypeIsStoredAsItsTextAndReadBack) {
  struct Case {
    uint32_t type;
    Bytes value;
    const char* text;
    uint32_t sizeAfterRead;  // for numbers the capacity stays as it was
  } cases[] = {
      {kAString, Bytes{'h', 'i', 0}, "hi", 3},
      {kUString, UCS2Of("AB"), "0x41,0x00,0x42,0x00,0x00,0x00", 6},
      {kUString, UCS2Of(""), "0x00,0x00", 2},
      {kBinary, Bytes{0x01, 0xAB}, "0x01,0xAB", 2},
      {kBinary, Bytes{0x00}, "0x00", 1},
      {kBooln, BytesOf<uint16_t>(1), "TRUE", 2},
      {kBooln, BytesOf<uint16_t>(0), "FALSE", 2},
      {kU32, BytesOf<uint32_t>(4294967295u), "4294967295", 4},
      {kS32, BytesOf<int32_t>(-1), "-1", 4},
      {kS32, BytesOf<int32_t>(INT32_MIN), "-2147483648", 4},
      {kU64, BytesOf<uint64_t>(UINT64_MAX), "18446744073709551615", 8},
      {kS64, BytesOf<int64_t>(-5), "-5", 8},
      {kS64, BytesOf<int64_t>(INT64_MIN), "-9223372036854775808", 8},
      {kS64, BytesOf<int64_t>(INT64_MAX), "9223372036854775807", 8},
      {kD64, BytesOf(1.5), "1.50000000", 8},
      {kD64, BytesOf(0.1), "0.10000000", 8},
      {kD64, BytesOf(-1234.5), "-1234.50000000", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text " + c.text);
    // Each case starts from a missing file, so the file compared below is wholly the work of one
    // write. The result is ignored because there may be no file to remove.
    std::remove(path().c_str());
    ASSERT_EQ(WriteINIPathFileValue("s", "k", c.type, c.value.data(),
                                    static_cast<uint32_t>(c.value.size()), path().c_str(), 1),
              SM_STATUS_SUCCESS);
    EXPECT_EQ(Slurp(path()), FileWith(c.text));
    // The capacity is exactly the value's size. That proves an exact fit is enough, and lets the
    // whole buffer be compared with no filler left at its end.
    const Got g = Read(c.type, static_cast<uint32_t>(c.value.size()));
    EXPECT_EQ(g.status, SM_STATUS_SUCCESS);
    EXPECT_EQ(g.buf, c.value);
    EXPECT_EQ(g.size, c.sizeAfterRead);
  }
}

// Calls each typed function by name, all on one file. The expected contents list the keys in the
// order of the writes, since a new key goes after those already in the section.
TEST_F(IniTypes, TypedFunctionsMatchTheDispatchers) {
  const std::string p = path();
  const uint16_t t = 2;  // any value other than 1 is false
  const uint32_t u = 7;
  const int32_t s = -7;
  // 2^40 is 1099511627776, which needs more than 32 bits, so a cut to 32 bits on the way to or
  // from the text would show.
  const uint64_t ul = 1ull << 40;
  const int64_t sl = -(1ll << 40);
  // 2.25 is exact both in binary and in eight decimals, so the value read back can be compared
  // with ==.
  const double d = 2.25;
  ASSERT_EQ(WriteINIFileValue_booln("s", "t", &t, 2, p.c_str(), 1), SM_STATUS_SUCCESS);
  ASSERT_EQ(WriteINIFileValue_u32("s", "u", &u, 4, p.c_str(), 1), SM_STATUS_SUCCESS);
  ASSERT_EQ(WriteINIFileValue_s32("s", "s", &s, 4, p.c_str(), 1), SM_STATUS_SUCCESS);
  ASSERT_EQ(WriteINIFileValue_u64("s", "ul", &ul, 8, p.c_str(), 1), SM_STATUS_SUCCESS);
  ASSERT_EQ(WriteINIFileValue_s64("s", "sl", &sl, 8, p.c_str(), 1), SM_STATUS_SUCCESS);
  ASSERT_EQ(WriteINIFileValue_d64("s", "d", &d, 8, p.c_str(), 1), SM_STATUS_SUCCESS);
  const uint8_t block[] = {0xFF, 0x10};
  ASSERT_EQ(WriteINIFileValue_binary("s", "b", block, 2, p.c_str(), 1), SM_STATUS_SUCCESS);
  // The two bytes of 0x263A differ, so the expected "0x3A,0x26" also fixes the order in which a
  // unit's bytes are stored, low byte first.
  const uint16_t ucs[] = {0x263A, 0};
  ASSERT_EQ(WriteINIFileValue_ustring("s", "w", ucs, 4, p.c_str(), 1), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(p),
            "[s]\nt=FALSE\nu=7\ns=-7\nul=1099511627776\nsl=-1099511627776\nd=2.25000000\n"
            "b=0xFF,0x10\nw=0x3A,0x26,0x00,0x00\n");

  // Starts at a value other than 0, because the expected result is 0 and an untouched variable
  // must not pass for it.
  uint16_t t2 = 9;
  // One size serves the six reads of numbers and the truth value: 8 is enough for each of them,
  // and a successful read leaves the capacity as it was. The byte block reader, by contrast,
  // replaces it with the length of the block.
  uint32_t u2 = 0, size = 8;
  int32_t s2 = 0;
  uint64_t ul2 = 0;
  int64_t sl2 = 0;
  double d2 = 0;
  uint8_t block2[4] = {};
  uint16_t ucs2[4] = {};
  EXPECT_EQ(ReadINIFileValue_booln("s", "t", &t2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(ReadINIFileValue_u32("s", "u", &u2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(ReadINIFileValue_s32("s", "s", &s2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(ReadINIFileValue_u64("s", "ul", &ul2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(ReadINIFileValue_s64("s", "sl", &sl2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(ReadINIFileValue_d64("s", "d", &d2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(ReadINIFileValue_binary("s", "b", block2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(size, 2u);
  // The block read left 2 here, which as a capacity would be too small for the 4-byte string.
  size = sizeof ucs2;
  EXPECT_EQ(ReadINIFileValue_ustring("s", "w", ucs2, &size, nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(t2, 0);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(ul2, ul);
  EXPECT_EQ(sl2, sl);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(block2[0], 0xFF);
  EXPECT_EQ(block2[1], 0x10);
  EXPECT_EQ(ucs2[0], 0x263A);
  EXPECT_EQ(ucs2[1], 0);
}

TEST_F(IniTypes, DispatchersRefuseTypesOutsideOneToNine) {
  Store("1");
  uint8_t buf[16] = {};
  // The last number has 5, a valid type, in its low byte. A dispatcher that looked at that byte
  // alone would accept it.
  for (uint32_t type : {0u, 10u, 0x100u | kU32}) {
    SCOPED_TRACE(type);
    uint32_t size = sizeof buf;
    EXPECT_EQ(ReadINIPathFileValue("s", "k", type, buf, &size, nullptr, 0, path().c_str(), 1),
              SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(WriteINIPathFileValue("s", "k", type, buf, 4, path().c_str(), 1),
              SM_STATUS_BAD_ARGUMENT);
  }
  EXPECT_EQ(Slurp(path()), FileWith("1"));
}

// The size rules of the writers of numbers and truth values, and the
// deletion by a null value.
TEST_F(IniTypes, NumberWritersCheckArgumentsThenSizes) {
  // Has 8 bytes, enough for the widest type here. The oversized write further down still passes
  // this array, so it depends on the writer taking no more than the type's size.
  const uint8_t value[8] = {1};
  struct Type {
    uint32_t type;
    uint32_t size;
  } types[] = {{kBooln, 2}, {kU32, 4}, {kS32, 4}, {kU64, 8}, {kS64, 8}, {kD64, 8}};
  const std::string p = path();
  for (const Type& t : types) {
    SCOPED_TRACE(t.type);
    // The old text is put back for each type, because the end of the previous round deleted the
    // key.
    Store("old");
    struct Case {
      const char* section;
      const char* key;
      const void* value;
      uint32_t size;
      const char* path;
      int32_t status;
    } cases[] = {
        {nullptr, "k", value, t.size, p.c_str(), SM_STATUS_BAD_ARGUMENT},
        {"s", nullptr, value, t.size, p.c_str(), SM_STATUS_BAD_ARGUMENT},
        {"s", "k", value, t.size, nullptr, SM_STATUS_BAD_ARGUMENT},
        {nullptr, "k", value, 0, p.c_str(), SM_STATUS_BAD_ARGUMENT},  // arguments first
        {"s", "k", value, t.size - 1, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
        {"s", "k", value, 0, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
        {"s", "k", nullptr, 1, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
    };
    for (const Case& c : cases)
      EXPECT_EQ(WriteINIPathFileValue(c.section, c.key, t.type, c.value, c.size, c.path, 1),
                c.status);
    // None of the refused calls may have changed the stored value.
    EXPECT_EQ(Slurp(p), FileWith("old"));
    // A larger size is fine: the type's size of bytes is taken.
    EXPECT_EQ(WriteINIPathFileValue("s", "k", t.type, value, t.size + 100, p.c_str(), 1), 0);
    EXPECT_NE(Slurp(p), FileWith("old"));
    // A null value deletes the key only together with size 0; with size 1 it was refused in the
    // table above. The section header stays when its last key goes.
    EXPECT_EQ(WriteINIPathFileValue("s", "k", t.type, nullptr, 0, p.c_str(), 1), 0);
    EXPECT_EQ(Slurp(p), "[s]\n");
  }
}

// Too small a capacity is a bad argument here, and neither the size nor the buffer changes. The
// byte block reader instead answers SM_STATUS_BUFFER_TOO_SMALL with the size needed.
TEST_F(IniTypes, NumberReadersCheckArgumentsAndCapacity) {
  Store("5");
  uint8_t buf[8];
  uint32_t size;
  struct Type {
    uint32_t type;
    uint32_t size;
  } types[] = {{kBooln, 2}, {kU32, 4}, {kS32, 4}, {kU64, 8}, {kS64, 8}, {kD64, 8}};
  const uint8_t def[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Type& t : types) {
    SCOPED_TRACE(t.type);
    std::memset(buf, 0x5A, sizeof buf);
    size = t.size - 1;
    EXPECT_EQ(ReadINIPathFileValue("s", "k", t.type, buf, &size, def, 8, path().c_str(), 1),
              SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(size, t.size - 1);
    // A sufficient capacity again, so that in each call below the null pointer is the only thing
    // wrong.
    size = t.size;
    EXPECT_EQ(ReadINIPathFileValue("s", "k", t.type, nullptr, &size, def, 8, path().c_str(), 1),
              SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(ReadINIPathFileValue("s", "k", t.type, buf, nullptr, def, 8, path().c_str(), 1),
              SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(ReadINIPathFileValue("s", "k", t.type, buf, &size, def, 8, nullptr, 1),
              SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(size, t.size);
    for (uint8_t b : buf) EXPECT_EQ(b, 0x5A);  // never touched, no default either
  }
}

// A failed read delivers a default of at least the type's size (only the
// type's size of bytes) and still returns the failure.
TEST_F(IniTypes, NumberReadersApplyDefaultsOnEveryFailure) {
  // The bytes are all different and none equals the 0x5A filler, so each position in the buffer
  // shows whether it came from the default. The array is longer than any number type, which makes
  // copying too much visible.
  const uint8_t def[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    uint32_t type;
    uint32_t defSize;
    int32_t status;
    uint32_t size;  // after the read; bytes of def copied = size
  } cases[] = {
      {"absent key", "[s]\nj=1\n", kU32, 4, SM_STATUS_KEY_NOT_FOUND, 4},
      {"absent key, large default", "[s]\nj=1\n", kU32, 12, SM_STATUS_KEY_NOT_FOUND, 4},
      {"absent key, small default", "[s]\nj=1\n", kU32, 3, SM_STATUS_KEY_NOT_FOUND, 0},
      {"absent section", "[t]\nk=1\n", kS64, 8, SM_STATUS_END_OF_FILE, 8},
      {"missing file", "", kD64, 8, SM_STATUS_FILE_OPEN_FAILED, 8},
      {"missing file, no default", "", kD64, 0, SM_STATUS_FILE_OPEN_FAILED, 0},
      {"malformed header", "[bad\n[s]\nk=1\n", kS32, 4, SM_STATUS_FILE_READ_FAILED, 4},
      {"not a truth value", "[s]\nk=Yes\n", kBooln, 2, SM_STATUS_BAD_DATA_SIZE, 2},
      {"truth value, short default", "[s]\nk=Yes\n", kBooln, 1, SM_STATUS_BAD_DATA_SIZE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty file text in a row stands for a missing file, so the previous row's file has to go
    // first.
    std::remove(path().c_str());
    if (!c.file.empty()) Spit(path(), c.file);
    // The capacity of 12 is larger than any type's size. For kU32 with a 12-byte default, bytes 0
    // to 3 must be 1 to 4 and the other eight must still be 0x5A.
    const Got g = Read(c.type, 12, def, c.defSize);
    EXPECT_EQ(g.status, c.status);
    EXPECT_EQ(g.size, c.size);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(g.buf[i], i < c.size ? def[i] : 0x5A) << i;
  }
}

// The word must end at a space or at the end of the text: "True and more" is true, "TRUEx" is
// refused. Numbers are not truth values, so "1" fails as well.
TEST_F(IniTypes, TruthValuesAreTheFirstWordInAnyCase) {
  struct Case {
    const char* text;
    int32_t status;
    uint16_t value;
  } cases[] = {
      {"TRUE", SM_STATUS_SUCCESS, 1},          {" true", SM_STATUS_SUCCESS, 1},
      {"True and more", SM_STATUS_SUCCESS, 1}, {"fAlSe", SM_STATUS_SUCCESS, 0},
      {"   FALSE   ", SM_STATUS_SUCCESS, 0},   {"Yes", SM_STATUS_BAD_DATA_SIZE, 0},
      {"1", SM_STATUS_BAD_DATA_SIZE, 0},       {"TRUEx", SM_STATUS_BAD_DATA_SIZE, 0},
      {"tru", SM_STATUS_BAD_DATA_SIZE, 0},     {"", SM_STATUS_BAD_DATA_SIZE, 0},
      {"    ", SM_STATUS_BAD_DATA_SIZE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    // Neither 0 nor 1, so a value written by a failed read would show. The size is also set anew
    // for each case, because a failure without a default leaves 0 in it.
    uint16_t v = 0x5A5A;
    uint32_t size = 2;
    EXPECT_EQ(ReadINIFileValue_booln("s", "k", &v, &size, nullptr, 0, path().c_str(), 1), c.status);
    if (c.status == SM_STATUS_SUCCESS) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(size, 2u);
    } else {
      EXPECT_EQ(v, 0x5A5A);
      EXPECT_EQ(size, 0u);
    }
  }
  // "Yes" with a default: the default's 16-bit value.
  Store("Yes");
  // The default replaces the 0 in v, yet the status stays the failure. A caller has to look at the
  // size as well as the status to know whether a value arrived.
  const uint16_t def = 1;
  uint16_t v = 0;
  uint32_t size = 2;
  EXPECT_EQ(ReadINIFileValue_booln("s", "k", &v, &size, &def, 2, path().c_str(), 1),
            SM_STATUS_BAD_DATA_SIZE);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(size, 2u);
}

// Stored text is read as the 32-bit platform reads it, on every build: a
// 64-bit "%lu" would cut 4294967296 to 0.
TEST_F(IniTypes, ThirtyTwoBitTextSaturatesLikeThe32BitPlatform) {
  // The unsigned reader negates a "-" number modulo 2^32 if its magnitude fits: "-2147483649"
  // gives 4294967296 - 2147483649 = 2147483647. The magnitude of "-4294967296" does not fit, so it
  // gives the maximum. The signed reader stops at its nearer limit. Digits are decimal, so "0x10"
  // ends at the "x" and gives 0.
  struct Case {
    const char* text;
    uint32_t u32;
    int32_t s32;
  } cases[] = {
      {"42", 42, 42},
      {"  42xyz", 42, 42},
      {"+7", 7, 7},
      {"-1", 4294967295u, -1},
      {"4294967295", 4294967295u, INT32_MAX},
      {"4294967296", 4294967295u, INT32_MAX},
      {"18446744073709551616", 4294967295u, INT32_MAX},
      {"2147483648", 2147483648u, INT32_MAX},
      {"-2147483648", 2147483648u, INT32_MIN},
      {"-2147483649", 2147483647u, INT32_MIN},
      {"-4294967296", 4294967295u, INT32_MIN},
      // Text without a number reads as 0, as the 64-bit readers give.
      {"abc", 0, 0},
      {"", 0, 0},
      {"0x10", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    // Filled with a pattern that no row expects, so the rows that give 0 prove that a 0 was
    // written. Text without a number counts as success, unlike an unknown truth value.
    uint32_t u = 0x5A5A5A5A, size = 4;
    int32_t s = 0x5A5A5A5A;
    EXPECT_EQ(ReadINIFileValue_u32("s", "k", &u, &size, nullptr, 0, path().c_str(), 1), 0);
    EXPECT_EQ(ReadINIFileValue_s32("s", "k", &s, &size, nullptr, 0, path().c_str(), 1), 0);
    EXPECT_EQ(u, c.u32);
    EXPECT_EQ(s, c.s32);
  }
}

TEST_F(IniTypes, SixtyFourBitTextReadsAsTheNumericTextRoutines) {
  // The rules differ from the 32-bit ones: "-5" read as unsigned gives 0 here rather than
  // wrapping, and a number too large for int64_t wraps rather than stopping at the limit, so 2^64
  // - 1 reads as -1.
  struct Case {
    const char* text;
    uint64_t u64;
    int64_t s64;
  } cases[] = {
      {"18446744073709551615", UINT64_MAX, -1},  // both wrap modulo 2^64
      {"9223372036854775807", INT64_MAX, INT64_MAX},
      {"-9223372036854775808", 0, INT64_MIN},  // a "-" gives 0 unsigned
      {"-5", 0, -5},
      {" +12x", 12, 12},
      {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    // Both start at 1, which no row expects, so a result of 0 has to come from the reader.
    uint64_t u = 1;
    int64_t s = 1;
    uint32_t size = 8;
    EXPECT_EQ(ReadINIFileValue_u64("s", "k", &u, &size, nullptr, 0, path().c_str(), 1), 0);
    EXPECT_EQ(ReadINIFileValue_s64("s", "k", &s, &size, nullptr, 0, path().c_str(), 1), 0);
    EXPECT_EQ(u, c.u64);
    EXPECT_EQ(s, c.s64);
  }
}

TEST_F(IniTypes, DoublesReadDecimalTextWithExponents) {
  // The reader takes more than the fixed eight decimals the writer produces, exponents included.
  // It stops at the first character that does not belong to the number, so "3,5" gives 3. The
  // expected values are all exact in binary, which allows the comparison with ==.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2.5e3", 2500.0}, {"1.50000000", 1.5}, {"-0.25", -0.25},
      {"  7", 7.0},      {"3,5", 3.0},  // the decimal point is "." only
      {"abc", 0.0},      {"", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    double v = 99;
    uint32_t size = 8;
    EXPECT_EQ(ReadINIFileValue_d64("s", "k", &v, &size, nullptr, 0, path().c_str(), 1), 0);
    EXPECT_EQ(v, c.value);
  }
}

// A host that sets a locale with a "," decimal point still writes and
// reads the file's "."; each test runs in its own process, so the locale
// set here goes with it.
TEST_F(IniTypes, DoublesIgnoreTheCallersLocale) {
  // Systems name the same locale differently and install different sets, so several spellings are
  // tried. setlocale returns null for one it cannot set, and the first that succeeds stays in
  // force.
  const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  const char* set = nullptr;
  for (const char* name : names)
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  // A locale that was set may still use ".", with which the test would prove nothing, so the
  // decimal point itself is checked. The null test comes first because without a locale there is
  // nothing to check.
  if (set == nullptr || std::strcmp(std::localeconv()->decimal_point, ",") != 0)
    GTEST_SKIP() << "no locale with a \",\" decimal point is installed (locale -a)";
  const double v = 1.5;
  ASSERT_EQ(WriteINIFileValue_d64("s", "k", &v, 8, path().c_str(), 1), 0);
  EXPECT_EQ(Slurp(path()), FileWith("1.50000000"));
  double back = 0;
  uint32_t size = 8;
  EXPECT_EQ(ReadINIFileValue_d64("s", "k", &back, &size, nullptr, 0, path().c_str(), 1), 0);
  EXPECT_EQ(back, 1.5);
  // A reader that followed the locale would give 2.75; reading must stop at the "," and give 2.
  Store("2,75");
  EXPECT_EQ(ReadINIFileValue_d64("s", "k", &back, &size, nullptr, 0, path().c_str(), 1), 0);
  EXPECT_EQ(back, 2.0);
}

// Byte blocks of up to 1638 bytes fit the engine's 8192-character values;
// the writer's own limit is 2048.
TEST_F(IniTypes, ByteBlocksAtTheSizeLimits) {
  // One byte more than the writer's own limit, so the refused write of 2049 bytes still points at
  // that many real bytes.
  Bytes block(2049);
  // Since 7 is odd, the products run through all 256 byte values before repeating, so a shifted or
  // swapped byte in the long block would show.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  const std::string p = path();
  // Each byte takes five characters with its comma, except that the first has no comma: 1638 * 5 -
  // 1 = 8189 characters, within 8192. One byte more would need 8194.
  ASSERT_EQ(WriteINIFileValue_binary("s", "k", block.data(), 1638, p.c_str(), 1), 0);
  std::string list;
  for (size_t i = 0; i < 1638; ++i) {
    char item[8];
    // The comma goes before each item but the first, so the list has none at its end. The longest
    // item is five characters and a zero, which fits the 8 bytes.
    std::snprintf(item, sizeof item, i == 0 ? "0x%02X" : ",0x%02X", block[i]);
    list += item;
  }
  ASSERT_EQ(list.size(), 1638u * 5 - 1);
  const std::string file = Slurp(p);
  EXPECT_EQ(file, FileWith(list));

  // The capacity is larger than the block, so the byte just after the copied ones can be checked
  // for the filler.
  Got g = Read(kBinary, 2048);
  EXPECT_EQ(g.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(g.size, 1638u);
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 1638, g.buf.begin()));
  EXPECT_EQ(g.buf[1638], 0x5A);

  // Too small a buffer: its size is reported, nothing copied, no default.
  const uint8_t def[4] = {9, 9, 9, 9};
  // A default is given on purpose: a value that exists but does not fit must not be replaced by
  // it, even though its 4 bytes would fit.
  g = Read(kBinary, 100, def, 4);
  EXPECT_EQ(g.status, SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(g.size, 1638u);
  EXPECT_EQ(g.buf, Bytes(100, 0x5A));

  // 1639 and 2048 pass the writer's limit and fail on the length of their text, 2049 fails the
  // writer's limit, and 0 is refused because the value is not null.
  for (uint32_t size : {1639u, 2048u, 2049u, 0u}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(WriteINIFileValue_binary("s", "k", block.data(), size, p.c_str(), 1),
              SM_STATUS_BAD_DATA_SIZE);
  }
  EXPECT_EQ(Slurp(p), file);
}

// Null names are reported before a bad size, as with the number writers. Here too a null value
// needs size 0 to delete the key, and with any other size it is an error that leaves the file
// alone.
TEST_F(IniTypes, ByteBlockWriterChecks) {
  const uint8_t b[1] = {1};
  const std::string p = path();
  Store("0x01");
  EXPECT_EQ(WriteINIFileValue_binary(nullptr, "k", b, 1, p.c_str(), 1), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(WriteINIFileValue_binary("s", nullptr, b, 1, p.c_str(), 1), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(WriteINIFileValue_binary("s", "k", b, 1, nullptr, 1), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(WriteINIFileValue_binary(nullptr, "k", b, 0, p.c_str(), 1), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(WriteINIFileValue_binary("s", "k", nullptr, 1, p.c_str(), 1), SM_STATUS_BAD_DATA_SIZE);
  EXPECT_EQ(Slurp(p), FileWith("0x01"));
  EXPECT_EQ(WriteINIFileValue_binary("s", "k", nullptr, 0, p.c_str(), 1), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(p), "[s]\n");
}

// Stored text that is not a byte list: the default's bytes up to the
// capacity, the failure status.
TEST_F(IniTypes, ByteBlockReaderFailuresApplyTheDefault) {
  const uint8_t def[6] = {1, 2, 3, 4, 5, 6};
  // A list of n two-digit bytes has 5n characters counting its ending zero. "0x1,0x2" counts 8 and
  // fails on length. "0x1FF,0x0" counts 10 and "zzzz" 5, so both pass that check and fail on their
  // contents, with different statuses.
  struct Case {
    const char* what;
    std::string file;
    uint32_t capacity;
    uint32_t defSize;
    int32_t status;
    uint32_t size;
  } cases[] = {
      {"size not a multiple of 5", FileWith("0x1,0x2"), 8, 6, SM_STATUS_UNSUCCESSFUL, 6},
      {"empty value", FileWith(""), 8, 6, SM_STATUS_UNSUCCESSFUL, 6},
      {"value above 255", FileWith("0x1FF,0x0"), 8, 6, SM_STATUS_UNSUCCESSFUL, 6},
      {"no number", FileWith("zzzz"), 8, 6, SM_STATUS_BAD_DATA_SIZE, 6},
      {"default cut to the capacity", FileWith("zzzz"), 4, 6, SM_STATUS_BAD_DATA_SIZE, 4},
      {"no default", FileWith("zzzz"), 8, 0, SM_STATUS_BAD_DATA_SIZE, 0},
      {"absent key", "[s]\nj=0x01\n", 8, 6, SM_STATUS_KEY_NOT_FOUND, 6},
      {"missing file", "", 8, 3, SM_STATUS_FILE_OPEN_FAILED, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path().c_str());
    if (!c.file.empty()) Spit(path(), c.file);
    const Got g = Read(kBinary, c.capacity, def, c.defSize);
    EXPECT_EQ(g.status, c.status);
    EXPECT_EQ(g.size, c.size);
    // The default is cut to the capacity, so 6 bytes into a buffer of 4 deliver 4. The number
    // readers differ: a default shorter than the type is not used at all.
    for (uint32_t i = 0; i < c.capacity; ++i) EXPECT_EQ(g.buf[i], i < c.size ? def[i] : 0x5A) << i;
  }
  Store("0x01");
  uint8_t buf[4];
  // A capacity of 0 is a bad argument, not a buffer that is too small, so the size needed is not
  // reported this way.
  uint32_t size = 0;
  EXPECT_EQ(ReadINIFileValue_binary("s", "k", buf, &size, def, 6, path().c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
  // A valid capacity again, so that only the null pointer can cause the refusals below.
  size = 4;
  EXPECT_EQ(ReadINIFileValue_binary("s", "k", nullptr, &size, def, 6, path().c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ReadINIFileValue_binary("s", "k", buf, nullptr, def, 6, path().c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ReadINIFileValue_binary("s", "k", buf, &size, def, 6, nullptr, 1),
            SM_STATUS_BAD_ARGUMENT);
}

TEST_F(IniTypes, UCS2WriterNeedsTheStringsExactSize) {
  const Bytes ab = UCS2Of("AB");
  // Points into ab, which must therefore stay alive and unchanged while the cases use it.
  const auto* units = reinterpret_cast<const uint16_t*>(ab.data());
  const std::string p = path();
  Store("old");
  // "AB" with its zero unit is exactly 6 bytes, the one size the writer takes for it. The row with
  // both a null section and a bad size reports the size, the reverse of the order in the number
  // and byte block writers.
  struct Case {
    const char* what;
    const char* section;
    const uint16_t* value;
    uint32_t size;
    int32_t status;
  } cases[] = {
      {"size without the zero unit", "s", units, 4, SM_STATUS_BAD_DATA_SIZE},
      {"size beyond the zero unit", "s", units, 8, SM_STATUS_BAD_DATA_SIZE},
      {"odd size", "s", units, 5, SM_STATUS_BAD_DATA_SIZE},
      {"size 0", "s", units, 0, SM_STATUS_BAD_DATA_SIZE},
      {"size above 2048", "s", units, 2050, SM_STATUS_BAD_DATA_SIZE},
      {"size without a value", "s", nullptr, 2, SM_STATUS_BAD_DATA_SIZE},
      // The sizes are checked before the arguments.
      {"null section, bad size", nullptr, units, 4, SM_STATUS_BAD_DATA_SIZE},
      {"null section", nullptr, units, 6, SM_STATUS_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteINIFileValue_ustring(c.section, "k", c.value, c.size, p.c_str(), 1), c.status);
  }
  EXPECT_EQ(Slurp(p), FileWith("old"));
  // 818 units and the zero unit make the longest block the engine holds;
  // one unit more passes its limit, though not the writer's 2048 bytes.
  std::vector<uint16_t> units1024(1024, 'x');
  // The zero unit at index 819 makes 820 units or 1640 bytes, whose text would be 1640 * 5 - 1 =
  // 8199 characters, past the engine's 8192.
  units1024[819] = 0;
  EXPECT_EQ(WriteINIFileValue_ustring("s", "k", units1024.data(), 1640, p.c_str(), 1),
            SM_STATUS_BAD_DATA_SIZE);
  EXPECT_EQ(Slurp(p), FileWith("old"));
  // Now the string ends one unit earlier: 819 units with the zero, 1638 bytes and 8189 characters
  // of text, which fits.
  units1024[818] = 0;
  EXPECT_EQ(WriteINIFileValue_ustring("s", "k", units1024.data(), 1638, p.c_str(), 1), 0);
  Got g = Read(kUString, 2048);
  EXPECT_EQ(g.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(g.size, 1638u);
  EXPECT_EQ(std::memcmp(g.buf.data(), units1024.data(), 1638), 0);
  EXPECT_EQ(WriteINIFileValue_ustring("s", "k", nullptr, 0, p.c_str(), 1), 0);
  EXPECT_EQ(Slurp(p), "[s]\n");
}

TEST_F(IniTypes, UCS2ReaderChecksTheDefaultAndTheStoredString) {
  const Bytes def = UCS2Of("d");  // 4 bytes
  Store("0x41,0x00,0x42,0x00,0x00,0x00");
  // A default whose size does not fit its string is refused even when the
  // key is there.
  for (uint32_t defSize : {0u, 2u, 6u, 3u}) {
    SCOPED_TRACE(defSize);
    // The default "d" takes 4 bytes with its zero unit, so 2 leaves the zero out, 6 goes past it,
    // 3 is odd, and 0 does not go with a default that is not null.
    const Got g = Read(kUString, 16, def.data(), defSize);
    EXPECT_EQ(g.status, SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(g.size, 16u);
  }
  Got g = Read(kUString, 16, def.data(), 4);
  EXPECT_EQ(g.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(g.size, 6u);
  EXPECT_EQ(Bytes(g.buf.begin(), g.buf.begin() + 6), UCS2Of("AB"));
  // The default's 4 bytes would fit this buffer, but a valid string that is merely too long
  // reports the 6 bytes it needs and applies no default.
  g = Read(kUString, 4, def.data(), 4);
  EXPECT_EQ(g.status, SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(g.size, 6u);

  // A stored block that is not a terminated UCS-2 string would reach the
  // caller unterminated: refused, the default applies.
  for (const char* text : {"0x41,0x00,0x42", "0x41,0x00,0x42,0x00", "0x41", "0x00,0x41"}) {
    SCOPED_TRACE(text);
    // The texts are valid byte lists, so the refusal comes from the string check: 3 bytes and 1
    // byte are not whole units, and the other two end in the nonzero units 0x0042 and 0x4100.
    Store(text);
    g = Read(kUString, 16, def.data(), 4);
    EXPECT_EQ(g.status, SM_STATUS_BAD_DATA_SIZE);
    EXPECT_EQ(g.size, 4u);
    EXPECT_EQ(Bytes(g.buf.begin(), g.buf.begin() + 4), def);
    // A null default with size 0 is accepted as no default, so the reader gets as far as the
    // stored text and reports its failure with size 0.
    g = Read(kUString, 16);
    EXPECT_EQ(g.status, SM_STATUS_BAD_DATA_SIZE);
    EXPECT_EQ(g.size, 0u);
  }
  // An early zero unit still ends a terminated string.
  Store("0x41,0x00,0x00,0x00,0x42,0x00,0x00,0x00");
  // Only the last unit has to be zero. All 8 bytes are delivered, including the unit after the
  // early zero, so the size can be larger than the string up to its first zero unit.
  g = Read(kUString, 16);
  EXPECT_EQ(g.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(g.size, 8u);
}

}  // namespace
}  // namespace zkvqat_test
