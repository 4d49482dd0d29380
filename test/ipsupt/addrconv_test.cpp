// Dotted IPv4 text to and from a 32-bit address in network byte order: every
// form inet_addr takes, the all-ones address that inet_addr cannot tell from
// failure, the capacity rule of the reverse direction, and the order of the
// attachment and argument checks.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

#include <zkvqat/ipsupt.h>

namespace {

// The address a.b.c.d as it lies in memory in network byte order.
uint32_t Addr(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return htonl(a << 24 | b << 16 | c << 8 | d);
}

constexpr uint32_t kUntouched = 0x5A5A5A5Au;

class AddrConv : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IPSuptAttach(), 1); }
  void TearDown() override { IPSuptDetach(); }
};

TEST_F(AddrConv, TextToAddressAcceptsEveryInetAddrForm) {
  const struct {
    const char* text;
    uint32_t addr;
  } cases[] = {
      {"10", Addr(0, 0, 0, 10)},
      {"10.5", Addr(10, 0, 0, 5)},
      {"10.70000", Addr(10, 1, 0x11, 0x70)},
      {"1.2.3", Addr(1, 2, 0, 3)},
      {"1.2.3.4", Addr(1, 2, 3, 4)},
      {"010.0.0.1", Addr(8, 0, 0, 1)},
      {"0x0a.0.0.1", Addr(10, 0, 0, 1)},
      {"0.0.0.0", 0},
      {"255.255.255.254", Addr(255, 255, 255, 254)},
      // inet_addr stops at a blank and ignores what follows it.
      {"10.0.0.1 ", Addr(10, 0, 0, 1)},
      {"10.0.0.1 trailing words", Addr(10, 0, 0, 1)},
      // The all-ones address in the two spellings that name it, in any case.
      {"255.255.255.255", 0xFFFFFFFFu},
      {"0XFF.0XFF.0XFF.0XFF", 0xFFFFFFFFu},
      {"0xff.0xff.0xff.0xff", 0xFFFFFFFFu},
      {"0xFf.0XfF.0xff.0XFF", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    uint32_t addr = kUntouched;
    EXPECT_EQ(IPAddrASCIIToNetwork(c.text, &addr), SM_STATUS_SUCCESS) << '"' << c.text << '"';
    EXPECT_EQ(addr, c.addr) << '"' << c.text << '"';
  }
}

TEST_F(AddrConv, TextThatIsNoAddressFailsAndStoresNothing) {
  const char* const cases[] = {
      "abc",
      "",
      " ",
      "1.2.3.4.5",
      "256.0.0.1",
      "1.2.3.256",
      "1.2.65536",
      "08.0.0.1",
      "0x",
      "1..2",
      "-1.0.0.0",
      // All ones in any other spelling is indistinguishable from failure.
      "4294967295",
      "0377.0377.0377.0377",
      "255.255.255.255 ",
  };
  for (const char* text : cases) {
    uint32_t addr = kUntouched;
    EXPECT_EQ(IPAddrASCIIToNetwork(text, &addr), SM_STATUS_UNSUCCESSFUL) << '"' << text << '"';
    EXPECT_EQ(addr, kUntouched) << '"' << text << '"';
  }
}

TEST_F(AddrConv, AddressToTextHonoursTheCapacity) {
  const struct {
    uint32_t addr;
    uint32_t capacity;
    int32_t status;
    const char* text;  // null: the buffer stays untouched
    uint32_t size;
  } cases[] = {
      {Addr(10, 0, 0, 1), 16, SM_STATUS_SUCCESS, "10.0.0.1", 8},
      {Addr(10, 0, 0, 1), 9, SM_STATUS_SUCCESS, "10.0.0.1", 8},
      {Addr(10, 0, 0, 1), 8, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 8},
      {Addr(10, 0, 0, 1), 1, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 1},
      {Addr(10, 0, 0, 1), 0, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 0},
      {0xFFFFFFFFu, 16, SM_STATUS_SUCCESS, "255.255.255.255", 15},
      {0xFFFFFFFFu, 15, SM_STATUS_BUFFER_TOO_SMALL, nullptr, 15},
      {0, 8, SM_STATUS_SUCCESS, "0.0.0.0", 7},
      {Addr(192, 168, 200, 7), 64, SM_STATUS_SUCCESS, "192.168.200.7", 13},
  };
  for (const auto& c : cases) {
    // The call gets exactly the capacity it is told; the guard bytes behind
    // show a write past it.
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    uint32_t size = c.capacity;
    EXPECT_EQ(IPAddrNetworkToASCII(c.addr, buf, &size), c.status) << c.capacity;
    EXPECT_EQ(size, c.size) << c.capacity;
    if (c.text != nullptr) {
      EXPECT_STREQ(buf, c.text);
    } else {
      EXPECT_EQ(buf[0], '#') << c.capacity;
    }
    for (uint32_t i = c.capacity; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << c.capacity;
  }
}

TEST_F(AddrConv, RoundTripsThroughText) {
  for (const uint32_t addr : {Addr(1, 2, 3, 4), Addr(127, 0, 0, 1), Addr(224, 0, 0, 251)}) {
    char text[IPSUPT_ADDR_SLOT_SIZE];
    uint32_t size = sizeof text;
    ASSERT_EQ(IPAddrNetworkToASCII(addr, text, &size), SM_STATUS_SUCCESS);
    uint32_t back = 0;
    ASSERT_EQ(IPAddrASCIIToNetwork(text, &back), SM_STATUS_SUCCESS);
    EXPECT_EQ(back, addr) << text;
  }
}

TEST_F(AddrConv, MissingPointersAreBadArguments) {
  uint32_t addr = kUntouched;
  char buf[16] = "";
  uint32_t size = sizeof buf;
  EXPECT_EQ(IPAddrASCIIToNetwork(nullptr, &addr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(addr, kUntouched);
  EXPECT_EQ(IPAddrASCIIToNetwork("1.2.3.4", nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(IPAddrNetworkToASCII(Addr(1, 2, 3, 4), nullptr, &size), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(size, sizeof buf);
  EXPECT_EQ(IPAddrNetworkToASCII(Addr(1, 2, 3, 4), buf, nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_STREQ(buf, "");
}

// Attachment is checked before the pointers, and detaching stops both
// directions again.
TEST(AddrConvAttach, NotAttachedAnswersNotReadyBeforeArgumentChecks) {
  for (int round = 0; round < 2; ++round) {
    uint32_t addr = kUntouched;
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    uint32_t size = sizeof buf;
    EXPECT_EQ(IPAddrASCIIToNetwork("1.2.3.4", &addr), SM_STATUS_NOT_READY);
    EXPECT_EQ(IPAddrASCIIToNetwork(nullptr, nullptr), SM_STATUS_NOT_READY);
    EXPECT_EQ(addr, kUntouched);
    EXPECT_EQ(IPAddrNetworkToASCII(Addr(1, 2, 3, 4), buf, &size), SM_STATUS_NOT_READY);
    EXPECT_EQ(IPAddrNetworkToASCII(Addr(1, 2, 3, 4), nullptr, nullptr), SM_STATUS_NOT_READY);
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(buf[0], '#');
    // Attach and detach once: the second round runs detached after use.
    ASSERT_EQ(IPSuptAttach(), 1);
    ASSERT_EQ(IPAddrASCIIToNetwork("1.2.3.4", &addr), SM_STATUS_SUCCESS);
    IPSuptDetach();
  }
}

TEST(AddrConvAttach, FlagsFollowAttachAndDetach) {
  EXPECT_EQ(bGIPSuptInit, 0);
  EXPECT_EQ(bGIPSuptInitStatus, 0);
  EXPECT_EQ(IPSuptAttach(), 1);
  EXPECT_EQ(IPSuptAttach(), 1);
  EXPECT_EQ(bGIPSuptInit, 1);
  EXPECT_EQ(bGIPSuptInitStatus, 1);
  IPSuptDetach();
  EXPECT_EQ(bGIPSuptInit, 0);
  EXPECT_EQ(bGIPSuptInitStatus, 1);
  IPSuptDetach();
  EXPECT_EQ(bGIPSuptInit, 0);
  EXPECT_EQ(bGIPSuptInitStatus, 1);
}

}  // namespace
