// The attach count and the exiting flag of the library this binary links,
// driven through the exported functions and variables.  Each test case runs
// in its own process, so a case may set the variables freely.
#include <gtest/gtest.h>

#include <zkvqat/lxsomain.h>

namespace {

// The case makes no call before its checks, so the count of 1 and the clear exiting flag are what
// loading the library left behind.
TEST(ModuleLifecycle, LoadingAttachedOnce) {
  EXPECT_EQ(modAttachCount, 1);
  EXPECT_EQ(modExitingFlag, 0);
  EXPECT_EQ(IsModuleExiting(), 0);
  EXPECT_EQ(modDetachFlag, 1);
}

TEST(ModuleLifecycle, DetachAfterLoadThenAgain) {
  EXPECT_EQ(ModuleDetach(), 1u);
  EXPECT_EQ(modAttachCount, 0);
  EXPECT_EQ(IsModuleExiting(), 1);

  // A detach at count 0 returns 0 and changes nothing: the count does not go to -1 and the exiting
  // flag stays set.
  EXPECT_EQ(ModuleDetach(), 0u);
  EXPECT_EQ(modAttachCount, 0);
  EXPECT_EQ(IsModuleExiting(), 1);

  // Exiting is not final. An attach from 0 brings the count back to 1 and clears the flag.
  EXPECT_EQ(ModuleAttach(), 1u);
  EXPECT_EQ(modAttachCount, 1);
  EXPECT_EQ(IsModuleExiting(), 0);
}

enum class Op { kAttach, kDetach };

// One step: the count and exiting flag to start from, the call to make, and its expected return
// value and resulting state.
struct CountCase {
  const char* name;
  int32_t count;
  int16_t exiting;
  Op op;
  uint32_t result;
  int32_t countAfter;
  int16_t exitingAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class AttachCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(AttachCounting, Step) {
  const CountCase& c = GetParam();
  // Writing the variables directly lets a row start from states such as a count of -2.
  modAttachCount = c.count;
  modExitingFlag = c.exiting;
  const uint32_t result = c.op == Op::kAttach ? ModuleAttach() : ModuleDetach();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(modAttachCount, c.countAfter);
  EXPECT_EQ(modExitingFlag, c.exitingAfter);
  // The detach flag belongs to the finaliser alone.
  EXPECT_EQ(modDetachFlag, 1);
}

// Detaching from 3 gives 2 and leaves the flag, while 1 gives 0 and sets it. Attaching from -1
// gives 0 and clears the flag, while 1 gives 2 and leaves it.
INSTANTIATE_TEST_SUITE_P(
    ModuleLifecycle, AttachCounting,
    ::testing::Values(CountCase{"DetachLast", 1, 0, Op::kDetach, 1, 0, 1},
                      CountCase{"DetachNotLast", 3, 0, Op::kDetach, 1, 2, 0},
                      CountCase{"DetachNothingAttached", 0, 1, Op::kDetach, 0, 0, 1},
                      CountCase{"DetachBelowZeroChangesNothing", -2, 0, Op::kDetach, 0, -2, 0},
                      CountCase{"FirstAttachClearsExiting", 0, 1, Op::kAttach, 1, 1, 0},
                      CountCase{"AttachFromBelowZeroClearsExiting", -1, 1, Op::kAttach, 1, 0, 0},
                      CountCase{"AttachWhileAttachedLeavesFlag", 1, 1, Op::kAttach, 1, 2, 1},
                      CountCase{"AttachWhileAttachedLeavesFlagClear", 2, 0, Op::kAttach, 1, 3, 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(ModuleLifecycle, IsModuleExitingSignExtendsTheFlag) {
  // As 16 bits, -1 is 0xFFFF; zero extension would return 65535.
  modExitingFlag = -1;
  EXPECT_EQ(IsModuleExiting(), -1);
  modExitingFlag = 0x7FFF;
  EXPECT_EQ(IsModuleExiting(), 0x7FFF);
}

TEST(ModuleLifecycle, DoNotDetachOnlyClearsTheDetachFlag) {
  ModuleDoNotDetach();
  EXPECT_EQ(modDetachFlag, 0);
  EXPECT_EQ(modAttachCount, 1);
  EXPECT_EQ(IsModuleExiting(), 0);
}

}  // namespace
