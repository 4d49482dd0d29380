// Sized strings (growth rule, counted and converting appends, records that
// are not allocated) and the small UTF-8 utilities: trimming, copies and the
// case-blind comparison.
#include <gtest/gtest.h>
#include <zkvqat/cichar.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using U16 = std::vector<uint16_t>;

// Exercises the sized-string calls through two small owners, UTF8 and UCS2, whose destructors free
// the record even when a failed ASSERT leaves a test early. Tests work on the record s directly,
// since its pointer, block size and length are what they check; text() and units() read by the
// stored length, so embedded zeros show up. A growing append may move the block, so pStr has to be
// read again after it. The remaining tests cover trimming in place, heap copies and the comparison
// on plain character arrays.
struct UTF8 {
  UTF8() = default;
  explicit UTF8(uint32_t size) { SSUTF8StrAlloc(&s, size); }
  ~UTF8() { SSUTF8StrFree(&s); }
  std::string text() const { return std::string(s.pStr, s.strLen); }
  SSUTF8Str s{nullptr, 0, 0};
};

// The constructor's size is in bytes while units() counts 16-bit units, so UCS2(8) has room for
// three units and the terminator.
struct UCS2 {
  UCS2() = default;
  explicit UCS2(uint32_t size) { SSUCS2StrAlloc(&s, size); }
  ~UCS2() { SSUCS2StrFree(&s); }
  U16 units() const { return U16(s.pStr, s.pStr + s.strLen); }
  // Initialized before the constructor's body runs, so the allocation starts from an empty record.
  SSUCS2Str s{nullptr, 0, 0};
};

TEST(SSUTF8Str, GrowthRule) {
  // The need is filled + append + 1 for the terminator. When it exceeds the block, a small block
  // doubles (16 to 32, 1048575 to 2097150), while one of 1048576 grows by a quarter to 1310720. If
  // that is still too little, the block becomes exactly the need: 0 + 40 + 1 = 41, or 1048575 +
  // 600000 + 1 = 1648576.
  struct Case {
    uint32_t block;
    uint32_t filled;  // bytes in the string before the append
    uint32_t append;
    uint32_t grown;
  } cases[] = {
      {16, 0, 15, 16},  // fits exactly: no growth
      {16, 0, 20, 32},
      {16, 0, 40, 41},
      {16, 15, 1, 32},
      {1048576, 1048575, 1, 1310720},
      {1048575, 1048574, 1, 2097150},
      {1048576, 1048575, 600000, 1648576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.block << " + " << c.append);
    UTF8 str(c.block);
    ASSERT_NE(str.s.pStr, nullptr);
    const std::string fill(c.filled, 'f');
    // A count of 0 would mean the source's own length, so an empty fill makes no call.
    if (c.filled) SSUTF8StrNCatUTF8Str(&str.s, fill.data(), c.filled);
    // The fill must not grow the block, or the append would start from another size than the case
    // names.
    ASSERT_EQ(str.s.bufSize, c.block);
    const std::string more(c.append, 'm');
    ASSERT_NE(SSUTF8StrNCatUTF8Str(&str.s, more.data(), c.append), nullptr);
    EXPECT_EQ(str.s.bufSize, c.grown);
    EXPECT_EQ(str.s.strLen, c.filled + c.append);
    EXPECT_EQ(str.s.pStr[str.s.strLen], '\0');
    EXPECT_EQ(str.text(), fill + more);
  }
}

TEST(SSUCS2Str, CountsBytesInBufSizeAndUnitsInStrLen) {
  UCS2 str(2048);
  ASSERT_NE(str.s.pStr, nullptr);
  EXPECT_EQ(str.s.pStr[0], 0);
  const U16 units(1023, 'u');
  SSUCS2StrNCatUCS2Str(&str.s, units.data(), 1023);
  EXPECT_EQ(str.s.bufSize, 2048u) << "1023 units and the terminator fill 2048 bytes";
  EXPECT_EQ(str.s.strLen, 1023u);
  const uint16_t one = 'v';
  // 1024 units and the terminator need 2050 bytes, two more than the block has, so it doubles.
  SSUCS2StrNCatUCS2Str(&str.s, &one, 1);
  EXPECT_EQ(str.s.bufSize, 4096u);
  EXPECT_EQ(str.s.strLen, 1024u);
  EXPECT_EQ(str.s.pStr[1023], 'v');
  EXPECT_EQ(str.s.pStr[1024], 0);
}

