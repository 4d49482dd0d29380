// The probes against the stand-in sibling library: every way the library can
// fail, what the command and host-information answers make of the outputs,
// the request the command carries, and that every probe releases the
// library again, whichever path it takes.
#include <pthread.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/vqatsupt.h>

#include "support/zkruml_standin.hpp"

namespace {

using zkvqat_test::Sibling;
using zkvqat_test::SiblingAnswer;
using zkvqat_test::StandIn;
using Events = std::vector<std::string>;

constexpr uint8_t kExtended = VQAT_SYSID_EXTENDED;
// The request fields, and no other byte of the buffer set.
const std::string kRequest = "command code=41 vendor=0x4b5a arg10=12 arg12=0 arg14=5 other=0";

// Each output starts with a recognisable pattern, so a test can tell whether a probe wrote it. One
// object serves one probe, because nothing restores the patterns.
struct Outputs {
  uint8_t sysID = 0xAA;
  uint16_t extSysID = 0xBBBB;
  uint32_t third = 0xCCCCCCCC;
  uint16_t cmdFlag = 0xDDDD;
  int32_t Probe() { return VQATSuptGetSystemInfo(&sysID, &extSysID, &third, &cmdFlag); }
  bool Untouched() const {
    return sysID == 0xAA && extSysID == 0xBBBB && third == 0xCCCCCCCC && cmdFlag == 0xDDDD;
  }
};

// The extended IDs that the classification alone gives type 1.
std::vector<uint16_t> FamilyOneExtendedIDs() {
  std::vector<uint16_t> ids;
  for (unsigned id = 0; id <= 0xFFFF; ++id)
    if (VQATSuptFindSysType(kExtended, static_cast<uint16_t>(id), 0, 0) == 1)
      ids.push_back(static_cast<uint16_t>(id));
  return ids;
}

// Gives the lowest matching ID. The fallback 0 is also a valid ID, so callers should ask only for
// a type the one-byte tables contain.
uint8_t OneByteIDOfType(uint32_t type) {
  for (unsigned id = 0; id <= 0xFF; ++id)
    if (VQATSuptFindSysType(static_cast<uint8_t>(id), 0, 0, 0) == type)
      return static_cast<uint8_t>(id);
  return 0;
}

struct MissingCase {
  const char* what;
  Sibling variant;
  // An absent library leaves no events, since nothing was loaded that could record them.
  Events events;  // what the stand-in sees
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.what;
}

class MissingSibling : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingSibling, EveryProbeFailsTouchingNoOutputAndReleasesTheLibrary) {
  StandIn standIn(GetParam().variant);
  Outputs out;
  EXPECT_EQ(out.Probe(), SM_STATUS_UNSUCCESSFUL);
  EXPECT_TRUE(out.Untouched());
  // A library that loads but lacks a function must still be unloaded, and neither of its functions
  // may have been called before that.
  EXPECT_EQ(standIn.Events(), GetParam().events);
  EXPECT_FALSE(StandIn::Loaded());

  // The type probes differ from the information probe on failure: they overwrite their output with
  // 0 instead of leaving it.
  uint32_t type = 77;
  EXPECT_EQ(VQATSuptGetSysType(&type), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(type, 0u);
  type = 77;
  EXPECT_EQ(VQATSuptGetSupportedSysType(&type), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(type, 0u);
  EXPECT_FALSE(StandIn::Loaded());
}

INSTANTIATE_TEST_SUITE_P(
    Probe, MissingSibling,
    ::testing::Values(MissingCase{"Absent", Sibling::kAbsent, {}},
                      MissingCase{"NoHostInfo", Sibling::kWithoutHostInfo, {"load", "unload"}},
                      MissingCase{"NoCommand", Sibling::kWithoutCommand, {"load", "unload"}}),
    [](const auto& info) { return std::string(info.param.what); });

struct AnswerCase {
  const char* what;
  SiblingAnswer answer;
  int32_t result;
  uint16_t cmdFlag;
  // Host information is asked for only after the command itself returned 1, whatever status it
  // delivered.
  bool hostInfoCalled;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.what;
}

class SiblingAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SiblingAnswers, GiveTheResultAndFlagAndReleaseTheLibrary) {
  const AnswerCase& c = GetParam();
  StandIn standIn(Sibling::kComplete);
  // The table sets only what decides the outcome; the identification is the same for every case
  // and is added to this copy.
  SiblingAnswer answer = c.answer;
  answer.sysID = 0x91;
  answer.extSysID = 0x1234;
  answer.third = 0x89ABCDEF;
  standIn.Answer(answer);

