// descriptor_test.cpp - every operation that opens files, sockets, lock files
// or libraries, with the descriptors running out and repeated many times.
//
// Running out: in a forked child the limit of open descriptors is set so
// that only k more can be opened, for k = 0, 1, 2, ... until the operation
// succeeds.  Each run must end with a status (no crash, no success with a
// wrong result), leave the files as they were, and, once the limit is
// lifted, hold no descriptor more than before.  The only descriptors that
// may stay are those the library keeps open by design: the lock files of
// up to four event logs while the size table is attached, the registry's
// lock file, and ".sharedipc" until detach.
//
// Repeated: 10,000 calls (the first included) leave the number of open
// descriptors as it was after the first.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/text_reader.hpp"
#include "ipsupt/netns.hpp"
#include "resfaults/installation.hpp"
#include "support/child.hpp"
#include "support/private_dev.hpp"

namespace zkvqat_test {
namespace {

// What an operation reports for a success with a wrong result.
constexpr int32_t kWrong = INT32_MIN;

// The backup name of a log.
std::string BackupOf(const std::string& log) {
  return log.substr(0, log.size() - 1) + "_";
}

// The system logger's socket, which the operations read their own message
// back from.
int g_sink = -1;

// Objects an operation's preparation made for the operation to open, and
// how each goes again after the test.
std::vector<std::pair<OSSyncInfo*, void (*)(OSSyncInfo*)>> g_objects;

void Keep(OSSyncInfo* object, void (*release)(OSSyncInfo*)) {
  ASSERT_NE(object, nullptr);
  g_objects.emplace_back(object, release);
}

// How often each operation is repeated.
constexpr int kRepeats = 10000;

// One operation.  run() answers 0 for a success with the right result,
// kWrong for a success with a wrong one, else the failure it reported;
// round counts the calls.  With filesKept, a failed call leaves every file
// as it was; otherwise sound() tells whether the files are in a state the
// operation may leave.  An operation too slow for kRepeats calls in the
// default run has fewer (ZKVQAT_REPEATS sets the number for all).
struct Op {
  const char* name;
  void (*prepare)(const Installation&);
  int32_t (*run)(const Installation&, int round);
  bool filesKept = true;
  bool (*sound)(const Installation&) = nullptr;
  int repeats = kRepeats;
};

int32_t Write(const char* section, const char* key, const char* value, const std::string& path) {
  const uint32_t size = value != nullptr ? static_cast<uint32_t>(std::strlen(value) + 1) : 0;
  return WriteINIFileValue_astring(section, key, value, size, path.c_str(), 1);
}

int32_t ReadIs(const std::string& path, const char* want) {
  char buf[64];
  uint32_t size = sizeof buf;
  const int32_t st = ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, path.c_str(), 1);
  if (st != SM_STATUS_SUCCESS) return st;
  return std::strcmp(buf, want) == 0 ? 0 : kWrong;
}

// A handle that must come back: 0, or -1 for null.
int32_t Made(OSSyncInfo* handle) {
  return handle != nullptr ? 0 : SM_STATUS_UNSUCCESSFUL;
}

bool LogsParse(const Installation& at) {
  for (const TextRecord& r : ReadTextLog(Slurp(at.textLog())))
    if (!r.whole) return false;
  const std::string xml = Slurp(at.xmlLog());
  return xml.empty() || xml.rfind("</EventLog>") == xml.size() - 11;
}

const unsigned char kData[16] = {1, 2, 3};

const Op kOps[] = {
    {"IniRead", [](const Installation& at) { ASSERT_EQ(Write("s", "k", "v", at.ini("r.ini")), 0); },
     [](const Installation& at, int) { return ReadIs(at.ini("r.ini"), "v"); }},
    {"IniUpdate",
     [](const Installation& at) { ASSERT_EQ(Write("s", "k", "0", at.ini("u.ini")), 0); },
     [](const Installation& at, int round) {
       return Write("s", "k", round % 2 == 0 ? "1" : "2", at.ini("u.ini"));
     }},
    {"IniSectionAppended",
     [](const Installation& at) { ASSERT_EQ(Write("s", "k", "v", at.ini("a.ini")), 0); },
     [](const Installation& at, int) {
       const int32_t st = Write("t", "k", "v", at.ini("a.ini"));
       return st == 0 ? Write("t", nullptr, nullptr, at.ini("a.ini")) : st;
     }},
    {"IniFileMade", nullptr,
     [](const Installation& at, int) {
       const int32_t st = Write("s", "k", "v", at.ini("n.ini"));
       if (st == 0) DelFile(at.ini("n.ini").c_str());
       return st;
     }},
    {"IniKeyDeleted",
     [](const Installation& at) { ASSERT_EQ(Write("s", "k", "v", at.ini("d.ini")), 0); },
     [](const Installation& at, int) {
       const int32_t st = Write("s", "j", "w", at.ini("d.ini"));
       return st == 0 ? Write("s", "j", nullptr, at.ini("d.ini")) : st;
     }},
    {"IniLargeFileUpdate",
     [](const Installation& at) {
       std::string body = "[s]\n";
       for (int i = 0; body.size() < (1u << 20) + 4096; ++i)
         body += "k" + std::to_string(i) + "=v\n";
       Spit(at.ini("large.ini"), body);
     },
     [](const Installation& at, int round) {
       return Write("s", "k7", round % 2 == 0 ? "1" : "2", at.ini("large.ini"));
     }},
    {"TypedRead",
     [](const Installation& at) { ASSERT_EQ(Write("s", "n", "17", at.ini("t.ini")), 0); },
     [](const Installation& at, int) {
       uint32_t v = 0, size = 4;
       const int32_t st =
           ReadINIFileValue_u32("s", "n", &v, &size, nullptr, 0, at.ini("t.ini").c_str(), 1);
       return st != 0 ? st : v == 17 ? 0 : kWrong;
     }},
    {"TypedWrite", nullptr,
     [](const Installation& at, int round) {
       const uint64_t v = static_cast<uint64_t>(round);
       return WriteINIFileValue_u64("s", "n", &v, 8, at.ini("t.ini").c_str(), 1);
     }},
    {"TextValueRead",
     [](const Installation& at) { ASSERT_EQ(Write("s", "k", "text", at.ini("x.ini")), 0); },
     [](const Installation& at, int) {
       uint32_t size = 0;
       char* text =
           ReadINISectionKeyUTF8Value("s", "k", nullptr, &size, at.ini("x.ini").c_str(), 1);
       const int32_t st = text == nullptr                  ? SM_STATUS_UNSUCCESSFUL
                          : std::strcmp(text, "text") == 0 ? 0
                                                           : kWrong;
       std::free(text);
       return st;
     }},
    {"ProductIniWrite", nullptr,
     [](const Installation&, int round) {
       const int32_t v = round;
       return WriteINIPIDFileValue("s", "k", INI_VALUE_TYPE_S32, &v, 4, kPlovik, "p.ini", 1);
     }},
    {"ProductIniRead",
     [](const Installation& at) { ASSERT_EQ(Write("s", "k", "v", at.productIni("q.ini")), 0); },
     [](const Installation&, int) {
       char buf[16];
       uint32_t size = sizeof buf;
       const int32_t st = ReadINIPIDFileValue("s", "k", INI_VALUE_TYPE_ASTRING, buf, &size, nullptr,
                                              0, kPlovik, "q.ini", 1);
       return st != 0 ? st : std::strcmp(buf, "v") == 0 ? 0 : kWrong;
     }},
    {"FileSize", [](const Installation& at) { Spit(at.ini("size.bin"), "12345"); },
     [](const Installation& at, int) {
       uint32_t size = 0;
       const int32_t st = GetSizeOfFile(at.ini("size.bin").c_str(), &size);
       return st != 0 ? st : size == 5 ? 0 : kWrong;
     }},
    {"NamedMutex", nullptr,
     [](const Installation&, int) {
       OSSyncInfo* m = OSMutexCreate("fdmutex");
       if (m == nullptr) return SM_STATUS_UNSUCCESSFUL;
       int32_t st = OSMutexLock(m, SM_WAIT_INFINITE);
       if (st == 0) st = OSMutexUnLock(m);
       OSMutexDestroy(m);
       return st;
     }},
    {"MutexOpened", [](const Installation&) { OSMutexDestroy(OSMutexCreate("fdopened")); },
     [](const Installation&, int) {
       OSSyncInfo* m = OSMutexOpen("fdopened");
       OSMutexDestroy(m);
       return Made(m);
     }},
    {"FileLock", nullptr,
     [](const Installation& at, int) {
       OSSyncInfo* lock = SUPTMiscFileLockCreate(at.ini("locked.ini").c_str());
       if (lock == nullptr) return SM_STATUS_UNSUCCESSFUL;
       const int32_t st = SUPTMiscFileLock(lock, 1) == 1 ? 0 : SM_STATUS_LOCK_FAILED;
       if (st == 0) SUPTMiscFileUnLock(lock);
       SUPTMiscFileLockDestroy(lock);
       return st;
     }},
    {"RecordLock", nullptr,
     [](const Installation&, int) {
       CloseIPCFile();
       const int32_t st = LockIPCFileRecord(7, 0);
       return st == 0 ? UnlockIPCFileRecord(7) : st;
     }},
    {"KeyLookup",
     [](const Installation&) { ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpOLD"), 300001); },
     [](const Installation&, int) {
       const int32_t key = GetUniqueKeyFromStr("zksupsmpOLD");
       return key == 300001 ? 0 : key == 0 ? SM_STATUS_UNSUCCESSFUL : kWrong;
     }},
    {"KeyAllocation",
     [](const Installation&) { ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpOLD"), 300001); },
     [](const Installation&, int round) {
       // New names for a while, then the same names again.
       const std::string name = "zksupsmpNEW" + std::to_string(round % 50);
       const int32_t key = GetUniqueKeyFromStr(name.c_str());
       if (key == 0) return SM_STATUS_UNSUCCESSFUL;
       // Every name has a key of its own, above the first.
       return key > 300001 && GetUniqueKeyFromStr("zksupsmpOLD") == 300001 ? 0 : kWrong;
     }},
    {"SemaphoreMade",
     [](const Installation&) { OSSemaphoreDestroy(OSSemaphoreCreate("fdsem", 0)); },
     [](const Installation&, int) {
       OSSyncInfo* sem = OSSemaphoreCreate("fdsem", 1);
       OSSemaphoreDestroy(sem);
       return Made(sem);
     }},
    {"SemaphoreOpened",
     [](const Installation&) { Keep(OSSemaphoreCreate("fdsemkept", 0), OSSemaphoreDestroy); },
     [](const Installation&, int) {
       OSSyncInfo* sem = OSSemaphoreOpen("fdsemkept");
       OSSemaphoreDestroy(sem);
       return Made(sem);
     }},
    {"ManualEventMade", [](const Installation&) { OSEventDestroy(OSEventCreate("fdevt", 1, 0)); },
     [](const Installation&, int) {
       CloseIPCFile();
       OSSyncInfo* ev = OSEventCreate("fdevt", 1, 0);
       const int32_t st = ev == nullptr                    ? SM_STATUS_UNSUCCESSFUL
                          : ev->u.event.isManualReset == 1 ? 0
                                                           : kWrong;
       OSEventDestroy(ev);
       return st;
     }},
    {"EventOpened",
     [](const Installation&) { Keep(OSEventCreate("fdevtkept", 0, 0), OSEventDestroy); },
     [](const Installation&, int) {
       CloseIPCFile();
       OSSyncInfo* ev = OSEventOpen("fdevtkept");
       const int32_t st = ev == nullptr                    ? SM_STATUS_UNSUCCESSFUL
                          : ev->u.event.isManualReset == 0 ? 0
                                                           : kWrong;
       OSEventDestroy(ev);
       return st;
     }},
    {"SharedMemMade", [](const Installation&) { OSSharedMemFree(OSSharedMemCreate("fdshm", 64)); },
     [](const Installation&, int) {
       OSSyncInfo* shm = OSSharedMemCreate("fdshm", 4096);
       OSSharedMemFree(shm);
       return Made(shm);
     }},
    {"SharedMemOpened",
     [](const Installation&) { Keep(OSSharedMemCreate("fdshmkept", 4096), OSSharedMemFree); },
     [](const Installation&, int) {
       OSSyncInfo* shm = OSSharedMemOpen("fdshmkept");
       OSSharedMemFree(shm);
       return Made(shm);
     }},
    {"TextLogAppend", nullptr,
     [](const Installation& at, int round) {
       return AppendToUNITXTLog(at.log("d.log").c_str(), 4, 1, static_cast<uint32_t>(round), "fd",
                                "an event", kData, sizeof kData, SM_LOG_MAX_SIZE_MIN);
     }},
    {"XmlLogAppend", nullptr,
     [](const Installation& at, int round) {
       return AppendToXMLLog(at.log("d.xml").c_str(), 4, 1, static_cast<uint32_t>(round), nullptr,
                             "fd", "an event", kData, sizeof kData, SM_LOG_MAX_SIZE_MIN);
     }},
    {"LogFront", nullptr,
     [](const Installation&, int round) {
       return AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, static_cast<uint32_t>(round), "fd",
                            "an event", kData, sizeof kData);
     },
     false, LogsParse},
    // A clear deletes the log before it writes the new one, and a failed
    // clear leaves it deleted (a missing log is not cleared): each call
    // makes its log first.
    {"TextLogCleared", nullptr,
     [](const Installation& at, int) {
       const int32_t st = AppendToUNITXTLog(at.log("c.log").c_str(), 4, 1, 1, "fd", "x", nullptr, 0,
                                            SM_LOG_MAX_SIZE_MIN);
       return st != 0 ? st : ClearUNITXTLog(at.log("c.log").c_str(), 1, "fd");
     },
     false,
     [](const Installation& at) {
       for (const TextRecord& r : ReadTextLog(Slurp(at.log("c.log"))))
         if (!r.whole) return false;
       return true;
     }},
    {"XmlLogCleared", nullptr,
     [](const Installation& at, int) {
       const int32_t st = AppendToXMLLog(at.log("c.xml").c_str(), 4, 1, 1, nullptr, "fd", "x",
                                         nullptr, 0, SM_LOG_MAX_SIZE_MIN);
       return st != 0 ? st : ClearXMLLog(at.log("c.xml").c_str(), 1, "Local System", "fd");
     },
     false,
     [](const Installation& at) {
       const std::string xml = Slurp(at.log("c.xml"));
       return xml.empty() || xml.rfind("</EventLog>") == xml.size() - 11;
     }},
    {"LogsOfTheFrontCleared", nullptr,
     [](const Installation&, int) {
       const int32_t st = AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 1, "fd", "x", nullptr, 0);
       return st != 0 ? st : ClearSMLog(SM_LOG_TEXT | SM_LOG_XML, 1, "fd");
     },
     false, LogsParse},
    {"XmlLogStarted", nullptr,
     [](const Installation& at, int) {
       const int32_t st = ForceXMLLogExists(at.log("s.xml").c_str(), 1, "Local System", "QORA");
       if (st == 0) DelFile(at.log("s.xml").c_str());
       return st;
     }},
    {"LogPathQuery", nullptr,
     [](const Installation& at, int) {
       char path[256];
       uint32_t size = sizeof path;
       const int32_t st = GetSMLogPathFileName(SM_LOG_XML, path, &size);
       return st != 0 ? st : at.xmlLog() == path ? 0 : kWrong;
     }},
    {"BackupPathQuery", nullptr,
     [](const Installation& at, int) {
       char path[256];
       uint32_t size = sizeof path;
       const int32_t st = GetBackupSMLogPathFileName(SM_LOG_XML, path, &size);
       return st != 0 ? st : BackupOf(at.xmlLog()) == path ? 0 : kWrong;
     },
     // The query starts the XML log and then its backup; the first may
     // succeed where the second fails.
     false,
     [](const Installation& at) {
       for (const std::string& path : {at.xmlLog(), BackupOf(at.xmlLog())}) {
         const std::string xml = Slurp(path);
         if (!xml.empty() && xml.rfind("</EventLog>") != xml.size() - 11) return false;
       }
       return true;
     }},
    {"LogBackedUp", [](const Installation& at) { Spit(at.log("b.log"), "old"); },
     [](const Installation& at, int) {
       const int32_t st = BackupLogFile(at.log("b.log").c_str());
       if (st == 0) rename(at.log("b.lo_").c_str(), at.log("b.log").c_str());
       return st;
     }},
    {"LogSizeChecked", [](const Installation& at) { Spit(at.log("k.log"), "old"); },
     [](const Installation& at, int) {
       uint16_t moved = 0;
       CheckBackupLogFile(at.log("k.log").c_str(), 4, 4, &moved);
       if (moved == 1) rename(at.log("k.lo_").c_str(), at.log("k.log").c_str());
       return moved == 1 ? 0 : SM_STATUS_UNSUCCESSFUL;
     }},
    {"LogDeleted", nullptr,
     [](const Installation& at, int) {
       Spit(at.log("x.log"), "old");
       return DeleteLogFile(at.log("x.log").c_str());
     }},
    {"SystemLog", nullptr,
     [](const Installation&, int round) {
       const std::string text = "round " + std::to_string(round);
       OSAppendToSysLog(4, 1, 1, "fd", text.c_str(), nullptr, 0);
       // What the logger got: the message, or nothing when it was not sent.
       char got[512];
       const ssize_t n = recv(g_sink, got, sizeof got - 1, MSG_DONTWAIT);
       if (n < 0) return SM_STATUS_UNSUCCESSFUL;
       got[n] = '\0';
       return std::strstr(got, text.c_str()) != nullptr ? 0 : kWrong;
     }},
    {"ConfigValue", nullptr,
     [](const Installation& at, int) {
       char* value = SUPTMiscIPCGetConfigUTF8Value("/etc/qmreg.cfg", "plovik.installpath", "none");
       // The default is all this interface can answer when the file cannot
       // be read.
       const int32_t st = value == nullptr                     ? kWrong
                          : std::strcmp(value, "none") == 0    ? SM_STATUS_UNSUCCESSFUL
                          : at.top() + "/data/plovik" == value ? 0
                                                               : kWrong;
       std::free(value);
       return st;
     }},
    {"InstallPathCacheBuilt", nullptr,
     [](const Installation& at, int) {
       InstallPathCacheDetach();
       InstallPathCacheAttach();
       char path[256];
       uint32_t size = sizeof path;
       const int32_t st =
           SUPTMiscGetPathByProductIDandType(kPlovik, SUPTMISC_PATH_TYPE_INSTALL, path, &size);
       return st != 0 ? st : at.top() + "/data/plovik" == path ? 0 : kWrong;
     }},
    {"PciTable",
     [](const Installation& at) {
       Spit(at.ini("pci.tbl"), "V\t8086\tFirst Vendor\nD\t1229\tFirst Device\n");
     },
     [](const Installation& at, int) {
       static char vendor[SUPTMISC_PCI_LINE_MAX + 1], device[SUPTMISC_PCI_LINE_MAX + 1];
       uint32_t vendorLength = 0, deviceLength = 0;
       const uint32_t st =
           SuptMISCReadPCIDevFile(0x8086, 0x1229, 0xFFFF, 0xFFFF, at.ini("pci.tbl").c_str(), vendor,
                                  &vendorLength, device, &deviceLength);
       if (st != 0) return static_cast<int32_t>(st);
       return std::strcmp(device, "First Device") == 0 ? 0 : kWrong;
     }},
    {"AddressList",
     [](const Installation&) {
       // One running interface with an address.
       MakeVeth("fd0", "10.9.8.7/24", true, "fd1", "", true);
       ASSERT_TRUE(WaitRunning("fd0"));
     },
     [](const Installation&, int) {
       IPAddrStrSlot slots[4];
       uint32_t count = 4;
       const int32_t st = GetIPAddrStrList(0, &count, slots);
       return st != 0 ? st : count == 1 && std::strcmp(slots[0], "10.9.8.7") == 0 ? 0 : kWrong;
     },
     true, nullptr,
     // Each call closes a packet socket, which waits for the network
     // stack to settle (about 30 ms here): 300 calls in the default run.
     300},
    {"DnsSuffix",
     [](const Installation&) {
       Spit("/etc/hosts", "127.0.0.1 localhost\n10.9.8.7 node1.example.com node1\n");
     },
     [](const Installation&, int) {
       char suffix[64];
       uint32_t size = sizeof suffix;
       const int32_t st = GetDNSSuffixName(suffix, &size);
       return st != 0 ? st : std::strcmp(suffix, "example.com") == 0 ? 0 : kWrong;
     }},
    {"LibraryLoaded", nullptr,
     [](const Installation&, int) {
       OSLibInfo* lib = OSLibLoad("libanl.so.1");
       if (lib == nullptr) return SM_STATUS_UNSUCCESSFUL;
       return OSLibUnLoad(lib);
     }},
};

// The open descriptors and what they lead to.
std::map<int, std::string> OpenDescriptors() {
  std::map<int, std::string> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  const int own = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd == own) continue;
    char target[PATH_MAX] = {};
    const ssize_t n =
        readlink(("/proc/self/fd/" + std::string(e->d_name)).c_str(), target, sizeof target - 1);
    fds[fd] = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
  }
  closedir(dir);
  return fds;
}

