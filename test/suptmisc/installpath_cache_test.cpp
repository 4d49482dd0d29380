// installpath_cache_test.cpp - the install-path cache: what it holds for
// each product and path type, where its paths come from (registry, the
// install path standing in, the environment), its rescans and its status
// codes, and its mutex with lookups on several threads.
//
// Every test runs in its own process with a private /etc, so the cache
// starts empty and the registry is the one the test writes.

#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/sandbox.hpp"

namespace {

constexpr uint32_t kSuite = static_cast<uint32_t>(-1);
constexpr uint32_t kTypes[] = {2, 4, 8, 16, 32, 64};

struct Found {
  int32_t status;
  uint32_t size;
  std::string path;
};

Found Lookup(uint32_t id, uint32_t type, uint32_t capacity = 512, bool rescan = true) {
  std::vector<char> buf(capacity + 1, 'X');
  uint32_t size = capacity;
  const int32_t status = rescan ? SUPTMiscGetPathByProductIDandType(id, type, buf.data(), &size)
                                : MiscGetPathByProductIDandType(id, type, buf.data(), &size);
  if (status != 0) return {status, size, ""};
  EXPECT_EQ(std::strlen(buf.data()) + 1, size);
  return {status, size, buf.data()};
}

class InstallPathCache : public ::testing::Test {
 protected:
  // The registry line "<key>=<dir>" for a directory made below the sandbox.
  std::string Line(const std::string& key, const std::string& name) {
    return key + "=" + box_.makeDir(name) + "\n";
  }
  void TearDown() override {
    if (pGInstallPathListLock != nullptr) InstallPathCacheDetach();
  }

