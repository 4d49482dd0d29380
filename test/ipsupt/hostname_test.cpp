// The host name as bytes and as UCS-2, and the DNS suffix taken from the
// official name it resolves to.  Each test sets the host name of its own UTS
// namespace and writes its own /etc/hosts; buffers carry guard bytes past the
// capacity the call is given, so a write beyond it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <zkvqat/ipsupt.h>

#include "ipsupt/netns.hpp"

namespace {

using zkvqat_test::SetHostName;
using zkvqat_test::WriteHosts;

// The longest host name Linux allows: 64 bytes.
const std::string kLongest = std::string(60, 'h') + ".lab";

// This is byte 0x23, so two guard bytes read as one 16-bit unit give the 0x2323 that the UCS-2
// tests compare with.
constexpr char kGuard = '#';

// Holds an attachment for the length of one test. Tests of the unattached state use the separate
// HostNameAttach suite, which has no fixture and so starts without one.
class HostName : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IPSuptAttach(), 1); }
  void TearDown() override { IPSuptDetach(); }
};

TEST_F(HostName, BytesHonourTheCapacity) {
  // A name needs its length plus one byte for the terminator, so "node1" fits in 6. A capacity of
  // 5 keeps four characters and the terminator, and 1 leaves room for the terminator alone. At 0
  // not even that may be written, which is what the untouched flag marks.
  const struct {
    std::string name;
    uint32_t capacity;
    int32_t status;
    std::string text;  // what the buffer holds; unused when untouched
    bool untouched;
  } cases[] = {
      {"node1", 64, SM_STATUS_SUCCESS, "node1", false},
      {"node1", 6, SM_STATUS_SUCCESS, "node1", false},
      {"node1", 5, SM_STATUS_DATA_TRUNCATED, "node", false},
      {"node1", 3, SM_STATUS_DATA_TRUNCATED, "no", false},
      {"node1", 1, SM_STATUS_DATA_TRUNCATED, "", false},
      {"node1", 0, SM_STATUS_DATA_TRUNCATED, "", true},
      {"n", 2, SM_STATUS_SUCCESS, "n", false},
      {kLongest, 65, SM_STATUS_SUCCESS, kLongest, false},
      {kLongest, 64, SM_STATUS_DATA_TRUNCATED, kLongest.substr(0, 63), false},
  };
  for (const auto& c : cases) {
    SetHostName(c.name);
    char buf[80];
    std::memset(buf, kGuard, sizeof buf);
    uint32_t size = c.capacity;
    EXPECT_EQ(GetIPHostName(buf, &size), c.status) << c.name << " in " << c.capacity;
    // The size comes back as the full need even when the text was cut: "node1" reports 6 for a
    // capacity of 3.
    EXPECT_EQ(size, c.name.size() + 1) << c.name << " in " << c.capacity;
    // With capacity 0 the buffer holds no terminator, so it must not be read as a string.
    if (c.untouched)
      EXPECT_EQ(buf[0], kGuard);
    else
      EXPECT_EQ(std::string(buf), c.text);
    for (uint32_t i = c.capacity; i < sizeof buf; ++i)
      ASSERT_EQ(buf[i], kGuard) << c.name << " in " << c.capacity << " at " << i;
  }
}

