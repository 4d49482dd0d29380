// cmd_ipc.cpp - zkvqat ipc: the named semaphores, events and shared memory
// of this machine, by the name-to-key registry.
//
// The registry maps every derived object name (the kind's prefix and the
// 32-digit key of a program's name) to a System V key; the semaphore and,
// for shared memory, the segment of a name carry that key.  The tool only
// reads the registry, through the INI engine under its file lock: it never
// registers a name, so looking at a name that was never used leaves no
// trace.  What it shows of the objects comes from the system (semctl and
// shmctl), in the IPC namespace the tool runs in.
//
// A shared-memory area is guarded by the semaphore of its key, which its
// creator holds (value 0) until it ends; a guard at 1 means the creator has
// ended and the area is orphaned.  remove refuses an area whose guard is
// held, because a live program uses it, unless --force is given.  With
// --json, list and orphans print the same rows as one JSON array.
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"
#include "json.hpp"
#include "ipcnames.hpp"
#include "session.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "ipc";
constexpr size_t kPrefixLength = 8;
constexpr size_t kKeyDigits = 32;

// The kinds whose objects carry a key, by the prefix of their derived names.
struct Kind {
  const char* label;
  const char* prefix;
  uint32_t kind;
};
constexpr Kind kKinds[] = {
    {"semaphore", "zksupsmp", OSSYNC_SEMAPHORE},
    {"event", "zksupevt", OSSYNC_EVENT},
    {"shared memory", "zksupshm", OSSYNC_SHAREDMEM},
};

const Kind* KindOfDerived(std::string_view derived) {
  if (derived.size() != kPrefixLength + kKeyDigits) return nullptr;
  for (size_t i = kPrefixLength; i < derived.size(); ++i)
    if (std::strchr("0123456789ABCDEF", derived[i]) == nullptr) return nullptr;
  for (const Kind& k : kKinds)
    if (derived.substr(0, kPrefixLength) == k.prefix) return &k;
  return nullptr;
}

// What the system holds for one key.
struct Objects {
  int semID = -1;
  int value = -1;    // the semaphore's value
  pid_t semPid = 0;  // the process of the semaphore's last operation
  int shmID = -1;
  struct shmid_ds shm = {};
};

Objects Look(int32_t key) {
  Objects o;
  o.semID = semget(key, 0, 0);
  if (o.semID >= 0) {
    o.value = semctl(o.semID, 0, GETVAL);
    o.semPid = semctl(o.semID, 0, GETPID);
  }
  o.shmID = shmget(key, 0, 0);
  if (o.shmID >= 0 && shmctl(o.shmID, IPC_STAT, &o.shm) != 0) o.shmID = -1;
  return o;
}

