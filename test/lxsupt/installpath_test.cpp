// installpath_test.cpp - install paths from the registry file /etc/qmreg.cfg.
//
// Every test runs with /etc as a private overlay, so each case writes the
// registry it needs.  Buffers are filled with a sentinel first: a failed
// lookup must leave them untouched, and no lookup may write past the
// capacity it was given.

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>

#include "support/sandbox.hpp"

namespace {

constexpr char kRegistry[] = "/etc/qmreg.cfg";

using zkvqat_test::Sandbox;

// The value is non-zero and occurs in none of the paths used here, so a stray terminator or copied
// character shows up as a change.
constexpr char kSentinel = '\x5A';
// Large enough for every path these tests expect to succeed. It also serves as the expected size
// after a lookup that must leave the size alone.
constexpr uint32_t kCapacity = 64;

struct Buffer {
  Buffer() { bytes.fill(kSentinel); }
  // Checks from the given index to the end of the array. Passing the size a lookup reported
  // therefore checks only the bytes behind the terminator, while the default of 0 demands that
  // nothing was written at all.
  bool Untouched(size_t from = 0) const {
    for (size_t i = from; i < bytes.size(); ++i) {
      if (bytes[i] != kSentinel) return false;
    }
    return true;
  }
  std::array<char, kCapacity> bytes;
};

// Path types are exact values, not flags to combine: 6, which is kInstall | kVarData, is expected
// to be refused as an invalid parameter.
constexpr uint32_t kInstall = 2, kVarData = 4, kLog = 8, kConfigTool = 16;

TEST(InstallPathByKeyName, CopiesTheValue) {
  Sandbox::WriteRegistry("other=1\nsome.key=/opt/abc/\n");
  Buffer buf;
  // The size argument works both ways: it carries the capacity in and the byte count with
  // terminator out, here 9 characters + 1 = 10.
  uint32_t size = kCapacity;
  EXPECT_EQ(OSInitInstallPathByKeyName("some.key", buf.bytes.data(), &size), SM_STATUS_SUCCESS);
  EXPECT_STREQ(buf.bytes.data(), "/opt/abc/");  // taken as stored
  EXPECT_EQ(size, 10u);
  EXPECT_TRUE(buf.Untouched(10));
}

TEST(InstallPathByKeyName, Capacity) {
  Sandbox::WriteRegistry("k=/opt/abcd\n");  // 9 characters
  // A capacity of 9 is the edge case: it holds the characters of the value but not its terminator,
  // so it must fail like 0 and 1.
  for (uint32_t capacity : {0u, 1u, 9u}) {
    SCOPED_TRACE(capacity);
    Buffer buf;
    // Set afresh on each pass, because the failing call overwrites it with the 10 bytes needed.
    uint32_t size = capacity;
    EXPECT_EQ(OSInitInstallPathByKeyName("k", buf.bytes.data(), &size), SM_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(buf.Untouched());
  }
  Buffer buf;
  uint32_t size = 10;
  EXPECT_EQ(OSInitInstallPathByKeyName("k", buf.bytes.data(), &size), SM_STATUS_SUCCESS);
  EXPECT_STREQ(buf.bytes.data(), "/opt/abcd");
  EXPECT_EQ(size, 10u);
}

TEST(InstallPathByKeyName, Errors) {
  Sandbox::WriteRegistry("k=/opt\n");
  Buffer buf;
  // One size variable serves all the calls below, since neither an invalid parameter nor a missing
  // key may change it. Only a buffer that is too small reports a needed size.
  uint32_t size = kCapacity;
  EXPECT_EQ(OSInitInstallPathByKeyName("k", nullptr, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSInitInstallPathByKeyName("k", buf.bytes.data(), nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSInitInstallPathByKeyName("absent", buf.bytes.data(), &size), SM_STATUS_NOT_FOUND);
  // A null key counts as a key that is not there, unlike a null buffer or size, which is an
  // invalid parameter.
  EXPECT_EQ(OSInitInstallPathByKeyName(nullptr, buf.bytes.data(), &size), SM_STATUS_NOT_FOUND);
  // Removed only now, so that the next lookup of "k", a key that was present, can fail only
  // because the file is gone.
  unlink(kRegistry);
  EXPECT_EQ(OSInitInstallPathByKeyName("k", buf.bytes.data(), &size), SM_STATUS_NOT_FOUND);
  EXPECT_EQ(size, kCapacity);
  EXPECT_TRUE(buf.Untouched());
}

// Runs parallel to kIDs: the product at index i has the ID at index i, so "nyro" is -1 and
// "plovik" is 45. Entries must be added or moved in both arrays together.
const char* const kNames[] = {"nyro", "kesh", "Velocore", "mivo", "plovik", "Halvorsk"};
const int32_t kIDs[] = {-1, 33, 34, 44, 45, 35};
const struct {
  uint32_t type;
  const char* suffix;
} kTypes[] = {{kInstall, "installpath"},
              {kVarData, "vardatapath"},
              {kLog, "logpath"},
              {kConfigTool, "configtool"}};

TEST(ProductInstallPath, EveryProductAndPathType) {
  std::string text;
  for (const char* name : kNames) {
    // Each value spells out its own key, so reading the wrong product or type gives a visibly
    // different path. For example, "mivo.logpath=/mivo/logpath/" must come back as "/mivo/logpath"
    // with size 14.
    for (const auto& t : kTypes)
      text += std::string(name) + "." + t.suffix + "=/" + name + "/" + t.suffix + "/\n";
  }
  Sandbox::WriteRegistry(text);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    for (const auto& t : kTypes) {
      const std::string expected = std::string("/") + kNames[i] + "/" + t.suffix;
      SCOPED_TRACE(expected);
      Buffer buf;
      uint32_t size = kCapacity;
      EXPECT_EQ(OSInitProductInstallPath(kIDs[i], t.type, buf.bytes.data(), &size),
                SM_STATUS_SUCCESS);
      EXPECT_EQ(std::string(buf.bytes.data()), expected);
      EXPECT_EQ(size, expected.size() + 1);
    }
  }
}

// One lookup with a full-size buffer. A null path marks an expected failure, for which size is the
// unchanged kCapacity; otherwise size counts the path and its terminator.
struct PathCase {
  const char* name;
  const char* registry;
  int32_t product;
  uint32_t type;
  int32_t status;
  const char* path;  // expected on success
  uint32_t size;
};

TEST(ProductInstallPath, Lookups) {
  // The suite, product -1, tries its own key, its own install path, the parent of Velocore's
  // install path, then the parent of Halvorsk's. A parent is taken after the trailing separator is
  // dropped: "/opt/s/de/" becomes "/opt/s/de" and then "/opt/s", size 7. "/opt/" stops at "/opt",
  // as its parent would be the root.
  const PathCase cases[] = {
      {"trailing separator removed", "plovik.vardatapath=/var/x/\n", 45, kVarData,
       SM_STATUS_SUCCESS, "/var/x", 7},
      {"only one separator removed", "plovik.logpath=/var/x//\n", 45, kLog, SM_STATUS_SUCCESS,
       "/var/x/", 8},
      {"root becomes empty", "kesh.installpath=/\n", 33, kInstall, SM_STATUS_SUCCESS, "", 1},
      {"suite: own key first", "nyro.logpath=/l\nnyro.installpath=/i\nVelocore.installpath=/v/d\n",
       -1, kLog, SM_STATUS_SUCCESS, "/l", 3},
      {"suite: own install path", "nyro.installpath=/opt/s\nVelocore.installpath=/v/d\n", -1, kLog,
       SM_STATUS_SUCCESS, "/opt/s", 7},
      {"suite: parent of Velocore", "Velocore.installpath=/opt/s/de/\n", -1, kLog,
       SM_STATUS_SUCCESS, "/opt/s", 7},
      {"suite: parent of Halvorsk", "Halvorsk.installpath=/opt/t/hv\n", -1, kConfigTool,
       SM_STATUS_SUCCESS, "/opt/t", 7},
      {"suite: Velocore before Halvorsk",
       "Halvorsk.installpath=/opt/t/hv\nVelocore.installpath=/opt/s/de\n", -1, kInstall,
       SM_STATUS_SUCCESS, "/opt/s", 7},
      {"suite: parent of a top directory stays", "Velocore.installpath=/opt/\n", -1, kVarData,
       SM_STATUS_SUCCESS, "/opt", 5},
      {"suite: nothing", "Velocore.logpath=/x\nkesh.installpath=/y\n", -1, kLog,
       SM_STATUS_NOT_FOUND, nullptr, kCapacity},
      {"other products do not fall back", "Velocore.installpath=/opt/s/de\n", 34, kLog,
       SM_STATUS_NOT_FOUND, nullptr, kCapacity},
      {"product not in the table", "x=1\n", 12, kInstall, SM_STATUS_INVALID_PARAMETER, nullptr,
       kCapacity},
      {"product 0", "x=1\n", 0, kInstall, SM_STATUS_INVALID_PARAMETER, nullptr, kCapacity},
      {"path type 3", "plovik.installpath=/p\n", 45, 3, SM_STATUS_INVALID_PARAMETER, nullptr,
       kCapacity},
      {"path type 0", "plovik.installpath=/p\n", 45, 0, SM_STATUS_INVALID_PARAMETER, nullptr,
       kCapacity},
      {"path type 32", "plovik.installpath=/p\n", 45, 32, SM_STATUS_INVALID_PARAMETER, nullptr,
       kCapacity},
      {"suite, bad path type", "nyro.installpath=/p\n", -1, 6, SM_STATUS_INVALID_PARAMETER, nullptr,
       kCapacity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the previous case's registry. The not-found cases depend on this, since a leftover
    // Velocore install path would satisfy the suite's fallback.
    Sandbox::WriteRegistry(c.registry);
    Buffer buf;
    uint32_t size = kCapacity;
    EXPECT_EQ(OSInitProductInstallPath(c.product, c.type, buf.bytes.data(), &size), c.status);
    EXPECT_EQ(size, c.size);
    if (c.path != nullptr) {
      EXPECT_STREQ(buf.bytes.data(), c.path);
    } else {
      EXPECT_TRUE(buf.Untouched());
    }
  }
}

TEST(ProductInstallPath, MissingArguments) {
  Sandbox::WriteRegistry("plovik.installpath=/p\n");
  Buffer buf;
  uint32_t size = kCapacity;
  EXPECT_EQ(OSInitProductInstallPath(45, kInstall, nullptr, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(OSInitProductInstallPath(45, kInstall, buf.bytes.data(), nullptr),
            SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(size, kCapacity);
  unlink(kRegistry);
  // With no registry file, every fallback of the suite fails too, and the result is the same as
  // for a missing key.
  EXPECT_EQ(OSInitProductInstallPath(-1, kInstall, buf.bytes.data(), &size), SM_STATUS_NOT_FOUND);
  EXPECT_TRUE(buf.Untouched());
}

struct SmallCase {
  const char* name;
  const char* registry;
  int32_t product;
  uint32_t type;
  uint32_t capacity;
  int32_t status;
  // Depends on the status: the bytes needed for the stored path when the buffer is too small, the
  // caller's capacity when nothing is found, and the bytes of the final path on success.
  uint32_t size;
  const char* path;  // expected on success
};

TEST(ProductInstallPath, SmallBuffers) {
  // In the capacity 10 row the 21-character log path does not fit, so the lookup moves on to
  // "/opt/s", which needs 7 bytes. In the Halvorsk row the last candidate is itself too long, so
  // its 11 bytes are what the caller sees.
  const SmallCase cases[] = {
      {"10-character path, capacity 3", "mivo.logpath=/opt/mivo/\n", 44, kLog, 3,
       SM_STATUS_BUFFER_TOO_SMALL, 11, nullptr},
      // The size needed is that of the path as stored, before trimming.
      {"fits only once trimmed", "plovik.vardatapath=/var/x/\n", 45, kVarData, 7,
       SM_STATUS_BUFFER_TOO_SMALL, 8, nullptr},
      {"suite: parent needs the whole stored path", "Halvorsk.installpath=/opt/s/hv/\n", -1, kLog,
       7, SM_STATUS_BUFFER_TOO_SMALL, 11, nullptr},
      // Every candidate gets the caller's capacity, not the size an earlier
      // candidate asked for: the 10-character install path must not be
      // copied into the 3-byte buffer.
      {"suite: later candidates get the caller's capacity",
       "nyro.logpath=/a/very/long/log/path\nnyro.installpath=/opt/suite\n", -1, kLog, 3,
       SM_STATUS_NOT_FOUND, 3, nullptr},
      {"suite: too long own key, next candidate fits",
       "nyro.logpath=/a/very/long/log/path\nnyro.installpath=/opt/s\n", -1, kLog, 10,
       SM_STATUS_SUCCESS, 7, "/opt/s"},
      // The status is that of the last candidate tried.
      {"suite: too long Velocore, no Halvorsk",
       "nyro.logpath=/a/very/long/log/path\nVelocore.installpath=/opt/s/de\n", -1, kLog, 4,
       SM_STATUS_NOT_FOUND, 4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox::WriteRegistry(c.registry);
    Buffer buf;
    uint32_t size = c.capacity;
    EXPECT_EQ(OSInitProductInstallPath(c.product, c.type, buf.bytes.data(), &size), c.status);
    EXPECT_EQ(size, c.size);
    if (c.path != nullptr) {
      EXPECT_STREQ(buf.bytes.data(), c.path);
      // Checks from the capacity on, not from the end of the path: bytes 7 to 9 of the capacity 10
      // row belong to the caller's buffer and may be written.
      EXPECT_TRUE(buf.Untouched(c.capacity));
    } else {
      EXPECT_TRUE(buf.Untouched());
    }
  }
}

}  // namespace
