// Hexadecimal text (the 81-character dump lines, the comma list and plain
// digits, with their round trips and refusals) and the escaped 7-bit
// rendering of UCS-2 text.
#include <gtest/gtest.h>
#include <zkvqat/cichar.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the hex writers and readers and the escaper against exact expected text. The dump tests
// go through dumpOf, which starts from a 16-byte string so that the dump has to grow it, and
// copies the text by its length before the block is freed. The heap-returning routines share one
// in-out size: it enters as the input's size and leaves as the result's, so a round trip hands the
// same variable from writer to reader, and a test must set it again before an unrelated call. The
// results are plain heap blocks released with std::free.
std::string dumpOf(const Bytes& data, uint32_t base) {
  SSUTF8Str s{nullptr, 0, 0};
  SSUTF8StrAlloc(&s, 16);
  EXPECT_EQ(BufToSSUTF8Str(&s, data.data(), static_cast<uint32_t>(data.size()), base),
            SM_STATUS_SUCCESS);
  std::string text(s.pStr, s.strLen);
  SSUTF8StrFree(&s);
  return text;
}

// Both ends are included. The counter is wider than a byte on purpose: range(0, 255) ends when v
// reaches 256, which a uint8_t counter would never do.
Bytes range(unsigned from, unsigned to) {
  Bytes b;
  for (unsigned v = from; v <= to; ++v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

TEST(HexDump, FullLine) {
  const std::string line = dumpOf(range(0x41, 0x50), 0);
  EXPECT_EQ(line,
            "0x00000000: 41 42 43 44:45 46 47 48:49 4A 4B 4C:4D 4E 4F 50   ABCDEFGHIJKLMNOP \r\n");
  // 12 characters of offset, 47 of hex, 3 spaces, 16 of text, then a space, CR and LF make 81.
  EXPECT_EQ(line.size(), 81u);
}

TEST(HexDump, ShortLastLineKeepsItsWidthAndOffsetsAddTheBase) {
  Bytes data = range(0x10, 0x1F);
  // The tail probes the text column: 0x20 and 0x7A appear as themselves, while 0x7B and 0x7E
  // become dots although they are printable ASCII. With 16 + 7 bytes the second line starts at
  // 0x12345678 + 0x10 = 0x12345688.
  const Bytes tail = {0x20, 0x7A, 0x7B, 0x7E, 0x7F, 0x80, 0xFF};
  data.insert(data.end(), tail.begin(), tail.end());
  const std::string text = dumpOf(data, 0x12345678);
  ASSERT_EQ(text.size(), 162u);
  EXPECT_EQ(text.substr(0, 81),
            "0x12345678: 10 11 12 13:14 15 16 17:18 19 1A 1B:1C 1D 1E 1F   ................ \r\n");
  EXPECT_EQ(text.substr(81),
            "0x12345688: 20 7A 7B 7E:7F 80 FF                               z.....          \r\n");
}

TEST(HexDump, SeparatorsOnlyBeforeBytesThatExist) {
  const std::string four = dumpOf(range(0x30, 0x33), 0);
  EXPECT_EQ(four,
            "0x00000000: 30 31 32 33                                       0123             \r\n");
  // The fifth byte brings the colon with it; the four-byte line above ends without one. Padding
  // takes up the difference, so the text column stays in place.
  const std::string five = dumpOf(range(0x30, 0x34), 0xFFFFFFF8);
  EXPECT_EQ(five,
            "0xFFFFFFF8: 30 31 32 33:34                                    01234            \r\n");
}

TEST(HexDump, OffsetsWrapAt32Bits) {
  // 17 bytes make two lines, and 0xFFFFFFF8 + 0x10 = 0x100000008 keeps only its low 32 bits.
  const std::string text = dumpOf(Bytes(17, 0x41), 0xFFFFFFF8);
  ASSERT_EQ(text.size(), 162u);
  EXPECT_EQ(text.substr(81, 12), "0x00000008: ");
}

TEST(HexDump, NothingToDumpAndRecordsThatAreNotAllocated) {
  SSUTF8Str s{nullptr, 0, 0};
  const uint8_t byte = 1;
  // An unallocated record is an error only when there is something to dump: null data or a size of
  // 0 succeeds on the same record.
  EXPECT_EQ(BufToSSUTF8Str(&s, &byte, 1, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(BufToSSUTF8Str(&s, nullptr, 1, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(BufToSSUTF8Str(&s, &byte, 0, 0), SM_STATUS_SUCCESS);
  SSUTF8StrAlloc(&s, 8);
  EXPECT_EQ(BufToSSUTF8Str(&s, nullptr, 5, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(s.strLen, 0u);
  SSUTF8StrFree(&s);

  SSUCS2Str w{nullptr, 0, 0};
  EXPECT_EQ(BufToSSUCS2Str(&w, &byte, 1, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(BufToSSUCS2Str(nullptr, &byte, 1, 0), SM_STATUS_UNSUCCESSFUL);
}

// A line that cannot be appended is reported, not passed off as a dump.  The
// record claims a length whose next line no 32-bit size can hold, so the
// append refuses to grow it before touching the block.
TEST(HexDump, AnAppendThatCannotGrowIsReported) {
  // The claimed length plus 81 characters and the terminator passes UINT32_MAX by 42. The block
  // really has 16 bytes, so a write at the claimed end would land far outside it.
  SSUTF8Str s{static_cast<char*>(std::calloc(1, 16)), UINT32_MAX, UINT32_MAX - 40};
  ASSERT_NE(s.pStr, nullptr);
  const Bytes data = range(0x41, 0x50);
  EXPECT_EQ(BufToSSUTF8Str(&s, data.data(), 16, 0), SM_STATUS_UNSUCCESSFUL);
  // A refused append leaves both length and size as they were.
  EXPECT_EQ(s.strLen, UINT32_MAX - 40);
  EXPECT_EQ(s.bufSize, UINT32_MAX);
  SSUTF8StrFree(&s);

  // Here bufSize counts bytes and strLen counts units, so the length is set near half the limit:
  // 82 more units, doubled to bytes, come to 4294967378, above UINT32_MAX.
  SSUCS2Str w{static_cast<uint16_t*>(std::calloc(1, 16)), UINT32_MAX, UINT32_MAX / 2 - 40};
  ASSERT_NE(w.pStr, nullptr);
  EXPECT_EQ(BufToSSUCS2Str(&w, data.data(), 16, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(w.strLen, UINT32_MAX / 2 - 40);
  SSUCS2StrFree(&w);
}

TEST(HexDump, IntoUCS2String) {
  SSUCS2Str w{nullptr, 0, 0};
  // Four bytes hold one unit and the terminator, so the 81-unit line forces a growth.
  SSUCS2StrAlloc(&w, 4);
  const Bytes data = range(0x41, 0x50);
  ASSERT_EQ(BufToSSUCS2Str(&w, data.data(), 16, 0), SM_STATUS_SUCCESS);
  const std::string expected = dumpOf(data, 0);
  ASSERT_EQ(w.strLen, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(w.pStr[i], expected[i]) << i;
  EXPECT_EQ(w.pStr[w.strLen], 0);
  SSUCS2StrFree(&w);
}

TEST(BinaryToUTF8HexDump, HeapTextWithItsSize) {
  const Bytes data = range(0x00, 0x2F);  // three lines
  uint32_t size = static_cast<uint32_t>(data.size());
  char* text = BinaryToUTF8HexDump(data.data(), &size, 0x100);
  ASSERT_NE(text, nullptr);
  // 48 bytes fill three lines; the returned size also counts the terminator, giving 244.
  EXPECT_EQ(size, 3 * 81 + 1u);
  EXPECT_EQ(std::strlen(text) + 1, size);
  EXPECT_EQ(std::string(text), dumpOf(data, 0x100));
  std::free(text);

  // A dump bigger than the first 2048 bytes of its working string.
  const Bytes big(1000, 0xAA);
  // The call above left 244 in size, so it must be set again. 1000 bytes make 62 full lines and
  // one of 8 bytes, hence 63 lines and 5104 bytes.
  size = 1000;
  text = BinaryToUTF8HexDump(big.data(), &size, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(size, 63 * 81 + 1u);
  std::free(text);

  EXPECT_EQ(BinaryToUTF8HexDump(data.data(), nullptr, 0), nullptr);
}

TEST(HexList, RoundTrip) {
  const uint8_t data[] = {0x01, 0xAB};
  uint32_t size = 2;
  char* list = BinaryToUTF8HexList(data, &size);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list, "0x01,0xAB");
  // Five characters a value, the terminator standing where the last comma would be: 2 * 5 = 10.
  // The reader takes this same number, which is why it insists on a multiple of 5.
  EXPECT_EQ(size, 10u);
  uint8_t* back = UTF8HexListToBinary(list, &size);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(Bytes(back, back + size), Bytes(data, data + 2));
  std::free(back);
  std::free(list);

  const Bytes all = range(0, 255);
  size = 256;
  list = BinaryToUTF8HexList(all.data(), &size);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(size, 1280u);
  back = UTF8HexListToBinary(list, &size);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back, back + size), all);
  std::free(back);
  std::free(list);
}

TEST(HexList, WriterRefusals) {
  const uint8_t data[] = {1};
  uint32_t size = 0;
  EXPECT_EQ(BinaryToUTF8HexList(data, &size), nullptr);
  size = 1;
  EXPECT_EQ(BinaryToUTF8HexList(nullptr, &size), nullptr);
  EXPECT_EQ(BinaryToUTF8HexList(data, nullptr), nullptr);
}

TEST(HexList, Reader) {
  // size bounds the number of values at size / 5, whatever the text holds: 10 allows two, and 0
  // allows none but still returns a block. ok tells whether a block is expected at all.
  struct Case {
    std::string text;
    uint32_t size;
    bool ok;
    Bytes bytes;
  } cases[] = {
      {"0x01,0xAB", 9, false, {}},  // not a multiple of 5
      {"0x01,0xAB", 10, true, {0x01, 0xAB}},
      {" 0x0a,ff", 10, true, {0x0A, 0xFF}},  // white space, no prefix
      {"0x01,zz,0x02", 15, true, {0x01}},    // the first piece without a number ends it
      {"zz", 5, true, {}},
      {"0x01,,0x02", 10, true, {0x01, 0x02}},  // strtok skips empty pieces
      {"-1", 5, true, {0xFF}},                 // negative values pass as their low byte
      {"0x100", 5, false, {}},
      {"0x01,0x100", 10, false, {}},
      // More values than size / 5: the surplus is dropped.
      {"0x01,0x02,0x03,0x04", 10, true, {0x01, 0x02}},
      {"0x01,0x02", 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.size);
    // strtok writes terminators into the text it splits, so the reader gets a writable copy.
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back('\0');
    uint32_t size = c.size;
    uint8_t* bin = UTF8HexListToBinary(text.data(), &size);
    if (!c.ok) {
      EXPECT_EQ(bin, nullptr);
      // A size that is not a multiple of 5 is refused with the size untouched. A value too big for
      // a byte sets it to 0, even when good values came before it, as in "0x01,0x100".
      EXPECT_EQ(size, c.size % 5 != 0 ? c.size : 0u);
      continue;
    }
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(Bytes(bin, bin + size), c.bytes);
    std::free(bin);
  }
  uint32_t size = 10;
  EXPECT_EQ(UTF8HexListToBinary(nullptr, &size), nullptr);
  char text[] = "0x01";
  EXPECT_EQ(UTF8HexListToBinary(text, nullptr), nullptr);
}

TEST(Hex, RoundTrip) {
  const uint8_t data[] = {0x01, 0xAB};
  uint32_t size = 2;
  char* hex = BinaryToUTF8Hex(data, &size);
  ASSERT_NE(hex, nullptr);
  EXPECT_STREQ(hex, "01AB");
  // Unlike the comma list, plain digits are counted without their terminator: two bytes give 4,
  // not 5.
  EXPECT_EQ(size, 4u);
  uint8_t* back = UTF8HexToBinary(hex, &size);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back, back + size), Bytes(data, data + 2));
  std::free(back);
  std::free(hex);

  size = 0;
  EXPECT_EQ(BinaryToUTF8Hex(data, &size), nullptr);
  size = 1;
  EXPECT_EQ(BinaryToUTF8Hex(nullptr, &size), nullptr);
  EXPECT_EQ(BinaryToUTF8Hex(data, nullptr), nullptr);
}

TEST(Hex, Reader) {
  // There is no refusal column because bad digits only end the text. A size of 3 gives a block of
  // 3 / 2 + 1 = 2 bytes, enough for the odd last digit of "01A".
  struct Case {
    std::string text;
    uint32_t size;
    Bytes bytes;
  } cases[] = {
      {"01AB", 4, {0x01, 0xAB}},
      {"01ab", 4, {0x01, 0xAB}},
      {"01A", 3, {0x01, 0x0A}},  // a last single digit is a value of its own
      {"01G2", 4, {0x01}},       // a pair without a number ends the text
      {"0 1", 3, {0x00, 0x01}},
      {"", 0, {}},
      // Longer than the size given: the block holds size / 2 + 1 bytes, the rest is dropped.
      {"0102030405", 2, {0x01, 0x02}},
      {"0102", 0, {0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.size);
    uint32_t size = c.size;
    uint8_t* bin = UTF8HexToBinary(c.text.c_str(), &size);
    // Even the empty text returns a block, with size 0, so null is left for the null arguments
    // below.
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(Bytes(bin, bin + size), c.bytes);
    std::free(bin);
  }
  uint32_t size = 4;
  EXPECT_EQ(UTF8HexToBinary(nullptr, &size), nullptr);
  EXPECT_EQ(UTF8HexToBinary("01", nullptr), nullptr);
}

TEST(UCS2ToEscape, Table) {
  struct Case {
    std::vector<uint16_t> units;
    std::string text;
  } cases[] = {
      {{'a', '\\', 'b'}, "a\\\\b"},
      {{0xE9}, "\\u00e9"},
      {{'\t'}, "\\t"},
      {{'\n', '\r'}, "\\n\\r"},
      {{' ', '~', 0x7F}, " ~\x7F"},
      {{0x1F, 0x0B, 0x80}, "\\u001f\\u000b\\u0080"},
      {{0xD83D, 0xDE00}, "\\ud83d\\ude00"},
      {{0xFFFF, 0xABCD}, "\\uffff\\uabcd"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<uint16_t> in = c.units;
    in.push_back(0);
    char out[64];
    // The filler shows how far the routine writes: out[size] must still be 'Z' after the
    // terminator.
    std::memset(out, 'Z', sizeof out);
    uint32_t size = sizeof out;
    ASSERT_EQ(UCS2ToEscape(out, &size, in.data()), SM_STATUS_SUCCESS);
    EXPECT_EQ(size, c.text.size() + 1);
    EXPECT_EQ(std::string(out), c.text);
    EXPECT_EQ(out[size], 'Z');
  }
}

TEST(UCS2ToEscape, SizeRules) {
  const uint16_t in[] = {'a', 0xE9, 0};  // "a" and six bytes
  uint32_t size = 0;
  EXPECT_EQ(UCS2ToEscape(nullptr, &size, in), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 8u);
  char out[8];
  // One byte short of the 8 needed: 'a', six for the escape and the terminator.
  size = 7;
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(UCS2ToEscape(out, &size, in), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(out[0], 'Z') << "nothing stored on 16";
  // The refused call has already put 8 in size, so the retry needs no adjustment.
  ASSERT_EQ(UCS2ToEscape(out, &size, in), SM_STATUS_SUCCESS);
  EXPECT_STREQ(out, "a\\u00e9");
  // With no output buffer, a size that is large enough gives success instead of the too-small
  // status, and still comes back as the 8 needed.
  size = 100;
  EXPECT_EQ(UCS2ToEscape(nullptr, &size, in), SM_STATUS_SUCCESS);
  EXPECT_EQ(size, 8u);
  std::memset(out, 'Z', sizeof out);
  // Without a size there is no limit to check against; the caller must know that the buffer is
  // large enough, as these 8 bytes are.
  EXPECT_EQ(UCS2ToEscape(out, nullptr, in), SM_STATUS_SUCCESS);
  EXPECT_STREQ(out, "a\\u00e9");
  EXPECT_EQ(UCS2ToEscape(out, &size, nullptr), SM_STATUS_BAD_ARGUMENT);
}

TEST(UCS2ToEscape, LongTextGrowsItsWorkingString) {
  std::vector<uint16_t> in(2000, 0x4E2D);  // 12000 bytes escaped
  in.push_back(0);
  uint32_t size = 0;
  EXPECT_EQ(UCS2ToEscape(nullptr, &size, in.data()), SM_STATUS_BUFFER_TOO_SMALL);
  ASSERT_EQ(size, 12001u);
  std::string out(size, 'Z');
  ASSERT_EQ(UCS2ToEscape(out.data(), &size, in.data()), SM_STATUS_SUCCESS);
  // The last seven of the 12001 bytes are one whole escape and the terminator.
  EXPECT_EQ(out.substr(11994), std::string("\\u4e2d") + '\0');
}

}  // namespace
