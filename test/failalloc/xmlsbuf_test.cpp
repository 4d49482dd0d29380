// xmlsbuf_test.cpp - the XML buffer with each of its allocations failing:
// the record and its text, the escape, and every append of tags, values
// and attributes, each made where the text has to grow.
#include <zkvqat/xmlsbuf.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"

namespace zkvqat_test {
namespace {

// Accepts a missing record as well as a record without text. The length is printed beside the
// text, so a change of strLen alone also makes two results differ.
std::string TextOf(const SSUTF8Str* s) {
  if (s == nullptr || s->pStr == nullptr) return "(no text)";
  return std::string(s->pStr, s->strLen) + " (" + std::to_string(s->strLen) + " bytes)";
}

// A buffer whose 64-byte text is full up to its last byte, so that the next
// append must grow it.
XGBuf* FullBuffer() {
  // Runs before the counted call, as an argument of Append, so these allocations are not the ones
  // that fail. The caller owns the buffer.
  XGBuf* b = XGBufAlloc(64, 0);
  SSUTF8StrNCatUTF8Str(b, "<doc><x>0123456789012345678901234567890123456789012345678</x>", 0);
  return b;
}

// An attribute list x="1" y="true", in a text just as full.
SSUTF8Str FullAttributes() {
  // Returned by value with its text, which the caller must free. Cases lend its address to the
  // call under test.
  SSUTF8Str list{};
  SSUTF8StrAlloc(&list, 16);
  SSUTF8StrNCatUTF8Str(&list, "x=\"1\" y=\"true\"", 0);
  return list;
}

// A buffer with room for what a case appends: only the value's own work
// allocates.
XGBuf* RoomyBuffer() {
  // With 512 bytes the text itself need not grow, so a failure can only come from the work space
  // the value needs. With FullBuffer the growth would be among the failing allocations too.
  XGBuf* b = XGBufAlloc(512, 0);
  SSUTF8StrNCatUTF8Str(b, "<doc>", 0);
  return b;
}

// Runs one append on the buffer: its status (one of `memory` when it fails)
// and then the whole text, which a failure leaves as it was.
template <typename Op>
void Append(AllocTry& t, XGBuf* b, Op op, std::initializer_list<int64_t> memory) {
  // Takes over the buffer and frees it below on both outcomes, so callers pass a new one and
  // forget it. The text is saved as a copy because growing may move the original.
  const std::string before = TextOf(b);
  const int32_t st = t.Armed([&] { return op(b); });
  // `memory` lists the statuses allowed when an allocation failed. A status outside it is not an
  // accepted way to fail.
  if (t.Status(st, memory))
    t.Output(TextOf(b));
  else
    t.Expect(TextOf(b) == before, "a failed append changed the text: " + TextOf(b));
  XGBufFree(b, 0);
}

// 64 characters, or 65 bytes with the terminator that sizeof counts. Even an empty 64-byte text
// could not take it, so growth is certain.
const char kLongValue[] = "a value of sixty-four characters, which the text has no room for";
// One character for each path: plain, two bytes in UTF-8, one that XML must escape, and three
// bytes in UTF-8. Callers pass size 0, so the end is found by the terminator.
const uint16_t kUcs2[] = {'v', 0xE9, '<', 0x263A, 0};
// Contains 0x00 before its end, so the length has to come from sizeof, 5, and not from a
// terminator.
const uint8_t kBytes[] = {0x01, 0xAB, 0x7F, 0x00, 0xFF};

// As each body is run repeatedly with another allocation failing, it starts from a new buffer and
// leaves nothing allocated. Most go through Append; those that allocate, resize or escape, and the
// attribute case, do their own checks.
const AllocCase kCases[] = {
    {"XGBufAlloc",
     [](AllocTry& t) {
       XGBuf* b = t.Armed([] { return XGBufAlloc(10, 0); });
       // Record and text are separate allocations, so this call can fail at either. It must then
       // return null, and the early return is needed because there is no buffer to read or free.
       if (!t.Ok(b != nullptr)) return;
       t.Output(TextOf(b) + " capacity " + std::to_string(b->bufSize));
       XGBufFree(b, 0);
     }},
    {"XGBufAlloc_header",
     [](AllocTry& t) {
       // Differs from the case above only in the second argument, so the recorded text and
       // capacity show what that flag adds.
       XGBuf* b = t.Armed([] { return XGBufAlloc(10, 1); });
       if (!t.Ok(b != nullptr)) return;
       t.Output(TextOf(b) + " capacity " + std::to_string(b->bufSize));
       XGBufFree(b, 0);
     }},
    {"XGBufReAllocContent_header",
     [](AllocTry& t) {
       XGBuf* b = FullBuffer();
       // The returned pointer is the buffer's own text and must not be freed by itself. The record
       // stays ours even when the call fails, so XGBufFree runs on both outcomes.
       char* text = t.Armed([&] { return XGBufReAllocContent(b, 16, 1); });
       if (t.Ok(text != nullptr)) t.Output(TextOf(b));
       XGBufFree(b, 0);
     }},
    {"XGEscapeXMLUTF8Str_level1",
     [](AllocTry& t) {
       // len is passed by address and recorded after a success. The input holds markup characters,
       // double quotes, a tab and a two-byte character; the level 3 case uses single quotes
       // instead.
       uint32_t len = 4;
       char* e = t.Armed([&] { return XGEscapeXMLUTF8Str("a<b & \"c\"\t\xC3\xA9", &len, 1); });
       if (!t.Ok(e != nullptr)) return;
       t.Output(std::string(e) + " length " + std::to_string(len));
       // The escaped text is a block of its own that the caller releases with free.
       std::free(e);
     }},
    {"XGEscapeXMLUTF8Str_level3",
     [](AllocTry& t) {
       uint32_t len = 4;
       char* e = t.Armed([&] { return XGEscapeXMLUTF8Str("a<b & 'c'", &len, 3); });
       if (!t.Ok(e != nullptr)) return;
       t.Output(std::string(e) + " length " + std::to_string(len));
       std::free(e);
     }},
    {"XGBufCatNodeValue_utf8_escaped_twice",
     [](AllocTry& t) {
       Append(t, RoomyBuffer(),
              [](XGBuf* b) {
                // The first member carries the format flags and the second the escape setting,
                // here 2 against 1 in the plain escaped cases.
                const XGBufValueFormat f{0, 2};
                const char* v = "a<b & c";
                // The pointer type wants the address of the pointer, &v, not v. The size of 8 is
                // the 7 characters and the terminator.
                return XGBufCatNodeValue(b, &v, 8, XGBUF_TYPE_ASTRING_PTR, &f);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_ucs2_escaped_twice",
     [](AllocTry& t) {
       Append(t, RoomyBuffer(),
              [](XGBuf* b) {
                const XGBufValueFormat f{0, 2};
                return XGBufCatNodeValue(b, kUcs2, 0, XLT_TYPE_USTRING, &f);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatBeginNode",
     [](AllocTry& t) {
       // The list is lent to the append and not taken over, so it is created outside and freed
       // after Append returns. The lambda holds it by reference, which is fine as Append calls it
       // at once.
       SSUTF8Str list = FullAttributes();
       Append(t, FullBuffer(), [&](XGBuf* b) { return XGBufCatBeginNode(b, "element", &list); },
              {SM_STATUS_NO_MEMORY});
       SSUTF8StrFree(&list);
     }},
    {"XGBufCatEndNode",
     [](AllocTry& t) {
       Append(t, FullBuffer(), [](XGBuf* b) { return XGBufCatEndNode(b, "element"); },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatEmptyNode",
     [](AllocTry& t) {
       SSUTF8Str list = FullAttributes();
       Append(t, FullBuffer(), [&](XGBuf* b) { return XGBufCatEmptyNode(b, "element", &list); },
              {SM_STATUS_NO_MEMORY});
       SSUTF8StrFree(&list);
     }},
    {"XGBufCatNodeValue_u32",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                // Above the signed maximum of 2147483647: formatted as signed it would come out as
                // -294967296.
                const uint32_t v = 4000000000u;
                return XGBufCatNodeValue(b, &v, sizeof v, XLT_TYPE_U32, nullptr);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_u32_binary_digits",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                // Highest and lowest bit set, so the 32 digits begin and end with 1. A lost digit
                // at either end would show.
                const uint32_t v = 0x80000001u;
                const XGBufValueFormat f{XLT_FORMAT_BINARY, 0};
                return XGBufCatNodeValue(b, &v, sizeof v, XLT_TYPE_U32, &f);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_d64",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                // The fraction is 1/8, which a double holds exactly, so the text does not depend
                // on rounding of the input.
                const double v = -1234567.125;
                return XGBufCatNodeValue(b, &v, sizeof v, XLT_TYPE_D64, nullptr);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_binary_hex_list",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                const XGBufValueFormat f{XLT_FORMAT_HEX, 0};
                return XGBufCatNodeValue(b, kBytes, sizeof kBytes, XLT_TYPE_BINARY, &f);
              },
              // The translation answers -1 when it has no memory for the text.
              {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL});
     }},
    {"XGBufCatNodeValue_utf8",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                return XGBufCatNodeValue(b, kLongValue, sizeof kLongValue, XLT_TYPE_ASTRING,
                                         nullptr);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_utf8_escaped",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                const XGBufValueFormat f{0, 1};
                // The array itself is passed, not its address as for the pointer type, and sizeof
                // counts the terminator: 8 bytes.
                const char v[] = "a<b & c";
                return XGBufCatNodeValue(b, v, sizeof v, XLT_TYPE_ASTRING, &f);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_ucs2",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) { return XGBufCatNodeValue(b, kUcs2, 0, XLT_TYPE_USTRING, nullptr); },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNodeValue_ucs2_pointer_escaped",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                const XGBufValueFormat f{0, 1};
                // Again the pointer type: the call gets the address of v and reads the text
                // through it.
                const uint16_t* v = kUcs2;
                return XGBufCatNodeValue(b, &v, 0, XGBUF_TYPE_USTRING_PTR, &f);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNode_utf8",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                // One call writes the opening tag, the value and the closing tag, and may fail
                // after the first of them. Append then demands the whole old text, so a tag
                // already written has to be taken back.
                return XGBufCatNode(b, "note", nullptr, kLongValue, sizeof kLongValue,
                                    XLT_TYPE_ASTRING, nullptr);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatNode_time",
     [](AllocTry& t) {
       Append(t, FullBuffer(),
              [](XGBuf* b) {
                // A fixed time instead of the current one, so that repeated runs can give the same
                // text.
                const int64_t when = 1700000000;
                return XGBufCatNode(b, "when", nullptr, &when, sizeof when, XLT_TYPE_TIME, nullptr);
              },
              {SM_STATUS_NO_MEMORY});
     }},
    {"XGBufCatAttribute_utf8_escaped",
     [](AllocTry& t) {
       // Append works on an XGBuf, while this call extends a bare attribute list, so its steps are
       // repeated here by hand: save the text, make the counted call, then compare or record.
       SSUTF8Str list = FullAttributes();
       const std::string before = TextOf(&list);
       const XGBufValueFormat f{0, 1};
       // The quotes have to be escaped, since they would otherwise end the attribute's own quoted
       // value.
       const char v[] = "\"quoted\" & more";
       const int32_t st = t.Armed(
           [&] { return XGBufCatAttribute(&list, "z", v, sizeof v, XLT_TYPE_ASTRING, &f); });
       if (t.Status(st, {SM_STATUS_NO_MEMORY}))
         t.Output(TextOf(&list));
       else
         t.Expect(TextOf(&list) == before, "a failed append changed the text: " + TextOf(&list));
       SSUTF8StrFree(&list);
     }},
};

// Adds nothing to the base. Its name keeps this suite apart from the one for text, which uses the
// same instance prefix.
class XmlBuffer : public ::testing::TestWithParam<AllocCase> {};

TEST_P(XmlBuffer, EveryAllocationFailingInTurn) {
  RunFailingEachAllocation(GetParam().name, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, XmlBuffer, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
