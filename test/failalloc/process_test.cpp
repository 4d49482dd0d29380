// process_test.cpp - threads, shared libraries and the system type probe
// (which loads the sibling library) with each of their allocations
// failing, in both layers.  A failed start or load must leave no thread
// record, no handle and no library loaded.
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>
#include <zkvqat/vqatexports.h>
#include <zkvqat/vqatsupt.h>

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "failalloc/cases.hpp"
#include "support/zkruml_standin.hpp"

namespace zkvqat_test {
namespace {

std::atomic<int> g_ran{0};

void* Run(void* arg) {
  g_ran.fetch_add(*static_cast<int*>(arg));
  return nullptr;
}

template <typename Start, typename Stop>
void Thread(AllocTry& t, Start start, Stop stop) {
  static int one = 1;
  g_ran = 0;
  OSThreadInfo* thread = t.Armed([&] { return start(Run, &one); });
  if (t.Ok(thread != nullptr)) {
    stop(thread);
    t.Output("ran " + std::to_string(g_ran.load()));
  }
}

// The sibling library's stand-in, found on the loader path.
constexpr char kLibrary[] = "libzkruml32.so";

// After a load: a failed load leaves its message for dlerror(), which frees
// it, and the loader keeps blocks of an undone load until a later one; the
// library itself must be gone.
void AfterLoading(AllocTry& t) {
  dlerror();
  failalloc::ForgetLoaderBlocks();
  t.Expect(!StandIn::Loaded(), "the library is still loaded");
}

template <typename Load, typename UnLoad>
void Library(AllocTry& t, Load load, UnLoad unload) {
  OSLibInfo* lib = t.Armed([&] { return load(kLibrary); });
  if (t.Ok(lib != nullptr)) t.Output(std::to_string(unload(lib)));
  AfterLoading(t);
}

template <typename Probe>
void SystemInfo(AllocTry& t, Probe probe) {
  uint8_t sysID = 0;
  uint16_t extSysID = 0, cmdFlag = 0;
  uint32_t third = 0;
  const int32_t st = t.Armed([&] { return probe(&sysID, &extSysID, &third, &cmdFlag); });
  if (t.Status(st, {SM_STATUS_UNSUCCESSFUL}))
    t.Output(std::to_string(sysID) + " " + std::to_string(extSysID) + " " + std::to_string(third) +
             " " + std::to_string(cmdFlag));
  AfterLoading(t);
}

template <typename Probe>
void Type(AllocTry& t, Probe probe) {
  uint32_t type = 99;
  const int32_t st = t.Armed([&] { return probe(&type); });
  if (t.Status(st, {SM_STATUS_UNSUCCESSFUL})) t.Output(std::to_string(type));
  AfterLoading(t);
}

const AllocCase kCases[] = {
    {"OSThreadStart", [](AllocTry& t) { Thread(t, OSThreadStart, OSThreadStop); }},
    {"SMThreadStart", [](AllocTry& t) { Thread(t, SMThreadStart, SMThreadStop); }},
    {"OSLibLoad", [](AllocTry& t) { Library(t, OSLibLoad, OSLibUnLoad); }},
    {"SMLibLoad", [](AllocTry& t) { Library(t, SMLibLoad, SMLibUnLoad); }},
    {"VQATSuptGetSystemInfo", [](AllocTry& t) { SystemInfo(t, VQATSuptGetSystemInfo); }},
    {"VQATGetSystemInfo", [](AllocTry& t) { SystemInfo(t, VQATGetSystemInfo); }},
    {"VQATSuptGetSysType", [](AllocTry& t) { Type(t, VQATSuptGetSysType); }},
    {"VQATGetSysType", [](AllocTry& t) { Type(t, VQATGetSysType); }},
    {"VQATSuptGetSupportedSysType", [](AllocTry& t) { Type(t, VQATSuptGetSupportedSysType); }},
    {"VQATGetSupportedSysType", [](AllocTry& t) { Type(t, VQATGetSupportedSysType); }},
};

class Process : public ::testing::TestWithParam<AllocCase> {};

TEST_P(Process, EveryAllocationFailingInTurn) {
  StandIn standIn(Sibling::kComplete);
  SiblingAnswer answer;
  answer.sysID = 0x7D;
  answer.third = 3;
  standIn.Answer(answer);
  RunFailingEachAllocation(GetParam().name, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Process, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