bool Alive(pid_t pid) {
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// An area's guard is held by its live creator.
bool GuardHeld(const Objects& o) {
  return o.shmID >= 0 && o.semID >= 0 && o.value == 0;
}
// The creator ended: the guard is back at 1.
bool Orphaned(const Objects& o) {
  return o.shmID >= 0 && o.semID >= 0 && o.value >= 1;
}

// Every derived name of the registry, in file order; false (with the reason
// reported) when the registry cannot be read.
bool RegisteredNames(std::vector<std::string>& names) {
  const int32_t st = ReadRegisteredNames(p_gIPCINIPathFileName, names);
  if (st == SM_STATUS_SUCCESS) return true;
  Fail(0, kName, "cannot read the registry %s: status %d", p_gIPCINIPathFileName,
       static_cast<int>(st));
  return false;
}

// The registry's key of a derived name, 0 when it holds none.
int32_t RegisteredKey(const char* derived) {
  return ReadRegisteredKey(p_gIPCINIPathFileName, derived);
}

std::string Number(long long n) {
  return n < 0 ? "-" : std::to_string(n);
}

// The creator column: the process holding an area's guard, "ended" for an
// orphaned area, "unguarded" for a segment without guard.
std::string Creator(const Objects& o) {
  if (o.shmID < 0) return "-";
  if (o.semID < 0) return "unguarded";
  if (GuardHeld(o)) return std::to_string(o.semPid) + (Alive(o.semPid) ? "" : " (gone)");
  return "ended";
}

void PrintRow(const std::string& name, const std::string& key, const std::string& sem,
              const std::string& size, const std::string& attached, const std::string& creator) {
  std::printf("%-40s  %-10s  %-9s  %-10s  %-8s  %s\n", name.c_str(), key.c_str(), sem.c_str(),
              size.c_str(), attached.c_str(), creator.c_str());
}

void PrintObjects(const std::string& name, int32_t key, const Objects& o) {
  const bool segment = o.shmID >= 0;
  PrintRow(name, std::to_string(static_cast<uint32_t>(key)), Number(o.semID >= 0 ? o.value : -1),
           segment ? std::to_string(o.shm.shm_segsz) : "-",
           segment ? std::to_string(o.shm.shm_nattch) : "-", Creator(o));
}

void PrintHeader() {
  PrintRow("NAME", "KEY", "SEMAPHORE", "SEGMENT", "ATTACHED", "CREATOR");
}

// A number, or null for none.
void JsonNumber(bool known, unsigned long long n) {
  if (known)
    std::printf("%llu", n);
  else
    std::fputs("null", stdout);
}

// One row as a JSON object: the table's columns, with null for "-", and the
// creator as its process and the state the table shows beside it.
void PrintJsonObjects(const std::string& name, int32_t key, const Objects& o) {
  const bool segment = o.shmID >= 0;
  const bool held = GuardHeld(o);
  const char* state = !segment          ? nullptr
                      : o.semID < 0     ? "unguarded"
                      : !held           ? "ended"
                      : Alive(o.semPid) ? "alive"
                                        : "gone";
  std::fputs("  {\"name\": ", stdout);
  JsonString(stdout, name);
  std::printf(", \"key\": %u, \"semaphore\": ", static_cast<unsigned>(key));
  JsonNumber(o.semID >= 0 && o.value >= 0, static_cast<unsigned long long>(o.value));
  std::fputs(", \"segment\": ", stdout);
  JsonNumber(segment, o.shm.shm_segsz);
  std::fputs(", \"attached\": ", stdout);
  JsonNumber(segment, o.shm.shm_nattch);
  std::fputs(", \"creator\": ", stdout);
  JsonNumber(held, static_cast<unsigned long long>(o.semPid));
  std::fputs(", \"creator_state\": ", stdout);
  JsonStringOrNull(stdout, state);
  std::fputc('}', stdout);
}

int List(bool orphansOnly, bool json) {
  std::vector<std::string> names;
  if (!RegisteredNames(names)) return kExitFailed;
  if (json)
    std::fputc('[', stdout);
  else
    PrintHeader();
  bool first = true;
  for (const std::string& name : names) {
    const int32_t key = RegisteredKey(name.c_str());
    if (key == 0) continue;
    const Objects o = Look(key);
    if (orphansOnly && !Orphaned(o)) continue;
    if (json) {
      std::fputs(first ? "\n" : ",\n", stdout);
      PrintJsonObjects(name, key, o);
    } else {
      PrintObjects(name, key, o);
    }
    first = false;
  }
  if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  return kExitOk;
}

// The derived names an argument stands for: a derived name itself, or the
// three a program's name gives.
std::vector<std::string> DerivedNames(const char* arg) {
  if (KindOfDerived(arg) != nullptr) return {arg};
  std::vector<std::string> derived;
  for (const Kind& k : kKinds) {
    OSSyncInfo* rec = OSSyncInfoAlloc(arg, sizeof(OSSyncInfo), k.kind);
    if (rec == nullptr) continue;
    derived.emplace_back(rec->pName);
    std::free(rec);
  }
  return derived;
}

int Show(const char* arg) {
  if (KindOfDerived(arg) == nullptr) {
    char key[kKeyDigits + 1];
    uint32_t size = sizeof key;
    if (SUPTMiscGetUTF8MD5KeyFromStr(arg, key, &size) != SM_STATUS_SUCCESS)
      return Fail(kExitFailed, kName, "cannot make the key of \"%s\"", arg);
    std::printf("name key: %s\n", key);
    OSSyncInfo* mutex = OSSyncInfoAlloc(arg, sizeof(OSSyncInfo), OSSYNC_MUTEX);
    if (mutex != nullptr) {
      std::printf("mutex:    %s (%s)\n", mutex->pName,
                  access(mutex->pName, F_OK) == 0 ? "lock file exists" : "no lock file");
      std::free(mutex);
    }
  }
  PrintHeader();
  for (const std::string& derived : DerivedNames(arg)) {
    const int32_t key = RegisteredKey(derived.c_str());
    if (key == 0)
      PrintRow(derived, "(none)", "-", "-", "-", "-");
    else
      PrintObjects(derived, key, Look(key));
  }
  return kExitOk;
}

int Remove(const char* arg, bool force) {
  struct Target {
    std::string derived;
    int32_t key;
    Objects objects;
  };
  std::vector<Target> targets;
  for (const std::string& derived : DerivedNames(arg)) {
    const int32_t key = RegisteredKey(derived.c_str());
    if (key == 0) continue;
    const Objects o = Look(key);
    if (o.semID < 0 && o.shmID < 0) continue;
    if (GuardHeld(o) && Alive(o.semPid) && !force)
      return Fail(kExitFailed, kName,
                  "%s (key %u) is in use: its creator, process %d, is alive (--force removes it "
                  "all the same)",
                  derived.c_str(), static_cast<unsigned>(key), static_cast<int>(o.semPid));
    targets.push_back({derived, key, o});
  }
  if (targets.empty())
    return Fail(kExitFailed, kName, "no semaphore or segment of \"%s\" exists", arg);
  int rc = kExitOk;
  for (const Target& t : targets) {
    const unsigned key = static_cast<unsigned>(t.key);
    if (t.objects.shmID >= 0) {
      if (shmctl(t.objects.shmID, IPC_RMID, nullptr) == 0)
        std::printf("removed the segment of %s (key %u)\n", t.derived.c_str(), key);
      else
        rc = Fail(kExitFailed, kName, "cannot remove the segment of %s (key %u): %s",
                  t.derived.c_str(), key, std::strerror(errno));
    }
    if (t.objects.semID >= 0) {
      if (semctl(t.objects.semID, 0, IPC_RMID) == 0)
        std::printf("removed the semaphore of %s (key %u)\n", t.derived.c_str(), key);
      else
        rc = Fail(kExitFailed, kName, "cannot remove the semaphore of %s (key %u): %s",
                  t.derived.c_str(), key, std::strerror(errno));
    }
  }
  return rc;
}

}  // namespace

