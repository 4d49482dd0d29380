// The IPC directory and its names, sync-object records and derived names,
// and the shared record-lock file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <zkvqat/lxsupt.h>

#include "support/child.hpp"
#include "support/lock_holder.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::ExitedCleanly;
using zkvqat_test::LockHolder;
using zkvqat_test::Sandbox;

// The MD5 key of "abc" (its bytes and the terminator).
constexpr char kAbcKey[] = "147A664A2CA9410911E61986D3F0D52A";

std::string Str(const char* p) {
  return p == nullptr ? "(null)" : p;
}

// ---- Attach and detach -----------------------------------------------------

TEST(IpcAttach, BuildsTheNamesFromThePlovikPath) {
  Sandbox box;
  ASSERT_EQ(OSSyncInfoAttach(), 1);
  EXPECT_EQ(Str(p_gIPCPathName), box.root() + "/.ipc");
  EXPECT_EQ(Str(p_gIPCINIPathFileName), box.root() + "/.ipc/.lxsuptIPCini");
  EXPECT_EQ(Str(p_gIPCINISemLockName), box.root() + "/.ipc/.lxsuptIPCiniSem");
  // The record-lock file name points at the sandbox's ".sharedipc".
  EXPECT_EQ(OpenIPCFile(), SM_STATUS_SUCCESS);

  OSSyncInfoDetach();
  EXPECT_EQ(p_gIPCPathName, nullptr);
  EXPECT_EQ(p_gIPCINIPathFileName, nullptr);
  EXPECT_EQ(p_gIPCINISemLockName, nullptr);
  EXPECT_EQ(OpenIPCFile(), SM_STATUS_UNSUCCESSFUL);
}

// Which registry key gives the variable-data path: "plovik.vardatapath"
// first, then "mivo.vardatapath", else nothing is attached.
TEST(IpcAttach, ReadsPlovikThenMivoThenGivesUp) {
  struct Case {
    const char* registry;
    const char* ipcDir;  // null: attach fails
  } const cases[] = {
      {"plovik.vardatapath=/var/p\n", "/var/p/.ipc"},
      {"mivo.vardatapath=/var/m\n", "/var/m/.ipc"},
      {"mivo.vardatapath=/var/m\nplovik.vardatapath=/var/p\n", "/var/p/.ipc"},
      {"other.vardatapath=/var/o\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    Sandbox::WriteRegistry(c.registry);
    const int32_t attached = OSSyncInfoAttach();
    if (c.ipcDir == nullptr) {
      EXPECT_EQ(attached, 0) << c.registry;
      EXPECT_EQ(p_gIPCPathName, nullptr) << c.registry;
      EXPECT_EQ(p_gIPCINIPathFileName, nullptr) << c.registry;
      EXPECT_EQ(p_gIPCINISemLockName, nullptr) << c.registry;
    } else {
      EXPECT_EQ(attached, 1) << c.registry;
      EXPECT_EQ(Str(p_gIPCPathName), c.ipcDir) << c.registry;
    }
    OSSyncInfoDetach();
  }
}

TEST(IpcAttach, MissingRegistryFileAttachesNothing) {
  unlink("/etc/qmreg.cfg");
  EXPECT_EQ(SUPTIPCAttach(), 0);
  EXPECT_EQ(p_gIPCPathName, nullptr);
  EXPECT_EQ(SUPTIPCDetach(), 1);
}

// Without attach, named mutexes cannot be made; unnamed ones work.
TEST(IpcAttach, UnattachedAllowsOnlyUnnamedMutexes) {
  Sandbox::WriteRegistry("");
  ASSERT_EQ(OSSyncInfoAttach(), 0);
  EXPECT_EQ(OSSyncInfoAlloc("abc", sizeof(OSSyncInfo), OSSYNC_MUTEX), nullptr);
  EXPECT_EQ(OSMutexCreate("abc"), nullptr);
  OSSyncInfo* unnamed = OSMutexCreate(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(OSMutexLock(unnamed, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(unnamed), SM_STATUS_SUCCESS);
  OSMutexDestroy(unnamed);
  // Names of the other kinds do not depend on the IPC directory.
  OSSyncInfo* rwl = OSRWLCreate("abc", sizeof(OSSyncInfo));
  ASSERT_NE(rwl, nullptr);
  EXPECT_EQ(Str(rwl->pName), std::string("zksuprwl") + kAbcKey);
  OSRWLDestroy(rwl);
}

// ---- Records and derived names -----------------------------------------------

TEST(SyncInfoAlloc, DerivesTheNameOfEveryKind) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  struct Case {
    uint32_t kind;
    std::string name;
  } const cases[] = {
      {OSSYNC_MUTEX, box.ipcDir() + "/.zksupmtx" + kAbcKey},
      {OSSYNC_SEMAPHORE, std::string("zksupsmp") + kAbcKey},
      {OSSYNC_SHAREDMEM, std::string("zksupshm") + kAbcKey},
      {OSSYNC_EVENT, std::string("zksupevt") + kAbcKey},
      {OSSYNC_RWLOCK, std::string("zksuprwl") + kAbcKey},
  };
  for (const Case& c : cases) {
    OSSyncInfo* rec = OSSyncInfoAlloc("abc", sizeof(OSSyncInfo), c.kind);
    ASSERT_NE(rec, nullptr) << c.kind;
    EXPECT_EQ(rec->syncType, c.kind);
    EXPECT_EQ(Str(rec->pName), c.name);
    // The name lives in the same block, right after the record.
    EXPECT_EQ(rec->pName, reinterpret_cast<char*>(rec) + sizeof(OSSyncInfo));
    std::free(rec);
  }
}

TEST(SyncInfoAlloc, NameFollowsTheGivenRecordSize) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const size_t size = sizeof(OSSyncInfo) + 13;
  OSSyncInfo* rec = OSSyncInfoAlloc("abc", size, OSSYNC_EVENT);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->pName, reinterpret_cast<char*>(rec) + size);
  std::free(rec);
}

