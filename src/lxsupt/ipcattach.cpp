// ipcattach.cpp - the IPC directory and the names of the files in it.
//
// Attach reads the variable-data path from the registry file and builds four
// names, each allocated to its exact length: the IPC directory, the shared
// record-lock file, the name-to-key registry file and the registry's lock
// name.  Either all four are set or none is.  mivo's path stands in only for
// a registry without plovik's: a process that ran out of memory reading
// plovik's must not settle on another IPC directory than its peers.  Nothing
// on disk is created here: the directory and ".sharedipc" belong to the
// installation.
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <cstdio>
#include <cstdlib>

#include "internal/heap.hpp"
#include "internal/ipc.hpp"
#include "internal/registry.hpp"

char* p_gIPCPathName = nullptr;
char* p_gIPCINIPathFileName = nullptr;
char* p_gIPCINISemLockName = nullptr;

namespace zkvqat {
char* g_lxIPCfn = nullptr;
int g_lxIPC_fd = -1;
}  // namespace zkvqat

namespace {

constexpr char kRegistryFile[] = "/etc/qmreg.cfg";

// Formats two strings with format into a block of exactly the needed size;
// null when memory runs out.
char* JoinExact(const char* format, const char* first, const char* second) {
  const int len = std::snprintf(nullptr, 0, format, first, second);
  if (len < 0) return nullptr;
  auto text = zkvqat::HeapPtr<char>::allocate(static_cast<size_t>(len) + 1);
  if (!text) return nullptr;
  (void)std::snprintf(text.get(), static_cast<size_t>(len) + 1, format, first, second);
  return text.release();
}

void FreeAndClear(char*& name) {
  std::free(name);
  name = nullptr;
}

}  // namespace

extern "C" {

int32_t SUPTIPCAttach(void) {
  zkvqat::HeapPtr<char> varData;
  zkvqat::ConfigLookup found = zkvqat::ConfigValue(kRegistryFile, "plovik.vardatapath", varData);
  if (found == zkvqat::ConfigLookup::kMissing)
    found = zkvqat::ConfigValue(kRegistryFile, "mivo.vardatapath", varData);
  if (found != zkvqat::ConfigLookup::kFound) return 0;

  // Each name builds on the one before, so a failure unwinds in reverse.
  p_gIPCPathName = JoinExact("%s/%s", varData.get(), ".ipc");
  if (p_gIPCPathName == nullptr) return 0;
  zkvqat::g_lxIPCfn = JoinExact("%s/%s", p_gIPCPathName, ".sharedipc");
  if (zkvqat::g_lxIPCfn != nullptr) {
    p_gIPCINIPathFileName = JoinExact("%s/%s", p_gIPCPathName, ".lxsuptIPCini");
    if (p_gIPCINIPathFileName != nullptr) {
      p_gIPCINISemLockName = JoinExact("%s%s", p_gIPCINIPathFileName, "Sem");
      if (p_gIPCINISemLockName != nullptr) return 1;
      FreeAndClear(p_gIPCINIPathFileName);
    }
    FreeAndClear(zkvqat::g_lxIPCfn);
  }
  FreeAndClear(p_gIPCPathName);
  return 0;
}

int32_t SUPTIPCDetach(void) {
  CloseIPCFile();
  FreeAndClear(p_gIPCINISemLockName);
  FreeAndClear(p_gIPCINIPathFileName);
  FreeAndClear(zkvqat::g_lxIPCfn);
  FreeAndClear(p_gIPCPathName);
  return 1;
}

int32_t OSSyncInfoAttach(void) {
  return SUPTIPCAttach() != 0 ? 1 : 0;
}

void OSSyncInfoDetach(void) {
  SUPTIPCDetach();
}

}  // extern "C"