int RunIpc(int argc, char** argv) {
  if (argc < 1) return Fail(kExitUsage, kName, "expected an action (see zkvqat ipc --help)");
  const std::string_view action = argv[0];
  const bool lists = action == "list" || action == "orphans";
  bool force = false;
  bool json = false;
  std::vector<const char*> operands;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    if (options && std::strcmp(argv[i], "--") == 0) {
      options = false;
    } else if (options && IsHelpFlag(argv[i])) {
      HelpIpc(stdout);
      return kExitOk;
    } else if (options && action == "remove" && std::strcmp(argv[i], "--force") == 0) {
      force = true;
    } else if (options && lists && std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (options && argv[i][0] == '-' && argv[i][1] != '\0') {
      return Fail(kExitUsage, kName, "unknown option \"%s\" for %s", argv[i], argv[0]);
    } else {
      operands.push_back(argv[i]);
    }
  }
  const bool needsName = action == "show" || action == "remove";
  if (!needsName && !lists)
    return Fail(kExitUsage, kName, "unknown action \"%s\" (see zkvqat ipc --help)", argv[0]);
  if (operands.size() != (needsName ? 1u : 0u))
    return Fail(kExitUsage, kName, needsName ? "%s expects exactly one NAME" : "%s takes no NAME",
                argv[0]);
  if (needsName && operands[0][0] == '\0')
    return Fail(kExitUsage, kName, "the name is empty (named objects need one)");

  IpcSession session;
  if (!session.Check(kName, true)) return kExitFailed;
  if (lists) return List(action == "orphans", json);
  if (action == "show") return Show(operands[0]);
  return Remove(operands[0], force);
}

void HelpIpc(std::FILE* out) {
  std::fputs(
      "usage: zkvqat ipc list [--json]\n"
      "       zkvqat ipc show [--] NAME\n"
      "       zkvqat ipc orphans [--json]\n"
      "       zkvqat ipc remove [--force] [--] NAME\n"
      "\n"
      "The named semaphores, events and shared memory of the suite, found through the\n"
      "name-to-key registry in the IPC directory named by /etc/qmreg.cfg.\n"
      "\n"
      "  list     every registered name with its key and what exists of it\n"
      "  show     the derived names of NAME (a program's name, or a derived name\n"
      "           as list prints it), their keys and objects\n"
      "  orphans  the shared memory whose creator has ended\n"
      "  remove   removes the semaphores and segments of NAME (all three kinds for\n"
      "           a program's name); refuses shared memory whose creator is alive\n"
      "           unless --force is given\n"
      "\n"
      "Columns: the derived name, its key, the value of the semaphore of that key\n"
      "(for shared memory its guard: 0 while the creator lives), the segment's size\n"
      "in bytes and attach count, and the creator: the process holding the guard,\n"
      "\"ended\" when it is gone (the area is orphaned).  \"-\" means none.\n"
      "The registry is only read: no name is registered by this command.\n"
      "\n"
      "  --json   list and orphans: print a JSON array instead, one object per\n"
      "           name: {\"name\", \"key\", \"semaphore\", \"segment\", \"attached\",\n"
      "           \"creator\", \"creator_state\"}, numbers or null for \"-\"; creator\n"
      "           is the process holding the guard, creator_state \"alive\",\n"
      "           \"gone\" (it holds the guard but has ended), \"ended\" (orphaned),\n"
      "           \"unguarded\" or null (no segment)\n"
      "\n"
      "Exit status: 0 success, 1 when the registry cannot be read, nothing of\n"
      "NAME exists, removal is refused or fails, 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