TEST(SizedStrings, AllocRefusesSizesThatCannotHoldTheTerminator) {
  // The pointer is a made-up address: the allocation must replace it without reading or freeing
  // it. A refusal sets only the pointer to null and leaves the other two fields alone.
  SSUTF8Str a{reinterpret_cast<char*>(1), 77, 88};
  EXPECT_EQ(SSUTF8StrAlloc(&a, 0), nullptr);
  EXPECT_EQ(a.pStr, nullptr);
  EXPECT_EQ(a.bufSize, 77u);
  EXPECT_EQ(a.strLen, 88u);

  SSUCS2Str u{reinterpret_cast<uint16_t*>(2), 77, 88};
  EXPECT_EQ(SSUCS2StrAlloc(&u, 0), nullptr);
  EXPECT_EQ(u.pStr, nullptr);
  // Set again because the refusal above has already cleared it; otherwise the next check would
  // prove nothing.
  u.pStr = reinterpret_cast<uint16_t*>(2);
  EXPECT_EQ(SSUCS2StrAlloc(&u, 1), nullptr) << "one byte cannot hold the zero unit";
  EXPECT_EQ(u.pStr, nullptr);
  EXPECT_EQ(u.bufSize, 77u);

  // One byte is the smallest UTF-8 block and holds just the terminator. Appending "abc" needs 4
  // bytes, more than doubling to 2 would give.
  UTF8 one(1);
  ASSERT_NE(one.s.pStr, nullptr);
  EXPECT_EQ(one.s.bufSize, 1u);
  SSUTF8StrNCatUTF8Str(&one.s, "abc", 0);
  EXPECT_EQ(one.text(), "abc");
}

TEST(SizedStrings, CountedAppendsCopyExactlyNUnits) {
  UTF8 str(4);
  SSUTF8StrNCatUTF8Str(&str.s, "a\0b", 3);
  EXPECT_EQ(str.s.strLen, 3u);
  // Comparing four bytes takes in the embedded zero and the terminator after the counted text.
  EXPECT_EQ(std::memcmp(str.s.pStr, "a\0b\0", 4), 0);
  SSUTF8StrNCatUTF8Str(&str.s, "xyz", 0);  // 0: the source's length
  EXPECT_EQ(str.text(), std::string("a\0bxyz", 6));
  SSUTF8StrNCatUTF8Str(&str.s, "xyz", 2);
  EXPECT_EQ(str.s.strLen, 8u);

  UCS2 wide(2);
  const uint16_t src[] = {'a', 0, 'b', 0};
  SSUCS2StrNCatUCS2Str(&wide.s, src, 3);
  EXPECT_EQ(wide.units(), (U16{'a', 0, 'b'}));
  // With a count of 0 the source is measured to its first zero, so only 'a' is added; the count of
  // 3 above went past that zero.
  SSUCS2StrNCatUCS2Str(&wide.s, src, 0);
  EXPECT_EQ(wide.units(), (U16{'a', 0, 'b', 'a'}));
}