// The lock file of a file lock (a named mutex named after the path).
std::string LockFileOf(const std::string& name) {
  OSSyncInfo* record = OSSyncInfoAlloc(name.c_str(), sizeof(OSSyncInfo), OSSYNC_MUTEX);
  const std::string path = record != nullptr ? record->pName : "";
  std::free(record);
  return path;
}

class Descriptors : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UsePrivateDev()) << std::strerror(errno);
    top_ = box_.makeDir("top");
    // fsync costs nothing on a tmpfs: the many writes run fast.
    ASSERT_EQ(mount("zkvqat-fd", top_.c_str(), "tmpfs", 0, "size=64m"), 0) << std::strerror(errno);
    at_ = std::make_unique<Installation>(top_);
    // Bound in the private /dev only.
    sink_ = std::make_unique<LogSocket>();
    ASSERT_TRUE(sink_->ok());
    g_sink = sink_->fd();
    const Op& op = kOps[GetParam()];
    if (op.prepare != nullptr) op.prepare(*at_);
    kept_ = {LockFileOf(at_->log("d.log")),    LockFileOf(at_->log("d.xml")),
             LockFileOf(at_->log("c.log")),    LockFileOf(at_->log("c.xml")),
             LockFileOf(at_->log("s.xml")),    LockFileOf(at_->textLog()),
             LockFileOf(at_->xmlLog()),        LockFileOf(BackupOf(at_->xmlLog())),
             LockFileOf(p_gIPCINISemLockName), at_->ipcDir() + "/.sharedipc"};
  }
  void TearDown() override {
    for (const auto& [object, release] : g_objects) release(object);
    g_objects.clear();
    sink_.reset();
    at_.reset();
    umount2(top_.c_str(), MNT_DETACH);
  }

  Sandbox box_;
  std::unique_ptr<LogSocket> sink_;
  std::string top_;
  std::unique_ptr<Installation> at_;
  std::set<std::string> kept_;
};

