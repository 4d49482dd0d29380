// text_test.cpp - the text and Unicode operations with each of their
// allocations failing: the locale conversions, sized strings and their
// converting appends, copies, hex text and the escape, the numeric text
// readers and writers, and the typed value translation.
#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "failalloc/cases.hpp"

namespace zkvqat_test {
namespace {

// UCS-2 text as hex units, for messages and comparisons.
std::string Units(const uint16_t* s, size_t n) {
  std::string text;
  // One unit prints as four hex digits, a blank and the terminator, 6 bytes in all, so 8 is
  // enough. 0xE9 becomes "00e9 ".
  char unit[8];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(unit, sizeof unit, "%04x ", s[i]);
    text += unit;
  }
  return text;
}

std::string Bytes(const uint8_t* p, size_t n) {
  std::string text;
  // Exactly two hex digits, a blank and the terminator. A wider format needs a larger array, or
  // snprintf cuts the text.
  char byte[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02x ", p[i]);
    text += byte;
  }
  return text;
}

// The text is taken by strLen, not up to a terminator, so a wrong length shows in comparisons. A
// record without a buffer reads "(none)", which keeps it apart from an empty string.
std::string TextOf(const SSUTF8Str& s) {
  return s.pStr == nullptr ? "(none)" : std::string(s.pStr, s.strLen);
}
// strLen counts 16-bit units here, not bytes, and goes to Units as it is.
std::string TextOf(const SSUCS2Str& s) {
  return s.pStr == nullptr ? "(none)" : Units(s.pStr, s.strLen);
}

// Mixes widths on purpose: 0xE9 takes two bytes in UTF-8 and 0x263A three, so the 9 units before
// the terminator become 12 bytes. The backslash and the tab give the escape case something to work
// on.
const uint16_t kUcs2[] = {'h', 0xE9, 'l', 'l', 'o', ' ', 0x263A, '\\', '\t', 0};
const uint16_t kAsciiUcs2[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0};
// The readers report failure as 0, so the number must not be 0. The blank and the sign come first,
// so kNumber + 2 is the plain text "12345".
const uint16_t kNumber[] = {' ', '-', '1', '2', '3', '4', '5', 0};
// Reads as 2500, again not 0, because 0.0 stands for failure.
const uint16_t kDouble[] = {'2', '.', '5', 'e', '3', 0};
// Twenty bytes with a 0x00 in third place: code that took them for terminated text would stop
// after two. The length therefore always travels beside the pointer.
const uint8_t kData[] = {0x41, 0x42, 0x00, 0xFF, 0x7F, 0x20, 0x61, 0x62, 0x63, 0x64,
                         0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x01, 0x02};

// A UTF-8 sized string of 16 bytes holding 15, so that appends must grow it.
SSUTF8Str FullUtf8() {
  // Built before the counted call, so its own allocation is not among those made to fail. The
  // caller owns the text and has to free it or hand it on.
  SSUTF8Str s{};
  SSUTF8StrAlloc(&s, 16);
  SSUTF8StrNCatUTF8Str(&s, "fifteen bytes..", 0);
  return s;
}
// The UCS-2 counterpart: "hel" and its terminator are 4 units, or 8 bytes, the number asked for,
// so an append has to grow it.
SSUCS2Str FullUcs2() {
  SSUCS2Str s{};
  SSUCS2StrAlloc(&s, 8);
  SSUCS2StrNCatUCS2Str(&s, kAsciiUcs2, 3);
  return s;
}

// A sized-string append reports nothing: it either appended all or left the
// string as it was (allowed only when an allocation failed).
template <typename Rec, typename Append>
void QuietAppend(AllocTry& t, Rec s, Append append) {
  // The record comes in by value but its buffer is not copied, so this function takes over the
  // buffer and frees it below. Callers must not free it again. The text is saved as a separate
  // string because the append may move or release the old buffer.
  const std::string before = TextOf(s);
  t.Armed([&] { append(s); });
  // With no status to look at, a changed text is the sign of success. Each append passed in must
  // therefore add at least one character, or a good run would look like a failed one.
  if (t.Ok(TextOf(s) != before)) t.Output(TextOf(s));
  // Chosen at compile time, since each free function takes its own record type and the other
  // branch would not compile. A Rec other than SSUTF8Str goes to the UCS-2 branch.
  if constexpr (std::is_same_v<Rec, SSUTF8Str>)
    SSUTF8StrFree(&s);
  else
    SSUCS2StrFree(&s);
}

// A conversion in the UTF-8 locale C.UTF-8; the locale is set and put back
// outside the counted call.
class Utf8Locale {
 public:
  // The locale belongs to the whole process, so an object of this class has to be declared before
  // Armed and live until the case ends. The destructor then runs on each way out of the lambda.
  Utf8Locale() { std::setlocale(LC_ALL, "C.UTF-8"); }
  // Goes back to "C", the locale a C program starts in, and not to a saved earlier one.
  ~Utf8Locale() { std::setlocale(LC_ALL, "C"); }
};

// Each entry is a name and a body that runs repeatedly, with a different allocation failing. A
// body therefore builds its state anew, makes one call inside Armed, reports through Ok or Status,
// and releases what it holds on both outcomes. Setup placed inside Armed would be counted with the
// call under test.
const AllocCase kCases[] = {
    // Locale conversions: -1 when the work array cannot be had.
    {"LocalToUnicode",
     [](AllocTry& t) {
       Utf8Locale locale;
       uint16_t out[32];
       // The size goes in and comes back in bytes, 64 for these 32 units, which is why the result
       // is halved before it reaches Units.
       uint32_t size = sizeof out;
       // The status comes back unsigned, so -1 arrives as 0xFFFFFFFF. The cast to int32_t below
       // restores the sign, without which it would not match SM_STATUS_UNSUCCESSFUL.
       const uint32_t st =
           t.Armed([&] { return LocalToUnicode(out, &size, "h\xC3\xA9llo \xE2\x98\xBA"); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(Units(out, size / 2));
     }},
    {"ASCIIToUnicode",
     [](AllocTry& t) {
       // No Utf8Locale here: the text is plain ASCII, which the "C" locale can convert.
       uint16_t out[32];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed([&] { return ASCIIToUnicode(out, &size, "hello world"); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(Units(out, size / 2));
     }},
    {"UnicodeToLocal",
     [](AllocTry& t) {
       Utf8Locale locale;
       char out[32];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed([&] { return UnicodeToLocal(out, &size, kUcs2); });
       // Both the text and the size are recorded, so a run that gets the text right but the length
       // wrong still differs.
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"UnicodeToLocal_size",
     [](AllocTry& t) {
       Utf8Locale locale;
       // A null buffer with size 0 asks for the needed length only, so the size is the whole
       // result. This path has its own allocations to fail.
       uint32_t size = 0;
       const uint32_t st = t.Armed([&] { return UnicodeToLocal(nullptr, &size, kUcs2); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::to_string(size));
     }},
    {"UnicodeToASCII",
     [](AllocTry& t) {
       char out[32];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed([&] { return UnicodeToASCII(out, &size, kAsciiUcs2); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"GetOSLocaleName",
     [](AllocTry& t) {
       // setenv may allocate itself, so it runs before Armed. The 1 replaces a LANG that is
       // already set, which makes the result independent of the machine.
       setenv("LANG", "de_DE.UTF-8", 1);
       char* name = t.Armed([] { return GetOSLocaleName(); });
       if (t.Ok(name != nullptr)) t.Output(name);
       // The name belongs to the caller. After a failure it is null, which free accepts, so no
       // branch is needed. LANG is then removed so that later cases do not see it.
       std::free(name);
       unsetenv("LANG");
     }},

    // Sized strings.
    {"SSUTF8StrAlloc",
     [](AllocTry& t) {
       // 7 and 9 are markers that a real call would not leave by chance. If they survive a
       // failure, the function did not touch the record before it had its memory.
       SSUTF8Str s{nullptr, 7, 9};
       char* p = t.Armed([&] { return SSUTF8StrAlloc(&s, 16); });
       if (t.Ok(p != nullptr))
         t.Output(std::to_string(s.bufSize) + " " + std::to_string(s.strLen));
       else
         t.Expect(s.pStr == nullptr && s.bufSize == 7 && s.strLen == 9, "the record changed");
       SSUTF8StrFree(&s);
     }},
    {"SSUCS2StrAlloc",
     [](AllocTry& t) {
       // Same markers as in the UTF-8 case, so that a failed call can be seen to leave bufSize and
       // strLen alone.
       SSUCS2Str s{nullptr, 7, 9};
       uint16_t* p = t.Armed([&] { return SSUCS2StrAlloc(&s, 16); });
       if (t.Ok(p != nullptr))
         t.Output(std::to_string(s.bufSize) + " " + std::to_string(s.strLen));
       else
         t.Expect(s.pStr == nullptr && s.bufSize == 7 && s.strLen == 9, "the record changed");
       SSUCS2StrFree(&s);
     }},
    {"SSUTF8StrNCatUTF8Str",
     [](AllocTry& t) {
       // The literal has 21 characters and the limit is 20, so the last "e" must stay out. 15 + 20
       // = 35 bytes cannot fit in 16, which forces the growth.
       QuietAppend(t, FullUtf8(),
                   [](SSUTF8Str& s) { SSUTF8StrNCatUTF8Str(&s, "twenty bytes, no more", 20); });
     }},
    {"SSUCS2StrNCatUCS2Str",
     [](AllocTry& t) {
       // A count of 0 takes the whole text up to its terminator: 3 + 11 = 14 units, against room
       // for 3.
       QuietAppend(t, FullUcs2(), [](SSUCS2Str& s) { SSUCS2StrNCatUCS2Str(&s, kAsciiUcs2, 0); });
     }},
    {"SSUTF8StrNCatUCS2Str",
     [](AllocTry& t) {
       // The 9 units become 12 bytes, so the text goes from 15 to 27. Sizing by units instead of
       // bytes would fall 3 short.
       QuietAppend(t, FullUtf8(), [](SSUTF8Str& s) { SSUTF8StrNCatUCS2Str(&s, kUcs2, 0); });
     }},
    {"SSUCS2StrNCatUTF8Str",
     [](AllocTry& t) {
       // The other way round the text shrinks in count: 10 bytes of UTF-8 are 7 units, which makes
       // 10 with the 3 already there.
       QuietAppend(t, FullUcs2(),
                   [](SSUCS2Str& s) { SSUCS2StrNCatUTF8Str(&s, "h\xC3\xA9llo \xE2\x98\xBA", 0); });
     }},
    {"SSUCS2StrCatSSUTF8Str",
     [](AllocTry& t) {
       // The source is only read by the append and stays ours, so it is freed here, while
       // QuietAppend frees the destination. It must outlive the lambda, which holds it by
       // reference.
       SSUTF8Str from = FullUtf8();
       QuietAppend(t, FullUcs2(), [&](SSUCS2Str& s) { SSUCS2StrCatSSUTF8Str(&s, &from); });
       SSUTF8StrFree(&from);
     }},
    {"UTF8Strdup",
     [](AllocTry& t) {
       char* copy = t.Armed([] { return UTF8Strdup("a copy"); });
       if (t.Ok(copy != nullptr)) t.Output(copy);
       std::free(copy);
     }},
    {"UTF8Strdupn",
     [](AllocTry& t) {
       // 99 is a marker: a failure has to overwrite it with 0. The hex writers below follow the
       // opposite rule and leave the size as it was.
       uint32_t size = 99;
       char* copy = t.Armed([&] { return UTF8Strdupn("a copy", &size); });
       if (t.Ok(copy != nullptr))
         t.Output(std::string(copy) + " " + std::to_string(size));
       else
         t.Expect(size == 0, "the size is not 0");
       std::free(copy);
     }},

    // Hex text and the escape.
    {"BufToSSUTF8Str",
     [](AllocTry& t) {
       // Unlike the quiet appends, the dumps return a status, so a half-written dump can be told
       // from a finished one. On failure the 15 bytes already there must be all that is left.
       SSUTF8Str s = FullUtf8();
       const std::string before = TextOf(s);
       const int32_t st = t.Armed([&] { return BufToSSUTF8Str(&s, kData, sizeof kData, 16); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL}))
         t.Output(TextOf(s));
       else
         t.Expect(TextOf(s) == before, "a failed dump changed the string: " + TextOf(s));
       SSUTF8StrFree(&s);
     }},
    {"BufToSSUCS2Str",
     [](AllocTry& t) {
       SSUCS2Str s = FullUcs2();
       const std::string before = TextOf(s);
       const int32_t st = t.Armed([&] { return BufToSSUCS2Str(&s, kData, sizeof kData, 16); });
       // Two failure codes are accepted here, where the UTF-8 dump may give just one. Either way
       // the old text has to survive.
       if (t.Status(st, {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL}))
         t.Output(TextOf(s));
       else
         t.Expect(TextOf(s) == before, "a failed dump changed the string: " + TextOf(s));
       SSUCS2StrFree(&s);
     }},
    {"BinaryToUTF8HexDump",
     [](AllocTry& t) {
       // The size is input and output at once: the 20 data bytes going in, the size of the result
       // coming out. After a failure it must still be 20, so that a caller can try again with the
       // same variable.
       uint32_t size = sizeof kData;
       char* text = t.Armed([&] { return BinaryToUTF8HexDump(kData, &size, 0); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + std::to_string(size));
       else
         t.Expect(size == sizeof kData, "the size changed");
       std::free(text);
     }},
    {"BinaryToUTF8HexList",
     [](AllocTry& t) {
       uint32_t size = sizeof kData;
       char* text = t.Armed([&] { return BinaryToUTF8HexList(kData, &size); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(size));
       else
         t.Expect(size == sizeof kData, "the size changed");
       std::free(text);
     }},
    {"BinaryToUTF8Hex",
     [](AllocTry& t) {
       uint32_t size = sizeof kData;
       char* text = t.Armed([&] { return BinaryToUTF8Hex(kData, &size); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(size));
       else
         t.Expect(size == sizeof kData, "the size changed");
       std::free(text);
     }},
    {"UTF8HexListToBinary",
     [](AllocTry& t) {
       // A writable array rather than a literal, which could not be passed as a plain char*. The
       // size of 20 is 19 characters plus the terminator, whereas the plain hex case below passes
       // 8 without it.
       char list[] = "0x01,0xAB,0x7F,0x00";
       uint32_t size = 20;
       uint8_t* block = t.Armed([&] { return UTF8HexListToBinary(list, &size); });
       // The block is printed by the returned size, since the last decoded byte is 0x00 and a
       // terminator could not mark the end.
       if (t.Ok(block != nullptr)) t.Output(Bytes(block, size));
       std::free(block);
     }},
    {"UTF8HexToBinary",
     [](AllocTry& t) {
       uint32_t size = 8;
       uint8_t* block = t.Armed([&] { return UTF8HexToBinary("01AB7F00", &size); });
       if (t.Ok(block != nullptr)) t.Output(Bytes(block, size));
       std::free(block);
     }},
    {"UCS2ToEscape",
     [](AllocTry& t) {
       char out[128];
       uint32_t size = sizeof out;
       const int32_t st = t.Armed([&] { return UCS2ToEscape(out, &size, kUcs2); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},

    // Numeric text.  The UCS-2 readers give 0 when their work block cannot
    // be had.
    {"UCS2ToSigned32",
     [](AllocTry& t) {
       const int32_t v = t.Armed([] { return UCS2ToSigned32(kNumber); });
       if (t.Ok(v != 0)) t.Output(std::to_string(v));
     }},
    {"UCS2ToUnSigned32",
     [](AllocTry& t) {
       // The same negative text is read as unsigned on purpose. The check asks merely for a value
       // other than 0, and Output records which one it is.
       const uint32_t v = t.Armed([] { return UCS2ToUnSigned32(kNumber); });
       if (t.Ok(v != 0)) t.Output(std::to_string(v));
     }},
    {"UCS2ToSigned64",
     [](AllocTry& t) {
       const int64_t v = t.Armed([] { return UCS2ToSigned64(kNumber); });
       if (t.Ok(v != 0)) t.Output(std::to_string(v));
     }},
    {"UCS2ToUnSigned64",
     [](AllocTry& t) {
       // Skips the blank and the minus, so this reader gets "12345".
       const uint64_t v = t.Armed([] { return UCS2ToUnSigned64(kNumber + 2); });
       if (t.Ok(v != 0)) t.Output(std::to_string(v));
     }},
    {"UCS2ToDouble",
     [](AllocTry& t) {
       const double v = t.Armed([] { return UCS2ToDouble(kDouble); });
       if (t.Ok(v != 0.0)) t.Output(std::to_string(v));
     }},
    // A number of thousands of digits: the C library's reader allocates for
    // it.  No number read gives 0.0, as for a text that holds none.
    {"ASCIIToDouble_long_text",
     [](AllocTry& t) {
       // Static, so it is built once, ahead of Armed, and the lambda can use it without a capture.
       // Its 3000 digits are far beyond the largest double, about 1.8e308. The C library answers
       // such a number with infinity, which is still not 0.0 and so counts as success.
       static const std::string text = std::string(3000, '1') + ".5";
       const double v = t.Armed([] { return ASCIIToDouble(text.c_str()); });
       if (t.Ok(v != 0.0)) t.Output(std::to_string(v));
     }},
    {"ASCIIToDoubleVT_long_text",
     [](AllocTry& t) {
       static const std::string text = std::string(3000, '1') + ".5";
       // A marker, so that the recorded text shows whether the call stored a status of its own.
       uint32_t st = 99;
       const double v = t.Armed([&] { return ASCIIToDoubleVT(text.c_str(), 0, &st); });
       if (t.Ok(v != 0.0)) t.Output(std::to_string(v) + " " + std::to_string(st));
     }},

    // Typed value translation: -1 when the hex text or the decoded block
    // cannot be had, 272 for the work block of the six-byte values.
    {"XLTTypeValueToUTF8_binary",
     [](AllocTry& t) {
       char out[128];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed(
           [&] { return XLTTypeValueToUTF8(kData, sizeof kData, out, &size, XLT_TYPE_BINARY); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"XLTTypeValueToUTF8_binary_hex_list",
     [](AllocTry& t) {
       char out[128];
       uint32_t size = sizeof out;
       // Type and format share one argument: the format bit is or-ed onto the type and selects
       // another writer, with other allocations to fail.
       const uint32_t st = t.Armed([&] {
         return XLTTypeValueToUTF8(kData, sizeof kData, out, &size,
                                   XLT_TYPE_BINARY | XLT_FORMAT_HEX);
       });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"XLTTypeValueToUTF8_binary_dump",
     [](AllocTry& t) {
       // The dump gets 512 bytes where the other forms get 128, so that running out of room cannot
       // be mistaken for a failed allocation.
       char out[512];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed([&] {
         return XLTTypeValueToUTF8(kData, sizeof kData, out, &size,
                                   XLT_TYPE_BINARY | XLT_FORMAT_BINARY);
       });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"XLTTypeValueToUTF8_bytes6",
     [](AllocTry& t) {
       char out[32];
       uint32_t size = sizeof out;
       // Takes just the first 6 bytes of kData. Only the no-memory status is accepted here, while
       // the reverse direction further down answers -1.
       const uint32_t st =
           t.Armed([&] { return XLTTypeValueToUTF8(kData, 6, out, &size, XLT_TYPE_BYTES6); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_NO_MEMORY}))
         t.Output(std::string(out) + " " + std::to_string(size));
     }},
    {"XLTUTF8ToTypeValue_binary",
     [](AllocTry& t) {
       uint8_t out[16];
       uint32_t size = sizeof out;
       // Ten digits decode to 5 bytes, well within 16. One of them is 0x00, hence the output by
       // size.
       const uint32_t st =
           t.Armed([&] { return XLTUTF8ToTypeValue("01AB7F0041", out, &size, XLT_TYPE_BINARY); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL})) t.Output(Bytes(out, size));
     }},
    {"XLTUTF8ToTypeValue_binary_hex_list",
     [](AllocTry& t) {
       uint8_t out[16];
       uint32_t size = sizeof out;
       const uint32_t st = t.Armed([&] {
         return XLTUTF8ToTypeValue("0x01,0xAB,0x7F", out, &size, XLT_TYPE_BINARY | XLT_FORMAT_HEX);
       });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL})) t.Output(Bytes(out, size));
     }},
    {"XLTUTF8ToTypeValue_bytes6",
     [](AllocTry& t) {
       uint8_t out[16];
       uint32_t size = sizeof out;
       // Twelve digits for exactly 6 bytes, with 00 and FF at the two ends.
       const uint32_t st =
           t.Armed([&] { return XLTUTF8ToTypeValue("0001020304FF", out, &size, XLT_TYPE_BYTES6); });
       if (t.Status(static_cast<int32_t>(st), {SM_STATUS_UNSUCCESSFUL})) t.Output(Bytes(out, size));
     }},
};

// Empty, because the bodies carry their own setup. It exists to give the suite its name and
// parameter type.
class Text : public ::testing::TestWithParam<AllocCase> {};

TEST_P(Text, EveryAllocationFailingInTurn) {
  RunFailingEachAllocation(GetParam().name, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Text, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
