// The name-to-key registry: keys from 300001, stable lookups, registries
// left half-written by a writer that stopped or failed between its two
// writes, failed writes, and many processes and threads registering at once.
//
// This binary supplies its own rename(), through which the INI store puts
// every rewritten registry in place, to make a write fail or a writer die
// at a chosen moment.
#include <dlfcn.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>

#include "support/child.hpp"
#include "support/ipc_objects.hpp"
#include "support/sandbox.hpp"

namespace {

// What the next renames do: the count of renames to let through, then the
// action for the one after (0: nothing special).
enum class RenameFault { kNone, kFail, kKill };
std::atomic<int> g_renamesBeforeFault{0};
std::atomic<RenameFault> g_renameFault{RenameFault::kNone};

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  using RenameFn = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
  if (g_renameFault != RenameFault::kNone && g_renamesBeforeFault-- == 0) {
    const RenameFault fault = g_renameFault.exchange(RenameFault::kNone);
    if (fault == RenameFault::kKill) raise(SIGKILL);
    errno = EIO;
    return -1;
  }
  return real(from, to);
}

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::kKeySection;
using zkvqat_test::kNameSection;
using zkvqat_test::RunInChild;
using zkvqat_test::Sandbox;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The name-to-key registry of the sandbox.
std::string RegistryPath(const Sandbox& box) {
  return box.ipcDir() + "/.lxsuptIPCini";
}

// An INI read of the registry as text; "" when absent.
std::string Lookup(const Sandbox& box, const char* section, const std::string& key) {
  char value[256] = {};
  uint32_t size = sizeof value;
  if (ReadINIFileValue_astring(section, key.c_str(), value, &size, nullptr, 0,
                               RegistryPath(box).c_str(), 1) != SM_STATUS_SUCCESS)
    return "";
  return value;
}

// Lets `before` renames through; the next one fails or kills the process.
void FaultAfterRenames(int before, RenameFault fault) {
  g_renamesBeforeFault = before;
  g_renameFault = fault;
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  Sandbox box_;
};

TEST_F(Registry, FirstNamesGetKeysFrom300001AndKeepThem) {
  EXPECT_EQ(access(RegistryPath(box_).c_str(), F_OK), -1);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpAAAA"), 300001);
  EXPECT_EQ(ReadFile(RegistryPath(box_)),
            "[Unique String Name Key Section]\n"
            "zksupsmpAAAA=300001\n"
            "\n"
            "[Unique Numeric Value Key Section]\n"
            "300001=zksupsmpAAAA\n");
  EXPECT_EQ(GetUniqueKeyFromStr("zksupevtBBBB"), 300002);
  // A lookup of a registered name changes nothing.
  const std::string before = ReadFile(RegistryPath(box_));
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpAAAA"), 300001);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupevtBBBB"), 300002);
  EXPECT_EQ(ReadFile(RegistryPath(box_)), before);
  EXPECT_EQ(Lookup(box_, kKeySection, "300002"), "zksupevtBBBB");
  // Registry lines outlive the objects: no file lock other than the
  // registry's own was made, and the lock name is no file.
  EXPECT_EQ(access((RegistryPath(box_) + "Sem").c_str(), F_OK), -1);
}

// The next key is one above the highest of the numeric section, whatever
// order and texts it holds.
TEST_F(Registry, NextKeyIsAboveTheHighestRecorded) {
  struct Case {
    const char* keys;  // lines of the numeric section
    int32_t next;
  } const cases[] = {
      {"300001=a\nabc=b\n300007=c\n", 300008},
      {"300009=a\n300003=b\n", 300010},
      {"12=a\n", 300002},        // a list starts the count at 300001
      {"", 300001},              // an empty section
      {"4294967295=a\n", 0},     // wraps: no key, nothing written
      {"; 300050=x\n", 300001},  // a comment holds no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string text = std::string("[") + kKeySection + "]\n" + c.keys;
    WriteFile(RegistryPath(box_), text);
    EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpNEW"), c.next);
    if (c.next == 0) {
      EXPECT_EQ(ReadFile(RegistryPath(box_)), text);
    } else {
      EXPECT_EQ(Lookup(box_, kNameSection, "zksupsmpNEW"), std::to_string(c.next));
    }
  }
}

