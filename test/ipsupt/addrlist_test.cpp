// The address list over interfaces the test makes in its own network
// namespace: only the loopback, veth ends with and without addresses, running
// or not, lists with too few slots or none, a process without the privilege
// for the packet socket, and the descriptors given back on every path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zkvqat/ipsupt.h>

#include "ipsupt/netns.hpp"
#include "support/child.hpp"

namespace {

using zkvqat_test::Ip;
using zkvqat_test::MakeVeth;

constexpr char kGuard = '#';
constexpr uint32_t kSlots = 4;

struct Listing {
  int32_t status;
  uint32_t count;
  std::vector<std::string> slots;  // what each slot holds; "#" when untouched
};

// Calls with `slots` slots of a list that has one guard slot more.
Listing List(uint32_t slots) {
  IPAddrStrSlot list[kSlots + 1];
  std::memset(list, kGuard, sizeof list);
  Listing r;
  r.count = slots;
  r.status = GetIPAddrStrList(0, &r.count, list);
  for (uint32_t i = 0; i <= kSlots; ++i)
    r.slots.push_back(list[i][0] == kGuard ? std::string("#")
                                           : std::string(list[i], strnlen(list[i], 16)));
  for (uint32_t i = slots; i <= kSlots; ++i)
    EXPECT_EQ(std::string(list[i], 16), std::string(16, kGuard)) << "slot " << i << " of " << slots;
  return r;
}

// The lowest free descriptor: it rises when a call leaves one open.
int LowestFreeFd() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

class AddrList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IPSuptAttach(), 1); }
  void TearDown() override { IPSuptDetach(); }
};

TEST_F(AddrList, OnlyLoopbackFindsNothing) {
  ASSERT_TRUE(Ip({"addr", "add", "127.0.0.2/8", "dev", "lo"}));
  const Listing l = List(kSlots);
  EXPECT_EQ(l.status, SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(l.count, 0u);
  uint32_t count = 7;
  EXPECT_EQ(GetIPAddrStrList(0, &count, nullptr), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(count, 0u);
}

TEST_F(AddrList, InterfacesThatAreNotRunningOrHaveNoAddressAreSkipped) {
  // v0 is up with an address but its peer is down: not running.  w1 runs
  // but has no address; x0 has an address but is down.
  MakeVeth("v0", "10.1.0.1/24", true, "v1", "", false);
  MakeVeth("w0", "", true, "w1", "", true);
  MakeVeth("x0", "10.3.0.1/24", false, "x1", "", true);
  const Listing l = List(kSlots);
  EXPECT_EQ(l.status, SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(l.count, 0u);
  // Once the peer comes up, v0 runs and counts.
  ASSERT_TRUE(Ip({"link", "set", "v1", "up"}));
  ASSERT_TRUE(zkvqat_test::WaitRunning("v0"));
  const Listing up = List(kSlots);
  EXPECT_EQ(up.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(up.count, 1u);
  EXPECT_EQ(up.slots[0], "10.1.0.1");
}

TEST_F(AddrList, SlotsFillInInterfaceOrder) {
  // Both ends of the pair carry an address; the longest dotted address fills
  // its slot exactly.
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "192.168.200.254/24", true);
  const bool v0First = if_nametoindex("v0") < if_nametoindex("v1");
  const std::string first = v0First ? "10.1.2.3" : "192.168.200.254";
  const std::string second = v0First ? "192.168.200.254" : "10.1.2.3";
  const struct {
    uint32_t slots;
    int32_t status;
    std::vector<std::string> stored;
  } cases[] = {
      {kSlots, SM_STATUS_SUCCESS, {first, second, "#", "#", "#"}},
      {2, SM_STATUS_SUCCESS, {first, second, "#", "#", "#"}},
      {1, SM_STATUS_BUFFER_TOO_SMALL, {first, "#", "#", "#", "#"}},
      {0, SM_STATUS_BUFFER_TOO_SMALL, {"#", "#", "#", "#", "#"}},
  };
  for (const auto& c : cases) {
    const Listing l = List(c.slots);
    EXPECT_EQ(l.status, c.status) << c.slots << " slots";
    EXPECT_EQ(l.count, 2u) << c.slots << " slots";
    EXPECT_EQ(l.slots, c.stored) << c.slots << " slots";
  }
  uint32_t count = 0;
  EXPECT_EQ(GetIPAddrStrList(0, &count, nullptr), SM_STATUS_SUCCESS);
  EXPECT_EQ(count, 2u);
}

TEST_F(AddrList, ReservedArgumentIsIgnored) {
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  for (const uint32_t reserved : {0u, 1u, 0xFFFFFFFFu}) {
    IPAddrStrSlot list[1];
    uint32_t count = 1;
    EXPECT_EQ(GetIPAddrStrList(reserved, &count, list), SM_STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(list[0], "10.1.2.3");
  }
}

TEST_F(AddrList, GivesBackItsDescriptorsOnEveryPath) {
  const int before = LowestFreeFd();
  uint32_t count = 0;
  EXPECT_EQ(GetIPAddrStrList(0, &count, nullptr), SM_STATUS_UNSUCCESSFUL);
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "10.1.3.3/24", true);
  IPAddrStrSlot list[1];
  count = 1;
  EXPECT_EQ(GetIPAddrStrList(0, &count, list), SM_STATUS_BUFFER_TOO_SMALL);
  count = 2;
  EXPECT_EQ(GetIPAddrStrList(0, &count, nullptr), SM_STATUS_SUCCESS);
  EXPECT_EQ(LowestFreeFd(), before);
}

TEST_F(AddrList, WithoutThePacketSocketPrivilegeItFails) {
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  const int status = zkvqat_test::RunInChild([] {
    CHILD_CHECK(zkvqat_test::DropNetRaw());
    IPAddrStrSlot list[2];
    std::memset(list, kGuard, sizeof list);
    uint32_t count = 2;
    CHILD_CHECK(GetIPAddrStrList(0, &count, list) == SM_STATUS_UNSUCCESSFUL);
    CHILD_CHECK(count == 2);
    CHILD_CHECK(list[0][0] == kGuard);
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zkvqat_test::DescribeStatus(status);
}

TEST(AddrListAttach, AttachmentIsCheckedBeforeTheCount) {
  MakeVeth("v0", "10.1.2.3/24", true, "v1", "", true);
  for (int round = 0; round < 2; ++round) {
    IPAddrStrSlot list[1];
    std::memset(list, kGuard, sizeof list);
    uint32_t count = 1;
    EXPECT_EQ(GetIPAddrStrList(0, &count, list), SM_STATUS_NOT_READY);
    EXPECT_EQ(GetIPAddrStrList(0, nullptr, list), SM_STATUS_NOT_READY);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(list[0][0], kGuard);
    ASSERT_EQ(IPSuptAttach(), 1);
    EXPECT_EQ(GetIPAddrStrList(0, nullptr, list), SM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(GetIPAddrStrList(0, &count, list), SM_STATUS_SUCCESS);
    IPSuptDetach();
  }
}

}  // namespace
