// The exported probes answer as the probes behind them, failures included.
#include <gtest/gtest.h>

#include <zkvqat/vqatexports.h>
#include <zkvqat/vqatsupt.h>

#include "support/zkruml_standin.hpp"

namespace {

using zkvqat_test::Sibling;
using zkvqat_test::StandIn;

TEST(ExportedProbes, FailWithoutTheSiblingLibrary) {
  StandIn standIn(Sibling::kAbsent);
  uint8_t id = 1;
  uint16_t ext = 2, flag = 3;
  uint32_t third = 4, type = 5;
  EXPECT_EQ(VQATGetSystemInfo(&id, &ext, &third, &flag), SM_STATUS_UNSUCCESSFUL);
  // The starting values 1, 2, 3 and 4 add up to 10, so the failed call left them alone.
  EXPECT_EQ(id + ext + flag + third, 10u);
  EXPECT_EQ(VQATGetSysType(&type), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(type, 0u);
  type = 5;
  EXPECT_EQ(VQATGetSupportedSysType(&type), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(type, 0u);
}

TEST(ExportedProbes, AnswerWhatTheSiblingLibraryReports) {
  StandIn standIn(Sibling::kComplete);
  // An extended ID that the supported-type table knows: type 5 there, and
  // with a failed command status type 1 from the plain probe.
  uint16_t supported = 0;
  // Stops at the first ID that classifies as type 1 and is also reported as supported type 5; zero
  // afterwards means none was found.
  for (unsigned e = 0; e <= 0xFFFF && supported == 0; ++e) {
    if (VQATSuptFindSysType(VQAT_SYSID_EXTENDED, static_cast<uint16_t>(e), 0, 0) != 1) continue;
    standIn.Answer({.cmd = 1, .status = 9, .host = 1, .sysID = VQAT_SYSID_EXTENDED, .extSysID = e});
    uint32_t t = 0;
    if (VQATSuptGetSupportedSysType(&t) == SM_STATUS_SUCCESS && t == 5)
      supported = static_cast<uint16_t>(e);
  }
  ASSERT_NE(supported, 0);
  standIn.Answer({.cmd = 1,
                  .status = 9,
                  .host = 1,
                  .sysID = VQAT_SYSID_EXTENDED,
                  .extSysID = supported,
                  .third = 0x42});

  uint8_t id = 0;
  uint16_t ext = 0, flag = 7;
  uint32_t third = 0, type = 0;
  EXPECT_EQ(VQATGetSystemInfo(&id, &ext, &third, &flag), SM_STATUS_SUCCESS);
  EXPECT_EQ(id, VQAT_SYSID_EXTENDED);
  EXPECT_EQ(ext, supported);
  EXPECT_EQ(third, 0x42u);
  // Status 9 is not zero, so the flag is cleared from its starting 7 although the call succeeds.
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(VQATGetSysType(&type), SM_STATUS_SUCCESS);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(VQATGetSupportedSysType(&type), SM_STATUS_SUCCESS);
  EXPECT_EQ(type, 5u);
  EXPECT_FALSE(StandIn::Loaded());
}

}  // namespace
