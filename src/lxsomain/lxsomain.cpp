// lxsomain.cpp - load and unload hooks and the module attach count.
//
// The hooks are the shared object's constructor and destructor, run by the
// dynamic loader, which serialises them.  The count never goes below 0
// through ModuleDetach, and the exiting flag stays 1 after the last detach
// until the next first attach, so a sibling library can still see that this
// one is going away while its own finaliser runs.
#include <zkvqat/lxsomain.h>

int16_t modDetachFlag = 1;
int32_t modAttachCount = 0;
int16_t modExitingFlag = 0;

uint32_t ModuleAttach(void) {
  if (modAttachCount <= 0) modExitingFlag = 0;
  ++modAttachCount;
  return 1;
}

uint32_t ModuleDetach(void) {
  if (modAttachCount <= 0) return 0;
  if (--modAttachCount == 0) modExitingFlag = 1;
  return 1;
}

void ModuleDoNotDetach(void) {
  modDetachFlag = 0;
}

int32_t IsModuleExiting(void) {
  return modExitingFlag;
}

namespace {

__attribute__((constructor)) void OnLoad() {
  ModuleAttach();
}

__attribute__((destructor)) void OnUnload() {
  if (modDetachFlag == 1) ModuleDetach();
}

}  // namespace
