// Loading and unloading the shared object: the load-time initialiser
// attaches once, the unload-time finaliser detaches unless a host asked it
// not to, and a reload starts from a fresh count.
//
// Every case runs in a forked child that maps a private copy of the library
// with dlopen, so that each dlopen really maps a new instance and each
// dlclose unmaps it.  The finaliser's effect is observed by running the
// instance's finaliser array by hand, as the loader does at unload, while the
// instance is still mapped; the later dlclose runs it again, which must then
// find nothing left to detach.
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <zkvqat/lxsomain.h>

#include "support/child.hpp"

namespace {

namespace fs = std::filesystem;

// The exported lifecycle of one mapped instance.
struct Instance {
  void* handle = nullptr;
  int32_t* attachCount = nullptr;
  int16_t* exitingFlag = nullptr;
  int16_t* detachFlag = nullptr;
  decltype(&ModuleAttach) attach = nullptr;
  decltype(&ModuleDetach) detach = nullptr;
  decltype(&ModuleDoNotDetach) doNotDetach = nullptr;
  decltype(&IsModuleExiting) isExiting = nullptr;

  bool Complete() const {
    return handle && attachCount && exitingFlag && detachFlag && attach && detach && doNotDetach &&
           isExiting;
  }
};

template <typename T>
T Lookup(void* handle, const char* name) {
  return reinterpret_cast<T>(dlsym(handle, name));
}

Instance Map(const std::string& path) {
  Instance in;
  in.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (in.handle == nullptr) return in;
  in.attachCount = Lookup<int32_t*>(in.handle, "modAttachCount");
  in.exitingFlag = Lookup<int16_t*>(in.handle, "modExitingFlag");
  in.detachFlag = Lookup<int16_t*>(in.handle, "modDetachFlag");
  in.attach = Lookup<decltype(&ModuleAttach)>(in.handle, "ModuleAttach");
  in.detach = Lookup<decltype(&ModuleDetach)>(in.handle, "ModuleDetach");
  in.doNotDetach = Lookup<decltype(&ModuleDoNotDetach)>(in.handle, "ModuleDoNotDetach");
  in.isExiting = Lookup<decltype(&IsModuleExiting)>(in.handle, "IsModuleExiting");
  return in;
}

// Runs the entries of the instance's DT_FINI_ARRAY in the loader's order
// (last to first).  The loader leaves the array's address in the dynamic
// section unrelocated; the entries themselves are relocated.
bool RunFinaliserArray(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
  ElfW(Addr) array = 0;
  size_t arrayBytes = 0;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_FINI_ARRAY) array = d->d_un.d_ptr;
    if (d->d_tag == DT_FINI_ARRAYSZ) arrayBytes = d->d_un.d_val;
  }
  if (array == 0) return false;
  const auto* entries = reinterpret_cast<const ElfW(Addr)*>(map->l_addr + array);
  for (size_t i = arrayBytes / sizeof(ElfW(Addr)); i-- > 0;)
    reinterpret_cast<void (*)()>(entries[i])();
  return true;
}

class LibraryLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zkvqat-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    copy_ = (dir_ / "libzkvqat32.so.5").string();
    fs::copy_file(ZKVQAT_LIBRARY_FILE, copy_);
    // Without this the copy's exported names would bind to an instance
    // already in the global scope instead of its own.
    ASSERT_EQ(dlopen("libzkvqat32.so.5", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "this binary holds an instance of the library itself";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  std::string copy_;
};

TEST_F(LibraryLoad, LoadAttachesOnce) {
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([&] {
    Instance in = Map(copy_);
    CHILD_CHECK(in.Complete());
    CHILD_CHECK(*in.attachCount == 1);
    CHILD_CHECK(*in.exitingFlag == 0);
    CHILD_CHECK(in.isExiting() == 0);
    CHILD_CHECK(*in.detachFlag == 1);
    CHILD_CHECK(dlclose(in.handle) == 0);
    return 0;
  })));
}

struct FinaliserCase {
  const char* name;
  int extraAttaches;
  bool doNotDetach;
  int32_t countAfter;
  int16_t exitingAfter;
};

void PrintTo(const FinaliserCase& c, std::ostream* os) {
  *os << c.name;
}

class Finaliser : public LibraryLoad, public ::testing::WithParamInterface<FinaliserCase> {};

TEST_P(Finaliser, DetachesOnceUnlessTold) {
  const FinaliserCase& c = GetParam();
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([&] {
    Instance in = Map(copy_);
    CHILD_CHECK(in.Complete());
    for (int i = 0; i < c.extraAttaches; ++i) in.attach();
    if (c.doNotDetach) in.doNotDetach();
    CHILD_CHECK(RunFinaliserArray(in.handle));
    CHILD_CHECK(*in.attachCount == c.countAfter);
    CHILD_CHECK(*in.exitingFlag == c.exitingAfter);
    CHILD_CHECK(in.isExiting() == c.exitingAfter);
    CHILD_CHECK(dlclose(in.handle) == 0);
    return 0;
  })));
}

INSTANTIATE_TEST_SUITE_P(LibraryLoad, Finaliser,
                         ::testing::Values(FinaliserCase{"DetachesTheLoadAttach", 0, false, 0, 1},
                                           FinaliserCase{"DetachesOnlyOnce", 2, false, 2, 0},
                                           FinaliserCase{"DoNotDetachKeepsTheCount", 0, true, 1, 0},
                                           FinaliserCase{"DoNotDetachKeepsAHigherCount", 1, true, 2,
                                                         0}),
                         [](const ::testing::TestParamInfo<FinaliserCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LibraryLoad, ReloadStartsAFreshCount) {
  EXPECT_TRUE(zkvqat_test::ExitedCleanly(zkvqat_test::RunInChild([&] {
    Instance first = Map(copy_);
    CHILD_CHECK(first.Complete());
    first.attach();
    first.attach();
    first.doNotDetach();
    CHILD_CHECK(*first.attachCount == 3);
    CHILD_CHECK(dlclose(first.handle) == 0);
    // Really unmapped, so the next dlopen maps a new instance.
    CHILD_CHECK(dlopen(copy_.c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr);

    Instance second = Map(copy_);
    CHILD_CHECK(second.Complete());
    CHILD_CHECK(*second.attachCount == 1);
    CHILD_CHECK(second.isExiting() == 0);
    CHILD_CHECK(*second.detachFlag == 1);
    CHILD_CHECK(dlclose(second.handle) == 0);
    return 0;
  })));
}

}  // namespace
