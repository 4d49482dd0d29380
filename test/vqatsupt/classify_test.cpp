// Classification of system identifications by the four tables: their sizes,
// ranges and overlaps seen from outside, by sweeping every identifier.
#include <set>

#include <gtest/gtest.h>

#include <zkvqat/vqatsupt.h>

namespace {

constexpr uint8_t kExtended = VQAT_SYSID_EXTENDED;

// The one-byte IDs that classify as the given type (whatever the flag and
// the extended ID).
std::set<unsigned> OneByteIDsOfType(uint32_t type) {
  std::set<unsigned> ids;
  for (unsigned id = 0; id <= 0xFF; ++id) {
    const uint32_t t = VQATSuptFindSysType(static_cast<uint8_t>(id), 0, 0, 0);
    EXPECT_EQ(t, VQATSuptFindSysType(static_cast<uint8_t>(id), 0, 0xFFFFFFFF, 1)) << id;
    if (t == type) ids.insert(id);
  }
  return ids;
}

std::set<unsigned> ExtendedIDsOfType(uint32_t type, uint16_t cmdFlag) {
  std::set<unsigned> ids;
  for (unsigned id = 0; id <= 0xFFFF; ++id)
    if (VQATSuptFindSysType(kExtended, static_cast<uint16_t>(id), 0, cmdFlag) == type)
      ids.insert(id);
  return ids;
}

TEST(FindSysType, OneByteTablesHaveTheirSizesAndRangeAndDoNotOverlap) {
  const std::set<unsigned> two = OneByteIDsOfType(2);
  const std::set<unsigned> one = OneByteIDsOfType(1);
  EXPECT_EQ(two.size(), 21u);
  EXPECT_EQ(one.size(), 8u);
  for (unsigned id : two) EXPECT_TRUE(id >= 124 && id <= 239) << id;
  for (unsigned id : one) EXPECT_TRUE(id >= 124 && id <= 239) << id;
  // Sets of one type each: no ID can be in both.
  for (unsigned id : one) EXPECT_EQ(two.count(id), 0u) << id;
}

TEST(FindSysType, EverythingOutsideTheTablesIsTypeFour) {
  for (unsigned id : {0u, 1u, 123u, 240u, 253u, 255u})
    EXPECT_EQ(VQATSuptFindSysType(static_cast<uint8_t>(id), 0x0111, 0, 0), 4u) << id;
  EXPECT_EQ(VQATSuptFindSysType(kExtended, 0, 0, 0), 4u);
  EXPECT_EQ(VQATSuptFindSysType(kExtended, 0xFFFF, 0, 0), 4u);
}

TEST(FindSysType, ExtendedTableCountsOnlyWithoutTheCommandFlag) {
  const std::set<unsigned> ext = ExtendedIDsOfType(1, 0);
  EXPECT_EQ(ext.size(), 10u);
  EXPECT_TRUE(ExtendedIDsOfType(1, 1).empty());
  // Any non-zero flag counts as set.
  for (unsigned id : ext) EXPECT_EQ(VQATSuptFindSysType(kExtended, id, 0, 2), 4u) << id;
  // The extended ID is looked at only when the one-byte ID defers to it.
  for (unsigned id : ext) {
    EXPECT_EQ(VQATSuptFindSysType(0, static_cast<uint16_t>(id), 0, 0), 4u) << id;
    EXPECT_EQ(VQATSuptFindSysType(0xFF, static_cast<uint16_t>(id), 0, 0), 4u) << id;
  }
}

}  // namespace
