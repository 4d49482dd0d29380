// Shared libraries loaded, resolved and unloaded through library handles.
// libm is the library of choice: every test binary already maps it, so its
// loader handle stays valid memory even after the last dlclose.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "support/child.hpp"

namespace {

constexpr const char kLibm[] = "libm.so.6";
using CosFN = double (*)(double);

class Libraries : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = OSLibLoad(kLibm);
    ASSERT_NE(lib_, nullptr);
  }
  void TearDown() override {
    if (lib_ != nullptr) {
      EXPECT_EQ(OSLibUnLoad(lib_), SM_STATUS_SUCCESS);
    }
  }
  OSLibInfo* lib_ = nullptr;
};

TEST_F(Libraries, LoadKeepsTheNameAfterTheRecord) {
  EXPECT_EQ(lib_->libType, 0u);
  EXPECT_EQ(lib_->pName, reinterpret_cast<char*>(lib_ + 1));
  EXPECT_STREQ(lib_->pName, kLibm);
  EXPECT_NE(lib_->hLib, nullptr);
}

TEST_F(Libraries, LinkResolvesAnExportedSymbol) {
  auto cosine = reinterpret_cast<CosFN>(OSLibLinkToExportFN(lib_, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(OSLibUnLinkFromExportFN(lib_, "cos"), SM_STATUS_SUCCESS);
}

TEST_F(Libraries, LinkOfAMissingOrNullSymbolGivesNull) {
  EXPECT_EQ(OSLibLinkToExportFN(lib_, "zkvqat_no_such_symbol"), nullptr);
  EXPECT_EQ(OSLibLinkToExportFN(lib_, nullptr), nullptr);
  // The failed lookup leaves nothing behind for the next one.
  EXPECT_NE(OSLibLinkToExportFN(lib_, "cos"), nullptr);
}

TEST_F(Libraries, LinkIgnoresALoaderErrorLeftByAnEarlierCall) {
  // A failed load leaves its message pending on this thread, unread; a
  // lookup of an existing symbol must not take it for its own failure.
  ASSERT_EQ(OSLibLoad("/nonexistent/libzkvqat-missing.so"), nullptr);
  EXPECT_NE(OSLibLinkToExportFN(lib_, "cos"), nullptr);
  ASSERT_EQ(dlopen("/nonexistent/libzkvqat-missing.so", RTLD_NOW), nullptr);
  EXPECT_NE(OSLibLinkToExportFN(lib_, "sin"), nullptr);
}

TEST_F(Libraries, UnLinkChecksOnly) {
  EXPECT_EQ(OSLibUnLinkFromExportFN(lib_, "zkvqat_no_such_symbol"), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSLibUnLinkFromExportFN(lib_, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSLibUnLinkFromExportFN(nullptr, "cos"), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSLibUnLinkFromExportFN(nullptr, nullptr), SM_STATUS_INVALID_PARAMETER);
  // Nothing was released: the address is still good.
  auto cosine = reinterpret_cast<CosFN>(OSLibLinkToExportFN(lib_, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(OSLibUnLinkFromExportFN(lib_, "cos"), SM_STATUS_SUCCESS);
  EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(LibraryHandles, LoadFailures) {
  EXPECT_EQ(OSLibLoad(nullptr), nullptr);
  EXPECT_EQ(OSLibLoad("libzkvqat-no-such-library.so"), nullptr);
  EXPECT_EQ(OSLibLoad("/nonexistent/libm.so.6"), nullptr);
}

TEST(LibraryHandles, NullHandle) {
  EXPECT_EQ(OSLibUnLoad(nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSLibLinkToExportFN(nullptr, "cos"), nullptr);
}

struct RefusedCase {
  const char* name;
  uint32_t libType;
  bool dropLoaderHandle;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedHandles : public Libraries, public ::testing::WithParamInterface<RefusedCase> {};

// A copy of a good record with one field spoiled is refused by every
// operation before the loader sees it, and the original stays usable.
TEST_P(RefusedHandles, AreRefusedByEveryOperation) {
  OSLibInfo copy = *lib_;
  copy.libType = GetParam().libType;
  if (GetParam().dropLoaderHandle) copy.hLib = nullptr;
  EXPECT_EQ(OSLibUnLoad(&copy), SM_STATUS_BAD_OBJECT);
  EXPECT_EQ(OSLibLinkToExportFN(&copy, "cos"), nullptr);
  EXPECT_EQ(OSLibUnLinkFromExportFN(&copy, "cos"), SM_STATUS_BAD_OBJECT);
  EXPECT_EQ(OSLibUnLinkFromExportFN(&copy, nullptr), SM_STATUS_BAD_OBJECT);
  EXPECT_NE(OSLibLinkToExportFN(lib_, "cos"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RefusedHandles,
                         ::testing::Values(RefusedCase{"TypeOne", 1, false},
                                           RefusedCase{"TypeHighBit", 0x80000000u, false},
                                           RefusedCase{"NotLoaded", 0, true}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LibraryHandles, UnLoadRefusedByTheLoaderKeepsTheHandle) {
  // libm stays mapped as a dependency of this binary, so a loader handle
  // closed once more is still a valid object that the loader refuses.
  void* mapped = dlopen(kLibm, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(mapped, nullptr);
  OSLibInfo* lib = OSLibLoad(kLibm);
  ASSERT_NE(lib, nullptr);
  OSLibInfo copy = *lib;
  ASSERT_EQ(dlclose(mapped), 0);
  ASSERT_EQ(OSLibUnLoad(lib), SM_STATUS_SUCCESS);

  const OSLibInfo before = copy;
  EXPECT_EQ(OSLibUnLoad(&copy), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(copy.pName, before.pName);
  EXPECT_EQ(copy.hLib, before.hLib);
  EXPECT_EQ(copy.libType, 0u);
}

// Ten thousand loads, lookups and unloads: the records are released (the leak
// checker of the sanitizer build sees any that are not) and nothing builds
// up that makes a later round fail.
TEST(LibraryHandles, TenThousandLoadsAndUnloads) {
  for (int i = 0; i < 10000; ++i) {
    OSLibInfo* lib = OSLibLoad(kLibm);
    ASSERT_NE(lib, nullptr) << "round " << i;
    auto cosine = reinterpret_cast<CosFN>(OSLibLinkToExportFN(lib, "cos"));
    ASSERT_NE(cosine, nullptr) << "round " << i;
    ASSERT_EQ(cosine(0.0), 1.0);
    ASSERT_EQ(OSLibUnLinkFromExportFN(lib, "cos"), SM_STATUS_SUCCESS);
    ASSERT_EQ(OSLibUnLoad(lib), SM_STATUS_SUCCESS) << "round " << i;
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// The leak checks above mean something only if the checker runs in this
// build and inside the test namespaces: blocks dropped on purpose in a child
// must be reported.
#if defined(__SANITIZE_ADDRESS__)
// Several blocks, so that a stale copy of the last pointer left in a dead
// stack frame cannot hide them all.
__attribute__((noinline)) void DropBlocks() {
  for (int i = 0; i < 8; ++i) {
    void* volatile block = std::malloc(4096);
    std::memset(block, 0x5a, 16);
    block = nullptr;
  }
}

TEST(LeakChecker, ReportsADroppedBlock) {
  const int status = zkvqat_test::RunInChild([] {
    DropBlocks();
    return __lsan_do_recoverable_leak_check() != 0 ? 0 : 1;
  });
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(status)) << "the leak checker is not active";
}
#endif

}  // namespace