// What a run with k descriptors to spare found, as the child's exit status;
// any other status (a failed check in the child among them) is a fault.
enum Outcome { kSucceeded = 0, kFailedCleanly = 10, kBroken = 11 };

TEST_P(Descriptors, RunningOutEndsWithAStatusAndLeavesNothingOpen) {
  const Op& op = kOps[GetParam()];
  int spare = 0;
  for (;; ++spare) {
    ASSERT_LT(spare, 40) << "still failing with 40 descriptors to spare";
    const int status = RunInChild([&]() -> int {
      // The logs' kept locks go, so that they are made again under the limit.
      OSFileLogMaxSizeRBTDetach();
      OSFileLogMaxSizeRBTAttach();
      const auto files = Snapshot(at_->top());
      const auto before = OpenDescriptors();
      // Every free number below the highest open descriptor taken, then the
      // limit just above it.
      std::vector<int> fillers;
      const int highest = before.rbegin()->first;
      for (;;) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd > highest) close(fd);
        if (fd < 0 || fd > highest) break;
        fillers.push_back(fd);
      }
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      const rlimit lowered{static_cast<rlim_t>(highest + 1 + spare), limit.rlim_max};
      CHILD_CHECK(setrlimit(RLIMIT_NOFILE, &lowered) == 0);
      const int32_t rc = op.run(*at_, spare);
      CHILD_CHECK(setrlimit(RLIMIT_NOFILE, &limit) == 0);
      for (int fd : fillers) close(fd);

      // Nothing more open than before, but for the locks kept by design.
      std::map<std::string, int> extra;
      for (const auto& [fd, target] : OpenDescriptors())
        if (before.count(fd) == 0 || before.at(fd) != target) ++extra[target];
      for (const auto& [target, n] : extra) {
        if (kept_.count(target) != 0 && n == 1) continue;
        std::fprintf(stderr, "%d descriptors left open on %s (%d spare)\n", n, target.c_str(),
                     spare);
        return kBroken;
      }
      if (rc == SM_STATUS_SUCCESS) return kSucceeded;
      if (rc == kWrong) {
        std::fprintf(stderr, "a wrong result reported as success (%d spare)\n", spare);
        return kBroken;
      }
      const bool sound = op.filesKept ? Snapshot(at_->top()) == files : op.sound(*at_);
      if (!sound) {
        const auto after = Snapshot(at_->top());
        std::fprintf(stderr, "status %d left the files changed (%d spare):%s\n", rc, spare,
                     Differences(files, after).c_str());
        return kBroken;
      }
      return kFailedCleanly;
    });
    ASSERT_TRUE(WIFEXITED(status) &&
                (WEXITSTATUS(status) == kSucceeded || WEXITSTATUS(status) == kFailedCleanly))
        << DescribeStatus(status) << " with " << spare << " descriptors to spare";
    if (WEXITSTATUS(status) == kSucceeded) break;
  }
  RecordProperty("spare", spare);
  std::printf("%s succeeds with %d descriptors to spare\n", op.name, spare);
}

TEST_P(Descriptors, RepeatedCallsLeaveTheOpenDescriptorsAsTheyWere) {
  const Op& op = kOps[GetParam()];
  const char* repeats = std::getenv("ZKVQAT_REPEATS");
  const int calls = repeats != nullptr ? std::atoi(repeats) : op.repeats;
  ASSERT_EQ(op.run(*at_, 0), 0);
  const size_t open = OpenDescriptors().size();
  for (int round = 1; round < calls; ++round) {
    const int32_t rc = op.run(*at_, round);
    ASSERT_EQ(rc, 0) << "round " << round;
  }
  EXPECT_EQ(OpenDescriptors().size(), open);
}

INSTANTIATE_TEST_SUITE_P(Every, Descriptors,
                         ::testing::Range(0, static_cast<int>(sizeof kOps / sizeof kOps[0])),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kOps[info.param].name);
                         });

}  // namespace
}  // namespace zkvqat_test