  zkvqat_test::Sandbox box_;
};

// Every product with all four of its own paths: each type gives its own
// directory, 32 and 64 the install directory's "log" and "ini".
TEST_F(InstallPathCache, EveryProductAndPathType) {
  std::string registry;
  for (const auto& product : pGKnownProductIDS) {
    const std::string n = product.pName;
    registry += Line(n + ".installpath", n + "/inst") + Line(n + ".vardatapath", n + "/var") +
                Line(n + ".logpath", n + "/log") + Line(n + ".configtool", n + "/tool");
    box_.makeDir(n + "/inst/log");
    box_.makeDir(n + "/inst/ini");
  }
  zkvqat_test::Sandbox::WriteRegistry(registry);
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  ASSERT_EQ(gInstallPathListCount, 6u);

  const char* const suffix[] = {"/inst", "/var", "/log", "/tool", "/inst/log", "/inst/ini"};
  for (const auto& product : pGKnownProductIDS) {
    for (size_t t = 0; t < std::size(kTypes); ++t) {
      SCOPED_TRACE(std::string(product.pName) + " type " + std::to_string(kTypes[t]));
      const std::string want = box_.path(product.pName) + suffix[t];
      const Found f = Lookup(static_cast<uint32_t>(product.productID), kTypes[t]);
      EXPECT_EQ(f.status, SM_STATUS_SUCCESS);
      EXPECT_EQ(f.path, want);
      EXPECT_EQ(f.size, want.size() + 1);
    }
  }
}

// With only the install path in the registry, the other three types give
// the install path; 32 and 64 exist only once their directories do.
TEST_F(InstallPathCache, OtherTypesFallBackToInstallPath) {
  std::string registry;
  for (const auto& product : pGKnownProductIDS)
    registry += Line(std::string(product.pName) + ".installpath", product.pName);
  zkvqat_test::Sandbox::WriteRegistry(registry);
  ASSERT_EQ(InstallPathCacheAttach(), 1);

  for (const auto& product : pGKnownProductIDS) {
    SCOPED_TRACE(product.pName);
    const auto id = static_cast<uint32_t>(product.productID);
    const std::string install = box_.path(product.pName);
    for (uint32_t type : {2u, 4u, 8u, 16u}) EXPECT_EQ(Lookup(id, type).path, install) << type;
    for (uint32_t type : {32u, 64u}) {
      const Found f = Lookup(id, type);
      EXPECT_EQ(f.status, SM_STATUS_BAD_OBJECT) << type;
      EXPECT_EQ(f.size, 0u);
    }
    box_.makeDir(std::string(product.pName) + "/log");
    box_.makeDir(std::string(product.pName) + "/ini");
    EXPECT_EQ(Lookup(id, 32).path, install + "/log");
    EXPECT_EQ(Lookup(id, 64).path, install + "/ini");
  }
}

// The suite's own directories fall back as the registry lookup does: to
// "nyro.installpath", then to the parent of another product's install path.
TEST_F(InstallPathCache, SuiteFallsBackThroughRegistryLookup) {
  const std::string suite = box_.makeDir("s");
  box_.makeDir("s/de");
  box_.makeDir("s/h");
  box_.makeDir("other");
  struct Case {
    const char* what;
    std::string registry;
    std::string install, varData;  // the suite's type 2 and type 4
  };
  const Case cases[] = {
      {"nyro.installpath only", "nyro.installpath=" + suite + "/\n", suite, suite},
      {"nyro.vardatapath beside it",
       "nyro.installpath=" + suite + "\nnyro.vardatapath=" + box_.path("other") + "\n", suite,
       box_.path("other")},
      {"Velocore.installpath only", "Velocore.installpath=" + suite + "/de/\n", suite, suite},
      {"Halvorsk.installpath only", "Halvorsk.installpath=" + suite + "/h\n", suite, suite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallPathCacheDetach();
    zkvqat_test::Sandbox::WriteRegistry(c.registry);
    ASSERT_EQ(InstallPathCacheAttach(), 1);
    EXPECT_EQ(Lookup(kSuite, 2).path, c.install);
    EXPECT_EQ(Lookup(kSuite, 4).path, c.varData);
    EXPECT_EQ(Lookup(kSuite, 8).path, c.install);
    EXPECT_EQ(Lookup(kSuite, 16).path, c.install);
  }
}

// "<name>installpath" in lower case, else in upper case, replaces the
// registry's install path, unchanged; the other types keep the registry's
// paths and fall back to the overriding install path.
TEST_F(InstallPathCache, EnvironmentOverridesInstallPath) {
  const std::string reg = box_.makeDir("reg"), lower = box_.makeDir("lower"),
                    upper = box_.makeDir("upper");
  const std::string var = box_.makeDir("var");
  box_.makeDir("lower/log");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + reg + "\nplovik.vardatapath=" + var +
                                      "\nkesh.installpath=" + reg + "\n");
  struct Case {
    const char* lowerValue;  // null: unset
    const char* upperValue;
    std::string install;
  };
  const std::string lowerSlash = lower + "/";
  const Case cases[] = {
      {nullptr, nullptr, reg},
      {lower.c_str(), nullptr, lower},
      {nullptr, upper.c_str(), upper},
      {lower.c_str(), upper.c_str(), lower},
      {lowerSlash.c_str(), nullptr, lowerSlash},  // taken as it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install);
    InstallPathCacheDetach();
    unsetenv("plovikinstallpath");
    unsetenv("PLOVIKINSTALLPATH");
    if (c.lowerValue != nullptr) setenv("plovikinstallpath", c.lowerValue, 1);
    if (c.upperValue != nullptr) setenv("PLOVIKINSTALLPATH", c.upperValue, 1);
    ASSERT_EQ(InstallPathCacheAttach(), 1);
    EXPECT_EQ(Lookup(45, 2).path, c.install);
    EXPECT_EQ(Lookup(45, 4).path, var);
    EXPECT_EQ(Lookup(45, 8).path, c.install);
    EXPECT_EQ(Lookup(33, 2).path, reg);  // another product's variable only
  }
  // A rescan reads the environment again.
  setenv("plovikinstallpath", upper.c_str(), 1);
  EXPECT_EQ(Lookup(45, 2).path, lowerSlash);
  EXPECT_EQ(Lookup(12, 2).status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(Lookup(45, 2).path, upper);
}

// An install path of any length from the environment is handed out whole,
// and so are the paths composed from it.
TEST_F(InstallPathCache, LongInstallPathComposedWhole) {
  std::string name = "p";
  while (box_.path(name).size() < 300) name += "/" + std::string(60, 'd');
  const std::string install = box_.makeDir(name);
  box_.makeDir(name + "/log");
  setenv("plovikinstallpath", install.c_str(), 1);
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  EXPECT_EQ(Lookup(45, 2, 1024).path, install);
  const Found f = Lookup(45, 32, 1024);
  EXPECT_EQ(f.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(f.path, install + "/log");
  EXPECT_EQ(Lookup(45, 64, 1024).status, SM_STATUS_BAD_OBJECT);
}

// A product installed after the cache was built is found by the first
// lookup with rescan; the plain lookup only sees the cache.
TEST_F(InstallPathCache, RescanFindsProductInstalledLater) {
  const std::string p = box_.makeDir("p"), k = box_.makeDir("k");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  EXPECT_EQ(Lookup(33, 2).status, SM_STATUS_NOT_FOUND);

  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\nkesh.installpath=" + k + "\n");
  const Found plain = Lookup(33, 2, 512, false);
  EXPECT_EQ(plain.status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(plain.size, 0u);
  const Found rescanned = Lookup(33, 8);
  EXPECT_EQ(rescanned.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(rescanned.path, k);
  EXPECT_EQ(Lookup(33, 2, 512, false).path, k);
}

// A cached directory that is removed gives 257 and size 0, for every type.
TEST_F(InstallPathCache, VanishedPathIsBadObject) {
  const std::string p = box_.makeDir("p");
  box_.makeDir("p/log");
  box_.makeDir("p/ini");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  for (uint32_t type : kTypes) EXPECT_EQ(Lookup(45, type).status, SM_STATUS_SUCCESS) << type;
  std::filesystem::remove_all(p);
  for (uint32_t type : kTypes) {
    const Found f = Lookup(45, type);
    EXPECT_EQ(f.status, SM_STATUS_BAD_OBJECT) << type;
    EXPECT_EQ(f.size, 0u) << type;
  }
}

// The status of every bad request and what it leaves in the buffer and the
// size.
TEST_F(InstallPathCache, StatusCodes) {
  const std::string p = box_.makeDir("p");  // 10 characters or more
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  const auto need = static_cast<uint32_t>(p.size() + 1);
  constexpr uint32_t kUnchanged = 77;
  struct Case {
    const char* what;
    uint32_t id, type;
    bool withBuffer;
    uint32_t capacity;
    int32_t status;
    uint32_t size;
    const char* buffer;  // the buffer after the call
  };
  const Case cases[] = {
      {"fits", 45, 2, true, need, SM_STATUS_SUCCESS, need, p.c_str()},
      {"one short", 45, 2, true, need - 1, SM_STATUS_BUFFER_TOO_SMALL, need, ""},
      {"size alone", 45, 2, false, 0, SM_STATUS_BUFFER_TOO_SMALL, need, nullptr},
      {"size alone with room", 45, 2, false, need, SM_STATUS_SUCCESS, need, nullptr},
      {"capacity 0", 45, 2, true, 0, SM_STATUS_BUFFER_TOO_SMALL, need, "X"},
      {"capacity 0, unknown product", 12, 2, true, 0, SM_STATUS_NOT_FOUND, 0, "X"},
      {"unknown product", 12, 2, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
      {"product 0", 0, 2, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
      {"type 3", 45, 3, true, kUnchanged, SM_STATUS_INVALID_PARAMETER, kUnchanged, ""},
      {"type 0", 45, 0, true, kUnchanged, SM_STATUS_INVALID_PARAMETER, kUnchanged, ""},
      {"type 128", 45, 128, true, kUnchanged, SM_STATUS_INVALID_PARAMETER, kUnchanged, ""},
      {"bad type, unknown product", 12, 3, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
      {"product without paths", 33, 2, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
      {"its log path", 33, 8, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
      {"its install/ini path", 33, 64, true, 64, SM_STATUS_NOT_FOUND, 0, ""},
  };
  for (bool rescan : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (rescan ? " (with rescan)" : ""));
      char buf[300];
      std::memset(buf, 'X', sizeof buf);
      buf[1] = '\0';
      uint32_t size = c.capacity;
      char* out = c.withBuffer ? buf : nullptr;
      EXPECT_EQ(rescan ? SUPTMiscGetPathByProductIDandType(c.id, c.type, out, &size)
                       : MiscGetPathByProductIDandType(c.id, c.type, out, &size),
                c.status);
      EXPECT_EQ(size, c.size);
      if (c.buffer != nullptr) {
        EXPECT_STREQ(buf, c.buffer);
      }
    }
  }
  // Without a size there is no capacity: nothing is written.
  char buf[4] = "abc";
  EXPECT_EQ(SUPTMiscGetPathByProductIDandType(45, 2, buf, nullptr), SM_STATUS_INVALID_PARAMETER);
  EXPECT_STREQ(buf, "abc");
}

// A product that is still missing costs one rescan per lookup: a change of
// another product's registry line shows in the cache afterwards.
TEST_F(InstallPathCache, MissingProductRescansOnce) {
  const std::string p = box_.makeDir("p"), q = box_.makeDir("q");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + q + "\n");
  EXPECT_EQ(Lookup(45, 2, 512, false).path, p);
  const Found f = Lookup(12, 2);
  EXPECT_EQ(f.status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(f.size, 0u);
  EXPECT_EQ(Lookup(45, 2, 512, false).path, q);
}

// Attach makes the mutex and the cache, detach releases both; a miss
// afterwards builds the cache again, without a mutex.
TEST_F(InstallPathCache, AttachDetachAndUnguardedRebuild) {
  const std::string p = box_.makeDir("p");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  EXPECT_EQ(pGInstallPathList, nullptr);
  const Found none = Lookup(45, 2, 512, false);
  EXPECT_EQ(none.status, SM_STATUS_NOT_FOUND);
  EXPECT_EQ(none.size, 0u);

  ASSERT_EQ(InstallPathCacheAttach(), 1);
  EXPECT_NE(pGInstallPathListLock, nullptr);
  ASSERT_NE(pGInstallPathList, nullptr);
  EXPECT_EQ(gInstallPathListCount, 6u);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(pGInstallPathList[i].productID, pGKnownProductIDS[i].productID);
  EXPECT_EQ(pGInstallPathList[4].installPathSize, p.size() + 1);
  EXPECT_EQ(pGInstallPathList[4].logPathSize, p.size() + 1);
  EXPECT_EQ(pGInstallPathList[1].pInstallPath, nullptr);
  EXPECT_EQ(pGInstallPathList[1].installPathSize, 0u);
  EXPECT_EQ(InstallPathCacheCreate(), 0);  // one exists

  InstallPathCacheDetach();
  EXPECT_EQ(pGInstallPathListLock, nullptr);
  EXPECT_EQ(pGInstallPathList, nullptr);
  EXPECT_EQ(gInstallPathListCount, 0u);
  EXPECT_EQ(Lookup(45, 2, 512, false).status, SM_STATUS_NOT_FOUND);

  const Found rebuilt = Lookup(45, 2);
  EXPECT_EQ(rebuilt.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(rebuilt.path, p);
  EXPECT_NE(pGInstallPathList, nullptr);
  EXPECT_EQ(pGInstallPathListLock, nullptr);
  EXPECT_EQ(Lookup(12, 2).status, SM_STATUS_NOT_FOUND);  // an unguarded rescan
  EXPECT_EQ(Lookup(45, 2, 512, false).path, p);
}

// Lookups on several threads while another keeps rescanning (by asking for
// a product that is not installed) always see a whole cache.
TEST_F(InstallPathCache, LookupsDuringRescans) {
  const std::string p = box_.makeDir("p");
  box_.makeDir("p/log");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\nplovik.logpath=" + p +
                                      "/log\n");
  ASSERT_EQ(InstallPathCacheAttach(), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::thread rescanner([&] {
    for (int i = 0; i < 300; ++i)
      if (Lookup(33, 2).status != SM_STATUS_NOT_FOUND) ++failures;
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      const uint32_t type = t % 2 == 0 ? 2 : 32;
      const std::string want = type == 2 ? p : p + "/log";
      while (!stop) {
        const Found f = Lookup(45, type, 512, false);
        if (f.status != SM_STATUS_SUCCESS || f.path != want) ++failures;
      }
    });
  }
  rescanner.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