  Outputs out;
  EXPECT_EQ(out.Probe(), c.result);
  // The flag is settled before host information is asked for. In HostInfoFails the probe fails and
  // the flag is still 1, while a failed command leaves 0 instead of the initial pattern.
  EXPECT_EQ(out.cmdFlag, c.cmdFlag);
  // This depends on the call being made, not on its success: the identification reaches the
  // outputs even when host information reports failure.
  if (c.hostInfoCalled) {
    EXPECT_EQ(out.sysID, 0x91);
    EXPECT_EQ(out.extSysID, 0x1234);
    EXPECT_EQ(out.third, 0x89ABCDEFu);
    EXPECT_EQ(standIn.Events(), (Events{"load", kRequest, "hostinfo", "unload"}));
  } else {
    // After a failed command the identification outputs keep their patterns, and only the flag has
    // been written.
    EXPECT_EQ(out.sysID, 0xAA);
    EXPECT_EQ(out.extSysID, 0xBBBB);
    EXPECT_EQ(out.third, 0xCCCCCCCCu);
    EXPECT_EQ(standIn.Events(), (Events{"load", kRequest, "unload"}));
  }
  EXPECT_FALSE(StandIn::Loaded());

  // The type probes fail exactly when the information does, with type 0.
  uint32_t type = 77;
  EXPECT_EQ(VQATSuptGetSysType(&type), c.result);
  // The ID 0x91 lies in the one-byte table of type 2, so every success gives 2 regardless of the
  // flag.
  EXPECT_EQ(type, c.result == SM_STATUS_SUCCESS ? 2u : 0u);
  type = 77;
  EXPECT_EQ(VQATSuptGetSupportedSysType(&type), c.result);
  EXPECT_EQ(type, c.result == SM_STATUS_SUCCESS ? 2u : 0u);
  EXPECT_FALSE(StandIn::Loaded());
}

INSTANTIATE_TEST_SUITE_P(
    Probe, SiblingAnswers,
    ::testing::Values(
        AnswerCase{"CommandAndStatusGood", {.cmd = 1, .status = 0, .host = 1}, 0, 1, true},
        AnswerCase{"StatusNonZero", {.cmd = 1, .status = 0x100, .host = 1}, 0, 0, true},
        AnswerCase{"StatusHighBitsOnly", {.cmd = 1, .status = 0x80000000, .host = 1}, 0, 0, true},
        AnswerCase{"HostInfoAnyNonZero", {.cmd = 1, .status = 0, .host = 0x8000}, 0, 1, true},
        AnswerCase{"HostInfoFails", {.cmd = 1, .status = 0, .host = 0}, -1, 1, true},
        AnswerCase{"CommandFails", {.cmd = 0, .status = 0, .host = 1}, -1, 0, false},
        AnswerCase{"CommandNotOne", {.cmd = 2, .status = 0, .host = 1}, -1, 0, false},
        AnswerCase{"CommandMinusOne", {.cmd = 0xFFFF, .status = 0, .host = 1}, -1, 0, false},
        // Only the low 16 bits of the answer are the result.
        AnswerCase{"CommandOneIn16Bits", {.cmd = 0x10001, .status = 0, .host = 1}, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Probe, NullOutputPointersFailBeforeLoadingAnything) {
  StandIn standIn(Sibling::kComplete);
  // These can stay uninitialised because every call below is refused and nothing reads them.
  uint8_t id;
  uint16_t ext, flag;
  uint32_t third;
  EXPECT_EQ(VQATSuptGetSystemInfo(nullptr, &ext, &third, &flag), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(VQATSuptGetSystemInfo(&id, nullptr, &third, &flag), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(VQATSuptGetSystemInfo(&id, &ext, nullptr, &flag), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(VQATSuptGetSystemInfo(&id, &ext, &third, nullptr), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(VQATSuptGetSysType(nullptr), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(VQATSuptGetSupportedSysType(nullptr), SM_STATUS_UNSUCCESSFUL);
  // An empty log shows that the arguments are checked before the library is loaded, so there is
  // nothing to release on these paths.
  EXPECT_TRUE(standIn.Events().empty());
}

struct TypeCase {
  const char* what;
  // The offset lets a case name a table instead of a fixed ID: 0x102 stands for the first one-byte
  // ID of type 2, and values below 0x100 are used as they are.
  unsigned sysID;  // 0x100 + type: an ID of that one-byte table
  // familyOneExt asks for an extended ID from the type 1 table, and supportedExt for one that the
  // supported-type probe also reports as 5.
  bool familyOneExt, supportedExt;
  unsigned status;
  uint32_t type, supportedType;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.what;
}

class SysTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SysTypes, FollowTheTablesAndTheFlag) {
  const TypeCase& c = GetParam();
  const std::vector<uint16_t> familyOne = FamilyOneExtendedIDs();
  ASSERT_EQ(familyOne.size(), 10u);
  StandIn standIn(Sibling::kComplete);

  // Find an extended ID of the kind the case wants among the table's IDs.
  uint16_t ext = 0x7777;
  // Status 1 keeps the flag clear while each candidate is tried. The last match wins, and a case
  // that wants no table ID keeps 0x7777.
  for (uint16_t id : familyOne) {
    standIn.Answer({.cmd = 1, .status = 1, .host = 1, .sysID = kExtended, .extSysID = id});
    uint32_t t = 0;
    ASSERT_EQ(VQATSuptGetSupportedSysType(&t), SM_STATUS_SUCCESS);
    if (c.familyOneExt && (t == 5) == c.supportedExt) ext = id;
  }
  const unsigned sysID = c.sysID >= 0x100 ? OneByteIDOfType(c.sysID - 0x100) : c.sysID;
  // Replaces the answers used in the search; from here on both probes see the identification and
  // status of the case.
  standIn.Answer({.cmd = 1, .status = c.status, .host = 1, .sysID = sysID, .extSysID = ext});

  uint32_t type = 77;
  EXPECT_EQ(VQATSuptGetSysType(&type), SM_STATUS_SUCCESS);
  EXPECT_EQ(type, c.type);
  type = 77;
  EXPECT_EQ(VQATSuptGetSupportedSysType(&type), SM_STATUS_SUCCESS);
  EXPECT_EQ(type, c.supportedType);
  EXPECT_FALSE(StandIn::Loaded());
}

// status 0 sets the command flag; any other status leaves it 0.
INSTANTIATE_TEST_SUITE_P(
    Probe, SysTypes,
    ::testing::Values(TypeCase{"TableA", 0x102, false, false, 0, 2, 2},
                      TypeCase{"TableB", 0x101, false, false, 0, 1, 1},
                      TypeCase{"SystemIDZero", 0, true, false, 1, 4, 4},
                      TypeCase{"SystemID255", 255, true, false, 1, 4, 4},
                      TypeCase{"TableCWithFlag", kExtended, true, false, 0, 4, 4},
                      TypeCase{"TableCWithoutFlag", kExtended, true, false, 3, 1, 1},
                      TypeCase{"TableDWithFlag", kExtended, true, true, 0, 4, 5},
                      TypeCase{"TableDWithoutFlag", kExtended, true, true, 3, 1, 5},
                      TypeCase{"ExtendedOutsideTables", kExtended, false, false, 3, 4, 4}),
    [](const auto& info) { return std::string(info.param.what); });

// The type 5 IDs are a subset of the type 1 extended IDs. The sweep runs with status 0, so the
// flag is set and type 5 has to hold in spite of it.
TEST(Probe, SupportedTypeFiveBelongsToFiveExtendedIDsAllInTableC) {
  const std::vector<uint16_t> familyOne = FamilyOneExtendedIDs();
  const std::set<uint16_t> inC(familyOne.begin(), familyOne.end());
  StandIn standIn(Sibling::kComplete);
  unsetenv("ZKRUML_STANDIN_LOG");  // 65536 probes: no log to write
  std::set<unsigned> five;
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    standIn.Answer({.cmd = 1, .status = 0, .host = 1, .sysID = kExtended, .extSysID = id});
    uint32_t t = 0;
    // Checked on every pass, because a failed probe would leave 0 and the ID would silently be
    // missing from the set.
    ASSERT_EQ(VQATSuptGetSupportedSysType(&t), SM_STATUS_SUCCESS);
    if (t == 5) five.insert(id);
  }
  EXPECT_EQ(five.size(), 5u);
  for (unsigned id : five) EXPECT_EQ(inC.count(static_cast<uint16_t>(id)), 1u) << id;

  // Only with the one-byte ID that defers to the extended one.
  standIn.Answer({.cmd = 1, .status = 0, .host = 1, .sysID = 0, .extSysID = *five.begin()});
  uint32_t t = 0;
  EXPECT_EQ(VQATSuptGetSupportedSysType(&t), SM_STATUS_SUCCESS);
  EXPECT_EQ(t, 4u);
}

// Each probe loads and unloads for itself, so one thread finishing must not take the library away
// from another that is still inside a call.
TEST(Probe, ConcurrentProbesEachHoldTheirOwnReference) {
  StandIn standIn(Sibling::kComplete);
  standIn.Answer({.cmd = 1, .status = 0, .host = 1, .sysID = OneByteIDOfType(2)});
  constexpr int kThreads = 4;
  pthread_t threads[kThreads];
  // One counter per thread, so the increments need no lock; they are read only after every thread
  // has been joined.
  int failures[kThreads] = {};
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_EQ(pthread_create(
                  &threads[i], nullptr,
                  [](void* p) -> void* {
                    for (int n = 0; n < 200; ++n) {
                      uint32_t t = 0;
                      if (VQATSuptGetSysType(&t) != SM_STATUS_SUCCESS || t != 2)
                        ++*static_cast<int*>(p);
                    }
                    return nullptr;
                  },
                  &failures[i]),
              0);
  }
  for (int i = 0; i < kThreads; ++i) pthread_join(threads[i], nullptr);
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0);
  // Once all 800 probes are done, a single unbalanced load would still keep the library in memory.
  EXPECT_FALSE(StandIn::Loaded());
}

}  // namespace