// A registry whose string section holds keys the numeric section lacks, as a
// writer stopped between its two writes leaves it (an earlier version of the
// library left such registries too): no such key goes to a second name.
TEST_F(Registry, KeysOnlyInTheStringSectionAreNotHandedOutAgain) {
  struct Case {
    const char* registry;
    int32_t next;
  } const cases[] = {
      // The very first registration cut after its first write.
      {"[Unique String Name Key Section]\nzksupsmpA=300001\n", 300002},
      {"[Unique String Name Key Section]\nzksupsmpA=300001\nzksupsmpB=300002\n\n"
       "[Unique Numeric Value Key Section]\n300001=zksupsmpA\n",
       300003},
      {"[Unique Numeric Value Key Section]\n300001=zksupsmpA\n\n"
       "[Unique String Name Key Section]\nzksupsmpA=300001\nzksupsmpC=300040\n",
       300041},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registry);
    WriteFile(RegistryPath(box_), c.registry);
    EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpNEW"), c.next);
    EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 300001);
  }
}

// A writer killed between the two writes of a new name.
TEST_F(Registry, AWriterKilledBetweenItsWritesLeavesItsKeyTaken) {
  ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpFIRST"), 300001);
  const int status = RunInChild([] {
    // The string section's rewrite takes two renames; the numeric section's
    // would take the third.
    FaultAfterRenames(2, RenameFault::kKill);
    GetUniqueKeyFromStr("zksupsmpKILLED");
    return 3;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << zkvqat_test::DescribeStatus(status);
  EXPECT_EQ(Lookup(box_, kNameSection, "zksupsmpKILLED"), "300002");
  EXPECT_EQ(Lookup(box_, kKeySection, "300002"), "");

  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpLATER"), 300003);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpKILLED"), 300002);
}

TEST_F(Registry, AKeyThatCouldNotBeRecordedIsNotHandedOut) {
  ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpFIRST"), 300001);
  // The string section's write fails: no key, nothing recorded.
  FaultAfterRenames(0, RenameFault::kFail);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpFAILED"), 0);
  EXPECT_EQ(Lookup(box_, kNameSection, "zksupsmpFAILED"), "");
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpNEXT"), 300002);

  // Only the numeric section's write fails: the string line is taken out
  // again and no key is handed out either.
  FaultAfterRenames(2, RenameFault::kFail);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpHALF"), 0);
  EXPECT_EQ(Lookup(box_, kNameSection, "zksupsmpHALF"), "");
  EXPECT_EQ(Lookup(box_, kKeySection, "300003"), "");
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpAFTER"), 300003);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpHALF"), 300004);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpFAILED"), 300005);
}

// Names the registry cannot hold as keys are refused rather than given a key
// no later lookup would find.
TEST_F(Registry, NamesTheRegistryCannotHoldGetNoKey) {
  ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpOK"), 300001);
  for (const std::string& name :
       std::vector<std::string>{"a=b", "[x", "line\nfeed", std::string(256, 'n')}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetUniqueKeyFromStr(name.c_str()), 0);
  }
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpNEXT"), 300002);
  EXPECT_EQ(GetUniqueKeyFromStr(nullptr), 0);
}

TEST_F(Registry, ARegistryThatCannotBeReadGivesNoKey) {
  ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 300001);
  // A malformed header before the sections: the engine cannot read on.
  WriteFile(RegistryPath(box_), "[broken\n" + ReadFile(RegistryPath(box_)));
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpB"), 0);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 0);
}

// The registry lock is kept between lookups; after a detach and an attach
// with another IPC directory, keys come from that directory's registry
// under its lock.
TEST(RegistryAttach, FollowsTheIpcDirectoryAcrossAttaches) {
  Sandbox first;
  ASSERT_EQ(OSSyncInfoAttach(), 1);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 300001);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpB"), 300002);
  OSSyncInfoDetach();
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 0);

  Sandbox second;
  ASSERT_TRUE(second.Attach());
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpB"), 300001);
  EXPECT_EQ(Lookup(second, kNameSection, "zksupsmpB"), "300001");
  EXPECT_EQ(Lookup(second, kNameSection, "zksupsmpA"), "");
  // Another process waits for this directory's registry lock.
  OSSyncInfo* lock = SUPTMiscFileLockCreate(p_gIPCINISemLockName);
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(SUPTMiscFileLock(lock, 1), 1);
  EXPECT_TRUE(ExitedCleanly(RunInChild([] {
    OSSyncInfo* other = SUPTMiscFileLockCreate(p_gIPCINISemLockName);
    CHILD_CHECK(other != nullptr && SUPTMiscFileLock(other, 0) == 0);
    return 0;
  })));
  SUPTMiscFileUnLock(lock);
  SUPTMiscFileLockDestroy(lock);
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpC"), 300002);
}