// A string appended to itself (or a part of it) must survive the block
// moving when it grows: the source is read from its new place.
TEST(SizedStrings, AppendingTheStringToItselfAcrossAGrowth) {
  UTF8 str(16);
  SSUTF8StrNCatUTF8Str(&str.s, "abcdefghij", 0);
  SSUTF8StrNCatUTF8Str(&str.s, str.s.pStr, str.s.strLen);  // needs 21 bytes: grows
  EXPECT_EQ(str.text(), "abcdefghijabcdefghij");
  // The source runs to the string's own terminator, the very place where the append starts
  // writing, so its length has to be settled before the copy. 20 + 15 + 1 = 36 bytes exceed the
  // block of 32, so it grows here too.
  SSUTF8StrNCatUTF8Str(&str.s, str.s.pStr + 5, 0);  // measured inside the block
  EXPECT_EQ(str.text(), "abcdefghijabcdefghijfghijabcdefghij");

  UCS2 wide(8);
  const uint16_t src[] = {'x', 'y', 'z', 0};
  SSUCS2StrNCatUCS2Str(&wide.s, src, 0);
  SSUCS2StrNCatUCS2Str(&wide.s, wide.s.pStr + 1, 2);  // needs 12 bytes: grows
  EXPECT_EQ(wide.units(), (U16{'x', 'y', 'z', 'y', 'z'}));
}

TEST(SizedStrings, NotAllocatedAndNullSources) {
  SSUTF8Str a{nullptr, 0, 0};
  SSUCS2Str u{nullptr, 0, 0};
  const uint16_t w[] = {'w', 0};
  // On an unallocated record an append returns null and does not allocate one, even with a valid
  // source.
  EXPECT_EQ(SSUTF8StrNCatUTF8Str(&a, "abc", 0), nullptr);
  EXPECT_EQ(SSUTF8StrNCatUCS2Str(&a, w, 0), nullptr);
  EXPECT_EQ(SSUCS2StrNCatUCS2Str(&u, w, 0), nullptr);
  EXPECT_EQ(SSUCS2StrNCatUTF8Str(&u, "abc", 0), nullptr);
  EXPECT_EQ(SSUCS2StrCatSSUTF8Str(&u, &a), nullptr);
  EXPECT_EQ(a.bufSize + a.strLen + u.bufSize + u.strLen, 0u);
  SSUTF8StrFree(&a);
  SSUCS2StrFree(&u);

  UTF8 str(8);
  UCS2 wide(8);
  // A null source adds nothing whatever the count, and the string's pointer comes back as after a
  // normal append.
  EXPECT_EQ(SSUTF8StrNCatUTF8Str(&str.s, nullptr, 5), str.s.pStr);
  EXPECT_EQ(SSUTF8StrNCatUCS2Str(&str.s, nullptr, 5), str.s.pStr);
  EXPECT_EQ(SSUCS2StrNCatUCS2Str(&wide.s, nullptr, 5), wide.s.pStr);
  EXPECT_EQ(SSUCS2StrNCatUTF8Str(&wide.s, nullptr, 5), wide.s.pStr);
  EXPECT_EQ(SSUCS2StrCatSSUTF8Str(&wide.s, nullptr), wide.s.pStr);
  EXPECT_EQ(str.s.strLen + wide.s.strLen, 0u);
  // The sized UTF-8 string given may itself be unallocated.
  EXPECT_EQ(SSUCS2StrCatSSUTF8Str(&wide.s, &a), wide.s.pStr);
  EXPECT_EQ(wide.s.strLen, 0u);
}

TEST(SizedStrings, FreeResetsTheRecord) {
  UTF8 str(32);
  SSUTF8StrNCatUTF8Str(&str.s, "text", 0);
  // The reset also matters to the wrapper: its destructor frees the same record again at the end
  // of the test.
  SSUTF8StrFree(&str.s);
  EXPECT_EQ(str.s.pStr, nullptr);
  EXPECT_EQ(str.s.bufSize, 0u);
  EXPECT_EQ(str.s.strLen, 0u);
  SSUTF8StrFree(&str.s);  // twice is harmless

  UCS2 wide(32);
  SSUCS2StrFree(&wide.s);
  EXPECT_EQ(wide.s.pStr, nullptr);
  EXPECT_EQ(wide.s.bufSize + wide.s.strLen, 0u);
}

