// registry_open_test.cpp - the name-to-key registry when its file exists but
// cannot be opened for a moment (the process has no descriptor left).
//
// This binary supplies its own open(), which refuses the next opens of one
// path with EMFILE when the test asks for it and otherwise passes every
// call on.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>

#include "support/sandbox.hpp"

namespace {

std::atomic<const char*> g_refusedPath{nullptr};
std::atomic<int> g_refusals{0};

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  using OpenFn = int (*)(const char*, int, ...);
  static const auto real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const char* refused = g_refusedPath.load();
  if (refused != nullptr && std::strcmp(path, refused) == 0 && g_refusals > 0) {
    --g_refusals;
    errno = EMFILE;
    return -1;
  }
  return real(path, flags, mode);
}

namespace {

using zkvqat_test::Sandbox;

std::string Value(const char* section, const char* key, const std::string& path) {
  char buf[64];
  uint32_t size = sizeof buf;
  const int32_t st =
      ReadINIFileValue_astring(section, key, buf, &size, nullptr, 0, path.c_str(), 1);
  return st == SM_STATUS_SUCCESS ? buf : "status " + std::to_string(st);
}

// A registry that cannot be opened is not a missing registry: a new name
// must not get the first key again, which another name has.
TEST(RegistryOpen, ARegistryThatCannotBeOpenedIsNotTakenForAMissingOne) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string registry = p_gIPCINIPathFileName;
  ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpFIRST"), 300001);

  g_refusals = 1;
  g_refusedPath = registry.c_str();
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpSECOND"), 0);
  g_refusedPath = nullptr;
  EXPECT_EQ(Value("Unique Numeric Value Key Section", "300001", registry), "zksupsmpFIRST");
  EXPECT_EQ(Value("Unique String Name Key Section", "zksupsmpSECOND", registry), "status 263");

  // Once the file opens again the name gets a key of its own.
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpSECOND"), 300002);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpFIRST"), 300001);
}

}  // namespace