// Nothing is attached here, so SM_STATUS_INVALID_PARAMETER instead of SM_STATUS_NOT_READY proves
// that the pointer check comes first.
TEST(HostNameAttach, PointersAreCheckedBeforeAttachment) {
  SetHostName("node1");
  char buf[16];
  std::memset(buf, kGuard, sizeof buf);
  uint32_t size = sizeof buf;
  EXPECT_EQ(GetIPHostName(nullptr, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetIPHostName(buf, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(buf[0], kGuard);
  // The null size decides this answer. A null buffer with a valid size gets past the pointer
  // check, as the next test shows with SM_STATUS_NOT_READY.
  EXPECT_EQ(UCS2GetIPHostName(nullptr, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetDNSSuffixName(buf, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(buf[0], kGuard);
}

TEST(HostNameAttach, NotAttachedClearsTheFirstByteAndAnswersNotReady) {
  SetHostName("node1");
  WriteHosts("10.9.8.7 node1.lab.example node1\n");
  for (int round = 0; round < 2; ++round) {
    char buf[16];
    std::memset(buf, kGuard, sizeof buf);
    uint32_t size = sizeof buf;
    EXPECT_EQ(GetIPHostName(buf, &size), SM_STATUS_NOT_READY);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], kGuard);
    EXPECT_EQ(size, sizeof buf);

    // Only the first unit gets the guard value, the rest are zero, so the check below looks at
    // wide[0] alone.
    uint16_t wide[16] = {0x2323};
    size = sizeof wide;
    EXPECT_EQ(UCS2GetIPHostName(wide, &size), SM_STATUS_NOT_READY);
    EXPECT_EQ(UCS2GetIPHostName(nullptr, &size), SM_STATUS_NOT_READY);
    EXPECT_EQ(wide[0], 0x2323);
    EXPECT_EQ(size, sizeof wide);

    // GetIPHostName has cleared buf[0], so the guard is laid again before checking that
    // GetDNSSuffixName, unlike it, leaves the buffer alone.
    std::memset(buf, kGuard, sizeof buf);
    size = sizeof buf;
    EXPECT_EQ(GetDNSSuffixName(buf, &size), SM_STATUS_NOT_READY);
    EXPECT_EQ(buf[0], kGuard);
    EXPECT_EQ(size, sizeof buf);
    // The second round runs after an attach and a detach.
    ASSERT_EQ(IPSuptAttach(), 1);
    size = sizeof buf;
    ASSERT_EQ(GetIPHostName(buf, &size), SM_STATUS_SUCCESS);
    IPSuptDetach();
  }
}

TEST_F(HostName, Ucs2GivesTheNameAndItsSize) {
  // The second name is split into two literals because d and e are hex digits and would otherwise
  // be read as part of the \xB6 escape.
  const struct {
    std::string name;
    std::u16string wide;
  } cases[] = {
      {"node1", u"node1"},
      {"n\xC3\xB6"
       "de",
       u"n\u00F6de"},
      {kLongest, std::u16string(kLongest.begin(), kLongest.end())},
  };
  for (const auto& c : cases) {
    SetHostName(c.name);
    // Sizes are in bytes and include a two-byte terminator: "node1" needs 2 * 5 + 2 = 12. The
    // second name is five bytes long but only four units, so it needs 10, which shows that the
    // size follows the converted text.
    const uint32_t needed = static_cast<uint32_t>(2 * c.wide.size() + 2);
    uint32_t size = 0;
    // A null buffer asks for the size alone and succeeds even though the size passed in is 0.
    EXPECT_EQ(UCS2GetIPHostName(nullptr, &size), SM_STATUS_SUCCESS) << c.name;
    EXPECT_EQ(size, needed) << c.name;

    uint16_t buf[80];
    std::memset(buf, 0x23, sizeof buf);
    size = needed;
    ASSERT_EQ(UCS2GetIPHostName(buf, &size), SM_STATUS_SUCCESS) << c.name;
    EXPECT_EQ(size, needed);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf)), c.wide);
    // needed / 2 is the index of the first unit past the terminator, 6 for "node1".
    EXPECT_EQ(buf[needed / 2], 0x2323) << c.name;

    std::memset(buf, 0x23, sizeof buf);
    // One unit short, so the text would fit but its terminator would not. What the call leaves
    // inside the given capacity is not checked, only the units after it.
    size = needed - 2;
    EXPECT_EQ(UCS2GetIPHostName(buf, &size), SM_STATUS_BUFFER_TOO_SMALL) << c.name;
    for (uint32_t i = (needed - 2) / 2; i < 80; ++i) ASSERT_EQ(buf[i], 0x2323) << c.name;
  }
}

TEST_F(HostName, Ucs2PassesConversionFailuresOn) {
  // The byte 0xFF never occurs in valid UTF-8, so the name can be set but not converted. The
  // buffer is large enough to rule out a size error.
  SetHostName("bad\xFFname");
  uint16_t buf[32];
  uint32_t size = sizeof buf;
  EXPECT_EQ(UCS2GetIPHostName(buf, &size), SM_STATUS_BAD_OBJECT);
}

// An entry whose answer needs several kilobytes of resolver room.
std::string ManyAliases() {
  // The first name after the address is the official one, so the expected suffix is
  // "many.example". The 200 aliases add about 5,300 bytes, and the host name "big" comes after
  // them all.
  std::string line = "10.9.8.12 big.many.example";
  for (int i = 0; i < 200; ++i) line += " alias-" + std::to_string(i) + "-of-the-big-entry";
  return line + " big\n";
}

class DnsSuffix : public HostName {
 protected:
  // The base SetUp must still run, since it makes the attachment that TearDown releases.
  void SetUp() override {
    HostName::SetUp();
    WriteHosts(
        "10.9.8.7 node1.lab.example node1\n"
        "10.9.8.8 plain\n"
        "10.9.8.9 deep.dc1.lab.example deep\n"
        "10.9.8.10 trail. trail\n"
        "10.9.8.11 " +
        kLongest + "\n" + ManyAliases());
  }
};

// Unlike GetIPHostName, this call never cuts the text: "lab.example" needs 12 bytes, and with 11
// the buffer stays untouched while the size still reports 12. A name without a dot, or with
// nothing after it, gives an empty suffix of size 1. Capacity 0 succeeds only with a null buffer,
// as a size query.
TEST_F(DnsSuffix, FollowsTheFirstDotOfTheOfficialName) {
  const struct {
    const char* host;
    uint32_t capacity;
    bool withBuffer;
    int32_t status;
    const char* suffix;  // null: the buffer stays untouched
    uint32_t size;
  } cases[] = {
      {"node1", 64, true, SM_STATUS_SUCCESS, "lab.example", 12},
      {"node1", 12, true, SM_STATUS_SUCCESS, "lab.example", 12},
      {"node1.lab.example", 12, true, SM_STATUS_SUCCESS, "lab.example", 12},
      {"node1", 11, true, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 12},
      {"node1", 5, true, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 12},
      {"node1", 0, false, SM_STATUS_SUCCESS, nullptr, 12},
      {"deep", 64, true, SM_STATUS_SUCCESS, "dc1.lab.example", 16},
      {"plain", 64, true, SM_STATUS_SUCCESS, "", 1},
      {"plain", 1, true, SM_STATUS_SUCCESS, "", 1},
      {"plain", 0, true, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 1},
      {"trail", 64, true, SM_STATUS_SUCCESS, "", 1},
      {"big", 64, true, SM_STATUS_SUCCESS, "many.example", 13},
  };
  for (const auto& c : cases) {
    SetHostName(c.host);
    char buf[80];
    std::memset(buf, kGuard, sizeof buf);
    uint32_t size = c.capacity;
    EXPECT_EQ(GetDNSSuffixName(c.withBuffer ? buf : nullptr, &size), c.status)
        << c.host << " in " << c.capacity;
    EXPECT_EQ(size, c.size) << c.host << " in " << c.capacity;
    if (c.suffix != nullptr)
      EXPECT_STREQ(buf, c.suffix) << c.host;
    else
      EXPECT_EQ(buf[0], kGuard) << c.host << " in " << c.capacity;
    for (uint32_t i = c.capacity; i < sizeof buf; ++i)
      ASSERT_EQ(buf[i], kGuard) << c.host << " in " << c.capacity << " at " << i;
  }
}

// When the name itself can't be had, the size keeps the caller's value, whereas a buffer that is
// too small gets the needed size back.
TEST_F(DnsSuffix, NameFailuresReachTheCaller) {
  const struct {
    std::string host;
    int32_t status;
  } cases[] = {
      {"nowhere", SM_STATUS_UNSUCCESSFUL},
      // Resolvable, but 64 bytes need 65 with the terminator.
      {kLongest, SM_STATUS_DATA_TRUNCATED},
  };
  for (const auto& c : cases) {
    SetHostName(c.host);
    char buf[16];
    std::memset(buf, kGuard, sizeof buf);
    uint32_t size = sizeof buf;
    EXPECT_EQ(GetDNSSuffixName(buf, &size), c.status) << c.host;
    EXPECT_EQ(size, sizeof buf) << c.host;
    EXPECT_EQ(buf[0], kGuard) << c.host;
  }
}

}  // namespace