TEST(SSUCS2StrNCatUTF8Str, ConvertsTheWholeSourceOrAppendsNothing) {
  // A count has to cover the whole converted text, otherwise nothing is added: "abc" with 2 does
  // not leave "ab". Malformed input (a lone continuation byte, a cut sequence, a value above
  // U+10FFFF) also drops the valid characters before it.
  struct Case {
    std::string utf8;
    uint32_t count;
    U16 appended;
  } cases[] = {
      {"h\xC3\xA9\xF0\x9F\x98\x80", 0, {'h', 0xE9, 0xD83D, 0xDE00}},
      {"h\xC3\xA9\xF0\x9F\x98\x80", 7, {'h', 0xE9, 0xD83D, 0xDE00}},
      {"abc", 3, {'a', 'b', 'c'}},
      {"abc", 2, {}},  // more characters than the count
      {"\x80", 0, {}},
      {"ok\xC3", 0, {}},
      {"\xF4\x90\x80\x80", 0, {}},
      {"a\xC0\x80z", 0, {'a', 0, 'z'}},  // the overlong zero stays in
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    // Four bytes are full once '>' is in, so a successful append has to grow. The prefix also
    // shows that a refused one keeps the earlier text.
    UCS2 wide(4);
    const uint16_t pre = '>';
    SSUCS2StrNCatUCS2Str(&wide.s, &pre, 1);
    // EXPECT_EQ takes its operands by reference, so pStr is read after the call and matches even
    // when the block has moved.
    EXPECT_EQ(SSUCS2StrNCatUTF8Str(&wide.s, c.utf8.c_str(), c.count), wide.s.pStr);
    U16 expected{'>'};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(wide.units(), expected);
    EXPECT_EQ(wide.s.pStr[wide.s.strLen], 0);
  }
}

TEST(SSUTF8StrNCatUCS2Str, ConvertsTheWholeSourceOrAppendsNothing) {
  // Unpaired surrogates, low or high, refuse the whole source, including the 'a' before them. Two
  // euro signs with a count of 2 fit although they take six bytes.
  struct Case {
    U16 ucs2;
    uint32_t count;
    std::string appended;
  } cases[] = {
      {{'h', 0xE9, 0xD83D, 0xDE00}, 0, "h\xC3\xA9\xF0\x9F\x98\x80"},
      {{0x20AC, 0x20AC}, 2, "\xE2\x82\xAC\xE2\x82\xAC"},
      {{0xE9, 0xE9, 0xE9}, 1, ""},  // a count below the length: the UTF-8 form does not fit
      {{'a', 0xDC00}, 0, ""},
      {{'a', 0xD800}, 0, ""},
      {{}, 0, ""},
  };
  for (const Case& c : cases) {
    UTF8 str(2);
    SSUTF8StrNCatUTF8Str(&str.s, ">", 1);
    // The copy gets a terminator because a count of 0 makes the routine look for one.
    U16 src = c.ucs2;
    src.push_back(0);
    EXPECT_EQ(SSUTF8StrNCatUCS2Str(&str.s, src.data(), c.count), str.s.pStr);
    EXPECT_EQ(str.text(), ">" + c.appended);
    EXPECT_EQ(str.s.pStr[str.s.strLen], '\0');
  }
}

TEST(SSUCS2StrCatSSUTF8Str, AppendsTheWholeSizedString) {
  UTF8 src(4);
  SSUTF8StrNCatUTF8Str(&src.s, "d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC", 0);
  UCS2 wide(2);
  EXPECT_EQ(SSUCS2StrCatSSUTF8Str(&wide.s, &src.s), wide.s.pStr);
  EXPECT_EQ(wide.units(), (U16{'d', 0xE9, 'j', 0xE0, ' ', 'v', 'u', ' ', 0x20AC}));
  SSUCS2StrCatSSUTF8Str(&wide.s, &src.s);
  // Nine units twice; the 0xFF below can occur in no UTF-8 text, so that append leaves the length
  // at 18.
  EXPECT_EQ(wide.s.strLen, 18u);

  UTF8 bad(4);
  SSUTF8StrNCatUTF8Str(&bad.s, "x\xFFy", 0);
  SSUCS2StrCatSSUTF8Str(&wide.s, &bad.s);
  EXPECT_EQ(wide.s.strLen, 18u);
}

