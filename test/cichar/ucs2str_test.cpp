// The public UCS2Str names of the UCS-2 string routines: each must reach the
// same result as its Uni_ routine, on the cases where the family departs from
// the byte routines (the modulo-65536 comparison, the unpadded copy, the
// count of Strnset that ignores the terminator, the shared tokenizer
// position).  Mutating routines run on two copies of one buffer and must leave
// them alike.
#include <gtest/gtest.h>

#include <zkvqat/cichar.h>

#include <functional>
#include <string>

#include "lxstring/units.hpp"

namespace {

using namespace std::string_view_literals;
using zkvqat_test::Raw;
using zkvqat_test::Text;
using zkvqat_test::UnitBuffer;
using zkvqat_test::Units;

TEST(UCS2StrForwarding, QueriesGiveTheUniResults) {
  const struct {
    std::u16string_view a, b;
  } cases[] = {
      {u"a", u"b"},       {u"b", u"a"},    {u"abc", u"abc"}, {u"", u""},
      {u"abcabc", u"ca"}, {u"ab", u"abc"}, {u"abc", u""},    {u"\xFFFF\x0001", u"\x0001"},
  };
  for (const auto& c : cases) {
    auto a = Units(c.a);
    auto b = Units(c.b);
    EXPECT_EQ(UCS2Strlen(a.data()), Uni_strlen(a.data()));
    EXPECT_EQ(UCS2Strcmp(a.data(), b.data()), Uni_strcmp(a.data(), b.data()));
    EXPECT_EQ(UCS2Strstr(a.data(), b.data()), Uni_strstr(a.data(), b.data()));
    EXPECT_EQ(UCS2Strspn(a.data(), b.data()), Uni_strspn(a.data(), b.data()));
    EXPECT_EQ(UCS2Strcspn(a.data(), b.data()), Uni_strcspn(a.data(), b.data()));
    EXPECT_EQ(UCS2Strchr(a.data(), b[0]), Uni_strchr(a.data(), b[0]));
  }
  // The comparison tells equality, not order.
  auto a = Units(u"a");
  auto b = Units(u"b");
  EXPECT_EQ(UCS2Strcmp(a.data(), b.data()), 65535u);
  EXPECT_EQ(UCS2Strcmp(b.data(), a.data()), 1u);
}

TEST(UCS2StrForwarding, ModifiersLeaveTheSameBuffers) {
  using Op = std::function<uint16_t*(uint16_t*)>;
  auto src = Units(u"xyz");
  const struct {
    const char* name;
    Op pub, uni;
  } cases[] = {
      {"cpy", [&](uint16_t* d) { return UCS2Strcpy(d, src.data()); },
       [&](uint16_t* d) { return Uni_strcpy(d, src.data()); }},
      {"ncpy 2", [&](uint16_t* d) { return UCS2Strncpy(d, src.data(), 2); },
       [&](uint16_t* d) { return Uni_strncpy(d, src.data(), 2); }},
      {"ncpy 6", [&](uint16_t* d) { return UCS2Strncpy(d, src.data(), 6); },
       [&](uint16_t* d) { return Uni_strncpy(d, src.data(), 6); }},
      {"cat", [&](uint16_t* d) { return UCS2Strcat(d, src.data()); },
       [&](uint16_t* d) { return Uni_strcat(d, src.data()); }},
      {"ncat 0", [&](uint16_t* d) { return UCS2Strncat(d, src.data(), 0); },
       [&](uint16_t* d) { return Uni_strncat(d, src.data(), 0); }},
      {"ncat 2", [&](uint16_t* d) { return UCS2Strncat(d, src.data(), 2); },
       [&](uint16_t* d) { return Uni_strncat(d, src.data(), 2); }},
      {"rev", [](uint16_t* d) { return UCS2Strrev(d); }, [](uint16_t* d) { return Uni_strrev(d); }},
      {"set", [](uint16_t* d) { return UCS2Strset(d, 'q'); },
       [](uint16_t* d) { return Uni_strset(d, 'q'); }},
      {"nset 4",
       [](uint16_t* d) {
         UCS2Strnset(d, 'q', 4);
         return d;
       },
       [](uint16_t* d) {
         Uni_strnset(d, 'q', 4);
         return d;
       }},
  };
  for (const auto& c : cases) {
    auto viaPublic = Units(u"ab", 4);
    auto viaUni = viaPublic;
    EXPECT_EQ(c.pub(viaPublic.data()), viaPublic.data()) << c.name;
    EXPECT_EQ(c.uni(viaUni.data()), viaUni.data()) << c.name;
    EXPECT_EQ(Raw(viaPublic), Raw(viaUni)) << c.name;
  }
  // Spot checks that the shared results are the odd ones.
  auto d = Units(u"", 3);
  UCS2Strncpy(d.data(), src.data(), 2);
  EXPECT_EQ(Raw(d), u"xy\xAAAA\xAAAA"sv);
  auto e = Units(u"ab", 3);
  UCS2Strnset(e.data(), 'q', 4);
  EXPECT_EQ(Raw(e), u"qqqq\xAAAA\xAAAA"sv);
}

TEST(UCS2StrForwarding, TokenizerSharesThePositionWithUniStrtok) {
  ___Uni_strtok = nullptr;
  auto s = Units(u"a,b,c");
  auto delim = Units(u",");
  EXPECT_EQ(Text(UCS2Strtok(s.data(), delim.data())), u"a");
  EXPECT_EQ(___Uni_strtok, s.data() + 2);
  EXPECT_EQ(Text(Uni_strtok(nullptr, delim.data())), u"b");
  EXPECT_EQ(Text(UCS2Strtok(nullptr, delim.data())), u"c");
  EXPECT_EQ(UCS2Strtok(nullptr, delim.data()), nullptr);
  EXPECT_EQ(___Uni_strtok, nullptr);
}

}  // namespace