TEST(SyncInfoAlloc, RefusesBadRequests) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const size_t common = offsetof(OSSyncInfo, u);
  EXPECT_EQ(OSSyncInfoAlloc("", sizeof(OSSyncInfo), OSSYNC_SEMAPHORE), nullptr);
  EXPECT_EQ(OSSyncInfoAlloc("abc", sizeof(OSSyncInfo), 0), nullptr);
  EXPECT_EQ(OSSyncInfoAlloc("abc", sizeof(OSSyncInfo), 6), nullptr);
  EXPECT_EQ(OSSyncInfoAlloc("abc", common - 1, OSSYNC_SEMAPHORE), nullptr);
  EXPECT_EQ(OSSyncInfoAlloc(nullptr, common - 1, OSSYNC_SEMAPHORE), nullptr);
  // The smallest record holds the kind and the name.
  OSSyncInfo* rec = OSSyncInfoAlloc("abc", common, OSSYNC_RWLOCK);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(Str(rec->pName), std::string("zksuprwl") + kAbcKey);
  std::free(rec);
}

// Without a name, any kind gives a record with a null name.
TEST(SyncInfoAlloc, UnnamedRecordsOfAnyKind) {
  for (uint32_t kind : {OSSYNC_MUTEX, OSSYNC_SEMAPHORE, OSSYNC_RWLOCK, 9}) {
    OSSyncInfo* rec = OSSyncInfoAlloc(nullptr, sizeof(OSSyncInfo), kind);
    ASSERT_NE(rec, nullptr) << kind;
    EXPECT_EQ(rec->syncType, kind);
    EXPECT_EQ(rec->pName, nullptr);
    std::free(rec);
  }
}