TEST(UTF8Trim, OverwritesTheTrimmedBytes) {
  char left[] = "  ab";
  char* p = UTF8ltrim(left);
  // The result points into the caller's buffer, so for a heap string the original pointer is still
  // the one to free.
  EXPECT_EQ(p, left + 2);
  EXPECT_STREQ(p, "ab");
  EXPECT_EQ(left[0], '\0');
  EXPECT_EQ(left[1], '\0');

  struct Case {
    std::string in;
    size_t skipped;     // by UTF8ltrim
    std::string right;  // what UTF8rtrim leaves
  } cases[] = {
      {"\t\n\r ab \r\n\t", 4, "\t\n\r ab"},
      {"ab\r\n", 0, "ab"},
      {"\vab\f", 0, "\vab\f"},  // vertical tab and form feed stay
      {" \v", 1, " \v"},
      {"  \t ", 4, ""},
      {"", 0, ""},
      {"a b", 0, "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    // Each trim gets its own copy, since both write zeros over what they remove. For the all-blank
    // "  \t " the left trim ends on the terminator, four bytes in.
    std::vector<char> l(c.in.begin(), c.in.end());
    l.push_back('\0');
    EXPECT_EQ(UTF8ltrim(l.data()), l.data() + c.skipped);
    for (size_t i = 0; i < c.skipped; ++i) EXPECT_EQ(l[i], '\0');
    std::vector<char> r(c.in.begin(), c.in.end());
    r.push_back('\0');
    EXPECT_EQ(UTF8rtrim(r.data()), r.data());
    EXPECT_EQ(std::string(r.data()), c.right);
    for (size_t i = c.right.size(); i < c.in.size(); ++i) EXPECT_EQ(r[i], '\0');
  }
  EXPECT_EQ(UTF8ltrim(nullptr), nullptr);
  EXPECT_EQ(UTF8rtrim(nullptr), nullptr);
}

TEST(UTF8Strdup, CopiesWithTheSize) {
  uint32_t size = 99;
  char* copy = UTF8Strdupn("h\xC3\xA9llo", &size);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "h\xC3\xA9llo");
  // Six bytes, é taking two, and the terminator.
  EXPECT_EQ(size, 7u);
  std::free(copy);

  copy = UTF8Strdupn("", &size);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(size, 1u);
  std::free(copy);

  // Preset so that the 0 stored for a null source can be told from a size left alone.
  size = 99;
  EXPECT_EQ(UTF8Strdupn(nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);

  const char src[] = "text";
  copy = UTF8Strdup(src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_STREQ(copy, src);
  std::free(copy);
  EXPECT_EQ(UTF8Strdup(nullptr), nullptr);
}

TEST(UTF8Strnicmp, FoldsOnlyASCIILetters) {
  // The result is the difference of the first unequal bytes after folding to lower case: "Abc" and
  // "aBD" give 'c' - 'd' = -1. A text that ends early counts as 0 there, hence -'b' for "a"
  // against "ab".
  struct Case {
    const char* a;
    const char* b;
    uint32_t n;
    int32_t result;
  } cases[] = {
      {"Abc", "aBD", 3, -1},
      {"Abc", "aBD", 0, 0},
      {"Abc", "aBD", 2, 0},
      {"HELLO", "hello", 5, 0},
      {"HELLO", "hello", 99, 0},  // equal texts stop at the end of a
      {"a", "ab", 5, -'b'},
      {"ab", "a", 5, 'b'},
      {"[", "a", 1, '[' - 'a'},  // '[' follows 'Z' but is not folded
      {"@", "`", 1, '@' - '`'},
      {"\xC9", "\xE9", 1, 0xC9 - 0xE9},  // no folding beyond ASCII, unsigned bytes
      {"\xFF", "a", 1, 0xFF - 'a'},
      {"", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b << " / " << c.n);
    EXPECT_EQ(UTF8Strnicmp(c.a, c.b, c.n), c.result);
  }
}

}  // namespace
