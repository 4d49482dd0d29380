// ipc_test.cpp - the named objects with each of their allocations failing:
// sync records, critical sections and in-process mutexes, named and unnamed
// mutexes, the name-to-key registry, semaphores, events and shared memory,
// in both layers.  A failed create or open must leave no handle, no System
// V object and no registry line behind, and the registry must never give a
// name a second key.
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/installation.hpp"

namespace zkvqat_test {
namespace {

// Each table entry names one library call, and the parameterised test hands its body to
// RunFailingEachAllocation. A body makes the call inside t.Armed, lets t.Ok judge the result,
// reports what the object does as text through t.Output, and releases it. Setup and teardown
// bracket the whole series of runs, not each run, and g_made carries the object from one to the
// other. The IPC name registry is read after setup and put back before every run, so the runs all
// start from the same names and keys.
constexpr char kName[] = "failalloc-object";

// Filled by position in the table, so the order of the fields matters. The empty defaults let an
// entry stop after its body.
struct IpcCase {
  const char* name;
  // Runs repeatedly with the same names, so it must release whatever it acquires before it
  // returns.
  std::function<void(AllocTry&)> body;
  // Run once before the runs and once after them: objects the call opens,
  // made with the registry lines they need (which every run starts from).
  std::function<void()> setup = {};
  // Runs after the last run, while the installation is still attached.
  std::function<void()> teardown = {};
};

// GoogleTest finds this by argument-dependent lookup; without it a failure message would show the
// bytes of the struct.
void PrintTo(const IpcCase& c, std::ostream* os) {
  *os << c.name;
}

// The result ends the test's full name, as in
// Failalloc/NamedObjects.EveryAllocationFailingInTurn/OSMutexOpen. GoogleTest requires it to be
// unique and made of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<IpcCase>& info) {
  return info.param.name;
}

// Objects made by a setup, for its teardown.
OSSyncInfo* g_made = nullptr;

using Create = OSSyncInfo* (*)(const char*);
using Destroy = void (*)(OSSyncInfo*);

// A create or open: a handle, or null when memory ran out; then what the
// handle does (probe) and its release.
template <typename Make, typename Probe>
void Handle(AllocTry& t, Make make, Probe probe, Destroy destroy) {
  // Only the create or open is armed; the probe and the release run outside the armed call.
  OSSyncInfo* h = t.Armed(make);
  if (t.Ok(h != nullptr)) t.Output(probe(h));
  // Reached after a failed make too, with h null, so a function passed as destroy has to accept
  // null.
  destroy(h);
}

// Both statuses go into the text, so a handle that exists but does not lock shows up as different
// output. They are stored first because the operands of a chain of + have no fixed order of
// evaluation, and the lock must come before the unlock.
std::string MutexProbe(OSSyncInfo* m) {
  const int32_t locked = OSMutexLock(m, 0);
  const int32_t unlocked = OSMutexUnLock(m);
  return std::to_string(locked) + " " + std::to_string(unlocked);
}

// The release comes first so that the wait has a unit to take, and the pair leaves the count as it
// was. That matters for the open cases, where one semaphore from setup serves all the runs: a unit
// left over would change the previous count seen by the next run.
std::string SemaphoreProbe(OSSyncInfo* s) {
  // Starts at -1 so that a release which does not fill it in is visible in the text.
  int32_t previous = -1;
  const int32_t released = OSSemaphoreRelease(s, 1, &previous);
  const int32_t taken = OSSemaphoreAcquireWait(s, 0);
  return std::to_string(released) + " " + std::to_string(previous) + " " + std::to_string(taken);
}

std::string EventProbe(OSSyncInfo* e) {
  // Set before the wait, so the result does not hang on the state the event was created in.
  const int32_t set = OSEventSet(e);
  const int32_t waited = OSEventWait(e, 0);
  return std::to_string(set) + " " + std::to_string(waited) + " " +
         std::to_string(e->u.event.isManualReset);
}

// Byte 0 is read before it is overwritten with 7. A new System V segment is zero-filled, so a
// create that was handed a segment left by an earlier run would report 7 where a fresh one reports
// 0.
std::string SharedMemProbe(OSSyncInfo* s) {
  auto* p = static_cast<unsigned char*>(OSSharedMemGetAddressPtr(s));
  if (p == nullptr) return "no address";
  const std::string text = std::to_string(p[0]);
  p[0] = 7;
  return text;
}

// Zero is the failure value of GetUniqueKeyFromStr, hence the key != 0 tests in the cases.
std::string KeyText(int32_t key) {
  return key == 0 ? "no key" : std::to_string(key);
}

// Calls of the OS and SM layers share the same probes, which works because both hand out an
// OSSyncInfo. The lambdas capture nothing: kName and g_made are at namespace scope.
const IpcCase kCases[] = {
    {"OSSyncInfoAlloc",
     [](AllocTry& t) {
       OSSyncInfo* r =
           t.Armed([] { return OSSyncInfoAlloc(kName, sizeof(OSSyncInfo), OSSYNC_MUTEX); });
       if (t.Ok(r != nullptr)) t.Output(r->pName);
       // Also runs when the allocation failed, as free accepts null.
       std::free(r);
     }},
    {"OSRWLCreate",
     [](AllocTry& t) {
       OSSyncInfo* r = t.Armed([] { return OSRWLCreate(kName, sizeof(OSSyncInfo)); });
       if (t.Ok(r != nullptr)) t.Output(r->pName);
       OSRWLDestroy(r);
     }},
    {"OSInitCriticalSection",
     [](AllocTry& t) {
       pthread_mutex_t* cs = t.Armed([] { return OSInitCriticalSection(); });
       if (t.Ok(cs != nullptr)) {
         OSEnterCriticalSection(cs);
         OSExitCriticalSection(cs);
       }
       OSDeleteCriticalSection(cs);
     }},
    {"CreateLocalMutex",
     [](AllocTry& t) {
       pthread_mutex_t* m = t.Armed([] { return CreateLocalMutex(); });
       if (t.Ok(m != nullptr)) t.Output(std::to_string(WaitForLocalMutex(m, 0)));
       // This and the destroy stand outside the check, so both are called with null after a failed
       // create.
       ReleaseLocalMutex(m);
       DestroyLocalMutex(m);
     }},

    // Mutexes.
    {"OSMutexCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSMutexCreate(kName); }, MutexProbe, OSMutexDestroy);
     }},
    {"SMMutexCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMMutexCreate(kName); }, MutexProbe, SMMutexDestroy);
     }},
    {"OSMutexCreate_unnamed",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSMutexCreate(nullptr); }, MutexProbe, OSMutexDestroy);
     }},
    {"OSMutexOpen",
     [](AllocTry& t) {
       // The destroy here is given the handle just opened. The creator's own handle stays in
       // g_made until teardown, so the mutex is still there for the next run to open.
       Handle(
           t, [] { return OSMutexOpen(kName); }, MutexProbe, OSMutexDestroy);
     },
     [] { g_made = OSMutexCreate(kName); }, [] { OSMutexDestroy(g_made); }},
    {"SMMutexOpen",
     [](AllocTry& t) {
       // The object comes from OSMutexCreate, so this opens through one layer what the other layer
       // made.
       Handle(
           t, [] { return SMMutexOpen(kName); }, MutexProbe, SMMutexDestroy);
     },
     [] { g_made = OSMutexCreate(kName); }, [] { OSMutexDestroy(g_made); }},

    // The registry: a new name after two others, a name it holds, the
    // first name of all.
    {"GetUniqueKeyFromStr_new_name",
     [](AllocTry& t) {
       // The restored registry holds "first" and "second" only. Without that reset, a run that
       // succeeded would leave "third" behind and the next run would take the known-name path
       // instead.
       const int32_t key = t.Armed([] { return GetUniqueKeyFromStr("third"); });
       if (t.Ok(key != 0)) t.Output(KeyText(key));
     },
     [] {
       GetUniqueKeyFromStr("first");
       GetUniqueKeyFromStr("second");
     }},
    {"GetUniqueKeyFromStr_known_name",
     [](AllocTry& t) {
       // The name is already in the restored registry, so the key reported should be the one given
       // during setup.
       const int32_t key = t.Armed([] { return GetUniqueKeyFromStr("second"); });
       if (t.Ok(key != 0)) t.Output(KeyText(key));
     },
     [] {
       GetUniqueKeyFromStr("first");
       GetUniqueKeyFromStr("second");
     }},
    {"GetUniqueKeyFromStr_first_name",
     [](AllocTry& t) {
       // Without a setup no name is entered beforehand, and the reset removes the registry file
       // that the previous run wrote, so "first" is new again each time.
       const int32_t key = t.Armed([] { return GetUniqueKeyFromStr("first"); });
       if (t.Ok(key != 0)) t.Output(KeyText(key));
     }},

    // Semaphores.
    {"OSSemaphoreCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSSemaphoreCreate(kName, 0); }, SemaphoreProbe, OSSemaphoreDestroy);
     }},
    {"SMSemaphoreCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMSemaphoreCreate(kName, 0); }, SemaphoreProbe, SMSemaphoreDestroy);
     }},
    {"OSSemaphoreCreate_unnamed",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSSemaphoreCreate(nullptr, 0); }, SemaphoreProbe, OSSemaphoreDestroy);
     }},
    {"OSSemaphoreOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSSemaphoreOpen(kName); }, SemaphoreProbe, OSSemaphoreDestroy);
     },
     [] { g_made = OSSemaphoreCreate(kName, 0); }, [] { OSSemaphoreDestroy(g_made); }},
    {"SMSemaphoreOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMSemaphoreOpen(kName); }, SemaphoreProbe, SMSemaphoreDestroy);
     },
     [] { g_made = OSSemaphoreCreate(kName, 0); }, [] { OSSemaphoreDestroy(g_made); }},

    // Events, of both kinds.
    {"OSEventCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSEventCreate(kName, 0, 0); }, EventProbe, OSEventDestroy);
     }},
    {"OSEventCreate_manual_reset",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSEventCreate(kName, 1, 1); }, EventProbe, OSEventDestroy);
     }},
    {"SMEventCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMEventCreate(kName, 1, 0); }, EventProbe, SMEventDestroy);
     }},
    {"OSEventCreate_unnamed",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSEventCreate(nullptr, 0, 1); }, EventProbe, OSEventDestroy);
     }},
    {"OSEventOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSEventOpen(kName); }, EventProbe, OSEventDestroy);
     },
     [] { g_made = OSEventCreate(kName, 0, 0); }, [] { OSEventDestroy(g_made); }},
    {"SMEventOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMEventOpen(kName); }, EventProbe, SMEventDestroy);
     },
     [] { g_made = OSEventCreate(kName, 0, 0); }, [] { OSEventDestroy(g_made); }},

    // Shared memory.
    {"OSSharedMemCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSSharedMemCreate(kName, 4096); }, SharedMemProbe, OSSharedMemFree);
     }},
    {"SMSharedMemCreate",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMSharedMemCreate(kName, 4096); }, SharedMemProbe, SMSharedMemFree);
     }},
    {"OSSharedMemOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return OSSharedMemOpen(kName); }, SharedMemProbe, OSSharedMemFree);
     },
     [] { g_made = OSSharedMemCreate(kName, 4096); }, [] { OSSharedMemFree(g_made); }},
    {"SMSharedMemOpen",
     [](AllocTry& t) {
       Handle(
           t, [] { return SMSharedMemOpen(kName); }, SharedMemProbe, SMSharedMemFree);
     },
     [] { g_made = OSSharedMemCreate(kName, 4096); }, [] { OSSharedMemFree(g_made); }},
};

class NamedObjects : public ::testing::TestWithParam<IpcCase> {};

TEST_P(NamedObjects, EveryAllocationFailingInTurn) {
  // Declared first, so the layers are attached before setup makes objects and detached only after
  // teardown has destroyed them.
  const Installation inst;
  // The constructor reports a failed attach with EXPECT, which does not stop the test; this does,
  // before any object is made.
  ASSERT_FALSE(::testing::Test::HasFailure());
  const IpcCase& c = GetParam();
  if (c.setup) c.setup();
  Files files;
  const std::string registry = ".ipc/.lxsuptIPCini";
  // Slurp returns an empty string for a file that is not there. No entry is then added, and the
  // reset leaves the registry file absent rather than creating an empty one.
  if (const std::string text = Slurp(inst.path(registry)); !text.empty()) files[registry] = text;
  // The options hold a pointer to inst and their own copy of files, so inst has to outlive this
  // call.
  RunFailingEachAllocation(c.name, c.body, inst.Options(files));
  if (c.teardown) c.teardown();
}

INSTANTIATE_TEST_SUITE_P(Failalloc, NamedObjects, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
