// cmd_key.cpp - zkvqat key: the key of a name and the names the library
// derives from it for each kind of cross-process object.
//
// The names come from the library's own record allocator, the one every
// named object is made with, so the tool cannot drift from what programs of
// the suite use.  A mutex's name is a lock file path in the IPC directory and
// needs the registry; the other kinds' names do not, and are printed even
// when the registry names no IPC directory.
#include <cstdlib>
#include <cstring>

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"
#include "session.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "key";

// Prints "label: derived name" for one kind; false when the library gave no
// record.
bool PrintDerived(const char* label, const char* name, uint32_t kind) {
  OSSyncInfo* record = OSSyncInfoAlloc(name, sizeof(OSSyncInfo), kind);
  if (!record) return false;
  std::printf("%-14s %s\n", label, record->pName);
  std::free(record);
  return true;
}

}  // namespace

int RunKey(int argc, char** argv) {
  int i = 0;
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (argc - i != 1)
    return Fail(kExitUsage, kName, "expected exactly one NAME (see zkvqat key --help)");
  const char* name = argv[i];
  if (name[0] == '\0') return Fail(kExitUsage, kName, "the name is empty (named objects need one)");

  char key[33];
  uint32_t size = sizeof key;
  const int32_t status = SUPTMiscGetUTF8MD5KeyFromStr(name, key, &size);
  if (status != SM_STATUS_SUCCESS)
    return Fail(kExitFailed, kName, "cannot make the key of \"%s\": status %d", name,
                static_cast<int>(status));

  IpcSession session;
  std::printf("%-14s %s\n", "key:", key);
  int rc = kExitOk;
  if (!session.Check(kName, false)) {
    rc = kExitFailed;
  } else if (!PrintDerived("mutex:", name, OSSYNC_MUTEX)) {
    // The only refusal left for a non-empty name is a lock file path past
    // the limit of 256 bytes.
    rc = Fail(kExitFailed, kName,
              "no mutex name: the IPC directory %s is too long for a lock file path",
              session.ipcDir());
  }
  const struct {
    const char* label;
    const char* noun;
    uint32_t kind;
  } others[] = {
      {"semaphore:", "semaphore", OSSYNC_SEMAPHORE},
      {"event:", "event", OSSYNC_EVENT},
      {"shared memory:", "shared memory", OSSYNC_SHAREDMEM},
  };
  for (const auto& o : others)
    if (!PrintDerived(o.label, name, o.kind))
      rc = Fail(kExitFailed, kName, "the library gave no %s name for \"%s\"", o.noun, name);
  return rc;
}

void HelpKey(std::FILE* out) {
  std::fputs(
      "usage: zkvqat key [--] NAME\n"
      "\n"
      "Prints the 32-digit key (MD5 of NAME and its terminating zero byte) and the\n"
      "names the library derives from it:\n"
      "\n"
      "  mutex:          the lock file in the IPC directory named by /etc/qmreg.cfg\n"
      "  semaphore:      the name-to-key registry name of a semaphore\n"
      "  event:          the name-to-key registry name of an event\n"
      "  shared memory:  the name-to-key registry name of a shared memory segment\n"
      "\n"
      "Exit status: 0 success, 1 when a name could not be derived (for instance\n"
      "when the registry gives no IPC directory), 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