// A mutex's derived name may take 256 bytes: an IPC directory of 213
// characters still fits, one of 214 does not.
TEST(SyncInfoAlloc, MutexNamesFitIn256Bytes) {
  for (const size_t ipcLength : {size_t{213}, size_t{214}}) {
    Sandbox box;
    // varData + "/.ipc" must have ipcLength characters.
    const std::string varData =
        box.root() + "/" + std::string(ipcLength - box.root().size() - 1 - 5, 'd');
    ASSERT_EQ(mkdir(varData.c_str(), 0755), 0);
    const std::string ipcDir = varData + "/.ipc";
    ASSERT_EQ(ipcDir.size(), ipcLength);
    ASSERT_EQ(mkdir(ipcDir.c_str(), 0755), 0);
    Sandbox::WriteRegistry("plovik.vardatapath=" + varData + "\n");
    ASSERT_TRUE(box.Attach());

    OSSyncInfo* mutex = OSMutexCreate("abc");
    if (ipcLength == 213) {
      ASSERT_NE(mutex, nullptr);
      EXPECT_EQ(std::strlen(mutex->pName) + 1, 256u);
      EXPECT_EQ(access(mutex->pName, F_OK), 0);
      OSMutexDestroy(mutex);
    } else {
      EXPECT_EQ(mutex, nullptr);
      EXPECT_EQ(OSSyncInfoAlloc("x", sizeof(OSSyncInfo), OSSYNC_MUTEX), nullptr);
      // Other kinds do not carry the directory and still work.
      OSSyncInfo* rwl = OSRWLCreate("abc", sizeof(OSSyncInfo));
      EXPECT_NE(rwl, nullptr);
      OSRWLDestroy(rwl);
    }
  }
}

// ---- Reader/writer-lock records ---------------------------------------------