TEST(RegistryUnattached, GivesNoKey) {
  Sandbox box;
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 0);
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 300001);
}

// Without the IPC directory the registry lock cannot be made.
TEST(RegistryUnattached, MissingIpcDirectoryGivesNoKey) {
  Sandbox box("", /*withIpcDir=*/false);
  ASSERT_TRUE(box.Attach());
  EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpA"), 0);
}

// 8 processes of 4 threads register 100 names each at the same time: 20
// names every thread registers and 80 of its own.  Every name gets one key,
// no two names share one, the keys are 300001 and up without a gap, and the
// registry holds each name once in each section.
TEST(RegistryConcurrency, ProcessesAndThreadsGetUniqueStableKeys) {
  Sandbox box;
  // fsync costs nothing on a tmpfs; the test is about the locking.
  ASSERT_EQ(mount("zkvqat-registry", box.ipcDir().c_str(), "tmpfs", 0, "mode=0775"), 0);
  WriteFile(box.ipcDir() + "/.sharedipc", "");
  ASSERT_TRUE(box.Attach());

  constexpr int kProcesses = 8;
  constexpr int kThreads = 4;
  constexpr int kNames = 100;
  constexpr int kShared = 20;
  auto nameOf = [](int process, int thread, int i) {
    return i < kShared ? "zksupsmpSHARED" + std::to_string(i)
                       : "zksupsmpP" + std::to_string(process) + "T" + std::to_string(thread) +
                             "N" + std::to_string(i);
  };
  std::vector<pid_t> pids;
  std::fflush(nullptr);
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(300);
      std::vector<std::string> lines(kThreads);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
          for (int i = 0; i < kNames; ++i) {
            const std::string name = nameOf(p, t, i);
            lines[t] += name + " " + std::to_string(GetUniqueKeyFromStr(name.c_str())) + "\n";
          }
          // Looked up again, every name keeps its key.
          for (int i = 0; i < kNames; ++i) {
            const std::string name = nameOf(p, t, i);
            lines[t] += name + " " + std::to_string(GetUniqueKeyFromStr(name.c_str())) + "\n";
          }
        });
      }
      for (auto& t : threads) t.join();
      std::string all;
      for (const auto& l : lines) all += l;
      WriteFile(box.path("keys." + std::to_string(p)), all);
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(ExitedCleanly(status));
  }

  std::map<std::string, int32_t> keyOf;
  std::map<int32_t, std::string> nameOfKey;
  for (int p = 0; p < kProcesses; ++p) {
    std::istringstream in(ReadFile(box.path("keys." + std::to_string(p))));
    std::string name;
    int32_t key = 0;
    int lines = 0;
    while (in >> name >> key) {
      ++lines;
      ASSERT_NE(key, 0) << name;
      const auto [it, fresh] = keyOf.emplace(name, key);
      EXPECT_EQ(it->second, key) << name << " got two keys";
      const auto [kit, freshKey] = nameOfKey.emplace(key, name);
      EXPECT_EQ(kit->second, name) << "key " << key << " given twice";
    }
    EXPECT_EQ(lines, 2 * kThreads * kNames);
  }
  const size_t names = kShared + size_t{kProcesses} * kThreads * (kNames - kShared);
  ASSERT_EQ(keyOf.size(), names);
  EXPECT_EQ(nameOfKey.begin()->first, 300001);
  EXPECT_EQ(nameOfKey.rbegin()->first, static_cast<int32_t>(300000 + names));

  // Each name once in each section, and the sections agree.
  std::istringstream file(ReadFile(RegistryPath(box)));
  std::multiset<std::string> nameLines;
  std::multiset<std::string> keyLines;
  std::multiset<std::string>* into = nullptr;
  for (std::string line; std::getline(file, line);) {
    if (line == std::string("[") + kNameSection + "]") into = &nameLines;
    if (line == std::string("[") + kKeySection + "]") into = &keyLines;
    if (into != nullptr && !line.empty() && line[0] != '[') into->insert(line);
  }
  EXPECT_EQ(nameLines.size(), names);
  EXPECT_EQ(keyLines.size(), names);
  for (const auto& [name, key] : keyOf) {
    EXPECT_EQ(nameLines.count(name + "=" + std::to_string(key)), 1u) << name;
    EXPECT_EQ(keyLines.count(std::to_string(key) + "=" + name), 1u) << name;
  }
  umount2(box.ipcDir().c_str(), MNT_DETACH);
}

}  // namespace