TEST(RWLock, RecordsOfKindFive) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  OSSyncInfo* unnamed = OSRWLCreate(nullptr, sizeof(OSSyncInfo));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->syncType, uint32_t{OSSYNC_RWLOCK});
  EXPECT_EQ(unnamed->pName, nullptr);
  OSRWLDestroy(unnamed);
  EXPECT_EQ(OSRWLCreate("", sizeof(OSSyncInfo)), nullptr);
  OSRWLDestroy(nullptr);

  // OSRWLDestroy leaves a mutex alone: it still locks afterwards.
  OSSyncInfo* mutex = OSMutexCreate("abc");
  ASSERT_NE(mutex, nullptr);
  OSRWLDestroy(mutex);
  EXPECT_EQ(mutex->syncType, uint32_t{OSSYNC_MUTEX});
  EXPECT_EQ(OSMutexLock(mutex, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(OSMutexUnLock(mutex), SM_STATUS_SUCCESS);
  OSMutexDestroy(mutex);
}

// ---- The shared record-lock file --------------------------------------------

TEST(IpcRecords, ExcludeOtherProcessesOnly) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  LockHolder holder([](const LockHolder::Signals& s) {
    if (LockIPCFileRecord(7, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 1;
    s.Held();
    s.AwaitRelease();
    return UnlockIPCFileRecord(7) == SM_STATUS_SUCCESS ? 0 : 2;
  });
  ASSERT_TRUE(holder.WaitHeld());

  EXPECT_EQ(LockIPCFileRecord(7, 0), SM_STATUS_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LockIPCFileRecord(7, 40), SM_STATUS_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
  // Neighbouring bytes are other records; records may lie past the file's end.
  EXPECT_EQ(LockIPCFileRecord(6, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(LockIPCFileRecord(300000, 0), SM_STATUS_SUCCESS);
  // A record this process holds is taken again at once.
  EXPECT_EQ(LockIPCFileRecord(6, 0), SM_STATUS_SUCCESS);

  holder.Release();
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
  EXPECT_EQ(LockIPCFileRecord(7, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(UnlockIPCFileRecord(7), SM_STATUS_SUCCESS);
}

TEST(IpcRecords, UnboundedWaitEndsWhenTheHolderDies) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  LockHolder holder([](const LockHolder::Signals& s) {
    if (LockIPCFileRecord(3, SM_WAIT_INFINITE) != SM_STATUS_SUCCESS) return 1;
    s.Held();
    usleep(100 * 1000);
    return 0;  // ends holding the record
  });
  ASSERT_TRUE(holder.WaitHeld());
  EXPECT_EQ(LockIPCFileRecord(3, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
}

// Closing the file drops every record lock of the process.
TEST(IpcRecords, CloseReleasesTheRecords) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  ASSERT_EQ(LockIPCFileRecord(5, 0), SM_STATUS_SUCCESS);
  auto tryFromChild = [] {
    return zkvqat_test::RunInChild([] { return LockIPCFileRecord(5, 0); });
  };
  const int whileHeld = tryFromChild();
  ASSERT_TRUE(WIFEXITED(whileHeld));
  EXPECT_EQ(WEXITSTATUS(whileHeld), SM_STATUS_TIMEOUT);

  EXPECT_EQ(CloseIPCFile(), SM_STATUS_SUCCESS);
  EXPECT_EQ(CloseIPCFile(), SM_STATUS_SUCCESS);
  EXPECT_TRUE(ExitedCleanly(tryFromChild()));
}

TEST(IpcRecords, MissingFileFailsEveryRecordLock) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  ASSERT_EQ(unlink((box.ipcDir() + "/.sharedipc").c_str()), 0);
  EXPECT_EQ(OpenIPCFile(), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(LockIPCFileRecord(1, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(LockIPCFileRecord(1, 40), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(LockIPCFileRecord(1, SM_WAIT_INFINITE), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(UnlockIPCFileRecord(1), SM_STATUS_UNSUCCESSFUL);
  // It is never created.
  EXPECT_NE(access((box.ipcDir() + "/.sharedipc").c_str(), F_OK), 0);
}

// The descriptor of ".sharedipc" in this process, or -1.
int SharedIpcDescriptor(const std::string& sharedIpc) {
  for (int fd = 3; fd < 1024; ++fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (sharedIpc == target) return fd;
  }
  return -1;
}

// A descriptor closed behind the library's back (a host closing all its
// files) is opened again by the next lock or unlock, bounded or not.
TEST(IpcRecords, ReopensADescriptorFoundBad) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  const std::string sharedIpc = box.ipcDir() + "/.sharedipc";
  auto heldInChild = [](uint32_t record) {
    const int status = zkvqat_test::RunInChild([record] { return LockIPCFileRecord(record, 0); });
    return WIFEXITED(status) && WEXITSTATUS(status) == SM_STATUS_TIMEOUT;
  };
  auto closeBehindTheBack = [&] {
    const int fd = SharedIpcDescriptor(sharedIpc);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(close(fd), 0);
    ASSERT_EQ(SharedIpcDescriptor(sharedIpc), -1);
  };
  ASSERT_EQ(OpenIPCFile(), SM_STATUS_SUCCESS);

  closeBehindTheBack();
  EXPECT_EQ(LockIPCFileRecord(2, 0), SM_STATUS_SUCCESS);
  EXPECT_TRUE(heldInChild(2));

  closeBehindTheBack();  // drops record 2 with the descriptor
  EXPECT_EQ(LockIPCFileRecord(3, SM_WAIT_INFINITE), SM_STATUS_SUCCESS);
  EXPECT_TRUE(heldInChild(3));
  EXPECT_FALSE(heldInChild(2));

  closeBehindTheBack();
  EXPECT_EQ(UnlockIPCFileRecord(3), SM_STATUS_SUCCESS);
  EXPECT_GE(SharedIpcDescriptor(sharedIpc), 0);
  EXPECT_FALSE(heldInChild(3));
}

// A program this process execs must not keep the record locks.
TEST(IpcRecords, FileIsClosedOnExec) {
  Sandbox box;
  ASSERT_TRUE(box.Attach());
  ASSERT_EQ(LockIPCFileRecord(1, 0), SM_STATUS_SUCCESS);
  const int fd = SharedIpcDescriptor(box.ipcDir() + "/.sharedipc");
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

}  // namespace
