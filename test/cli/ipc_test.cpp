// ipc_test.cpp - the tool's "ipc" command, run as an administrator runs it
// against the named objects a test makes in its own IPC namespace.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/lxsupt.h>

#include "cli/json_check.hpp"
#include "cli/run_tool.hpp"
#include "support/child.hpp"
#include "support/ipc_objects.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Derived;
using zkvqat_test::ExitedCleanly;
using zkvqat_test::ReadFile;
using zkvqat_test::Result;
using zkvqat_test::RunInChild;
using zkvqat_test::RunTool;
using zkvqat_test::Sandbox;
using zkvqat_test::SemOfKey;
using zkvqat_test::ShmOfKey;

using Row = std::vector<std::string>;

// The table of the tool's output: rows of blank-separated fields, each row
// keyed by its first field (the header by "NAME").
std::map<std::string, Row> Table(const std::string& out) {
  // Splitting on runs of blanks makes the column widths irrelevant. Lines of other output, such as
  // the headings of show, become rows too, and a later line with the same first field replaces the
  // earlier one; a check on the number of rows depends on both.
  std::map<std::string, Row> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Row row;
    for (std::string f; fields >> f;) row.push_back(f);
    if (!row.empty()) rows[row[0]] = row;
  }
  return rows;
}

// The test makes objects through the library in its own process and then has the tool look at the
// same sandbox from outside. Keys are handed out from 300001 in the order names are first
// registered, so the order of the create and open calls in a test fixes the keys it expects.
class IpcCommand : public ::testing::Test {
 protected:
  // The library calls in the tests need the sandbox attached first. A failed assertion in SetUp
  // keeps the test body from running, so no objects are made elsewhere.
  void SetUp() override { ASSERT_TRUE(box_.Attach()); }
  Result Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"ipc"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(box_.root(), all);
  }
  // The registry's raw text, for comparing it before and after a command.
  std::string Registry() const { return ReadFile(box_.ipcDir() + "/.lxsuptIPCini"); }
  Sandbox box_;
};

TEST_F(IpcCommand, ListShowsEveryRegisteredNameAndItsObjects) {
  Result r = Run({"list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Table(r.out).size(), 1u) << r.out;  // the header alone
  EXPECT_EQ(Table(r.out)["NAME"],
            (Row{"NAME", "KEY", "SEMAPHORE", "SEGMENT", "ATTACHED", "CREATOR"}));

  // Created in this order, the three get the keys 300001 to 300003.
  OSSyncInfo* jobs = OSSemaphoreCreate("jobs", 2);
  OSSyncInfo* go = OSEventCreate("go", 1, 0);
  OSSyncInfo* area = OSSharedMemCreate("area", 4096);
  ASSERT_TRUE(jobs && go && area);
  // The open fails but still registers the name, which takes key 300004.
  EXPECT_EQ(OSSemaphoreOpen("never made"), nullptr);  // registered, nothing exists
  r = Run({"list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto table = Table(r.out);
  // The header and four names.
  EXPECT_EQ(table.size(), 5u) << r.out;
  const std::string pid = std::to_string(getpid());
  // SEMAPHORE shows the current count, here the initial 2; a plain semaphore has no segment, so
  // the other columns hold "-".
  EXPECT_EQ(table[Derived("jobs", OSSYNC_SEMAPHORE)],
            (Row{Derived("jobs", OSSYNC_SEMAPHORE), "300001", "2", "-", "-", "-"}));
  EXPECT_EQ(table[Derived("go", OSSYNC_EVENT)],
            (Row{Derived("go", OSSYNC_EVENT), "300002", "0", "-", "-", "-"}));
  // An area has a guard semaphore as well as a segment. The guard reads 0 while the creator lives,
  // and the one attachment is this process's own.
  EXPECT_EQ(table[Derived("area", OSSYNC_SHAREDMEM)],
            (Row{Derived("area", OSSYNC_SHAREDMEM), "300003", "0", "4096", "1", pid}));
  // A registered key without objects shows "-" even for the semaphore, which keeps it apart from
  // an existing one with count 0.
  EXPECT_EQ(table[Derived("never made", OSSYNC_SEMAPHORE)],
            (Row{Derived("never made", OSSYNC_SEMAPHORE), "300004", "-", "-", "-", "-"}));
  OSSharedMemFree(area);
  OSEventDestroy(go);
  OSSemaphoreDestroy(jobs);
}

TEST_F(IpcCommand, ShowGivesTheDerivedNamesAndRegistersNothing) {
  OSSyncInfo* jobs = OSSemaphoreCreate("jobs", 1);
  ASSERT_NE(jobs, nullptr);
  // Taken after "jobs" is registered, so anything show adds would be a difference at the end.
  const std::string before = Registry();
  Result r = Run({"show", "jobs"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // substr(8) removes the leading part of the derived name and leaves the name key that show
  // prints.
  EXPECT_NE(r.out.find("name key: " + Derived("jobs", OSSYNC_SEMAPHORE).substr(8) + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("mutex:    " + box_.ipcDir() + "/.zksupmtx"), std::string::npos) << r.out;
  auto table = Table(r.out);
  EXPECT_EQ(table[Derived("jobs", OSSYNC_SEMAPHORE)],
            (Row{Derived("jobs", OSSYNC_SEMAPHORE), "300001", "1", "-", "-", "-"}));
  // "(none)" means that the name has no key for this kind, in contrast to a registered key whose
  // objects are gone.
  EXPECT_EQ(table[Derived("jobs", OSSYNC_EVENT)],
            (Row{Derived("jobs", OSSYNC_EVENT), "(none)", "-", "-", "-", "-"}));
  EXPECT_EQ(table[Derived("jobs", OSSYNC_SHAREDMEM)],
            (Row{Derived("jobs", OSSYNC_SHAREDMEM), "(none)", "-", "-", "-", "-"}));
  // A derived name shows that object alone; "-x" after "--" is a name.
  r = Run({"show", Derived("jobs", OSSYNC_SEMAPHORE)});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The header and one row; a line such as "name key:" would have counted as another row.
  EXPECT_EQ(Table(r.out).size(), 2u) << r.out;
  r = Run({"show", "--", "-x"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Table(r.out)[Derived("-x", OSSYNC_EVENT)][1], "(none)");
  // Opening an unknown name through the library registers it, so show has to look up "-x" and the
  // unused kinds of "jobs" some other way.
  EXPECT_EQ(Registry(), before);
  OSSemaphoreDestroy(jobs);
}

// --json gives the rows of list and orphans as one array, in the registry's
// order: numbers, and null where the table shows "-".
TEST_F(IpcCommand, ListAndOrphansAsJson) {
  const auto json = [this](const char* action) {
    const Result r = Run({action, "--json"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return zkvqat_test::CanonicalJson(box_.root(), r.out);
  };
  // Before anything is registered the result is an empty array, not empty output.
  EXPECT_EQ(json("list"), "[]");
  OSSyncInfo* jobs = OSSemaphoreCreate("jobs", 2);
  OSSyncInfo* area = OSSharedMemCreate("area", 4096);
  ASSERT_TRUE(jobs && area);
  // The child exits without freeing its area. System V objects outlast the process that made them,
  // so the segment and its guard stay behind with no creator.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(OSSharedMemCreate("abandoned", 128) != nullptr);
    return 0;
  })));
  EXPECT_EQ(OSSemaphoreOpen("never made"), nullptr);
  // A segment without its guard semaphore.
  const int bare = shmget(zkvqat_test::KeyOf("bare", OSSYNC_SHAREDMEM), 64, IPC_CREAT | 0660);
  ASSERT_GE(bare, 0);
  // Builds one object with its members in alphabetical order. The values are pasted in as they
  // are, so numbers and null are passed bare while a state brings its own quotes, as in
  // "\"ended\"".
  const auto row = [](const char* name, uint32_t kind, int key, const std::string& semaphore,
                      const std::string& segment, const std::string& attached,
                      const std::string& creator, const std::string& state) {
    return "{\"attached\": " + attached + ", \"creator\": " + creator +
           ", \"creator_state\": " + state + ", \"key\": " + std::to_string(key) +
           ", \"name\": \"" + Derived(name, kind) + "\", \"segment\": " + segment +
           ", \"semaphore\": " + semaphore + "}";
  };
  // Kept in a variable because the same row has to appear in both list and orphans. The guard
  // reads 1 instead of the 0 of a live area, and nothing is attached.
  const std::string abandoned =
      row("abandoned", OSSYNC_SHAREDMEM, 300003, "1", "128", "0", "null", "\"ended\"");
  // The rows follow the keys from 300001 to 300005. creator_state stays null for names without a
  // segment.
  EXPECT_EQ(
      json("list"),
      "[" + row("jobs", OSSYNC_SEMAPHORE, 300001, "2", "null", "null", "null", "null") + ", " +
          row("area", OSSYNC_SHAREDMEM, 300002, "0", "4096", "1", std::to_string(getpid()),
              "\"alive\"") +
          ", " + abandoned + ", " +
          row("never made", OSSYNC_SEMAPHORE, 300004, "null", "null", "null", "null", "null") +
          ", " + row("bare", OSSYNC_SHAREDMEM, 300005, "null", "64", "0", "null", "\"unguarded\"") +
          "]");
  // The live area, the unguarded segment and the names without a segment are all left out: only a
  // creator known to have ended makes an orphan.
  EXPECT_EQ(json("orphans"), "[" + abandoned + "]");
  // Only list and orphans have a JSON form.
  const Result show = Run({"show", "--json", "jobs"});
  EXPECT_EQ(show.exit, 2);
  EXPECT_NE(show.err.find("unknown option \"--json\" for show"), std::string::npos) << show.err;
  // The bare segment has no library handle to free, so it is removed by its id.
  shmctl(bare, IPC_RMID, nullptr);
  OSSharedMemFree(area);
  OSSemaphoreDestroy(jobs);
}

// An area whose creator ended is listed as an orphan; a live one is not.
TEST_F(IpcCommand, OrphansAreTheAreasOfEndedCreators) {
  // Registered first, so it takes 300001 and the abandoned area gets 300002.
  OSSyncInfo* live = OSSharedMemCreate("live", 64);
  ASSERT_NE(live, nullptr);
  // A separate process is needed because its end is what turns the area into an orphan.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(OSSharedMemCreate("abandoned", 128) != nullptr);
    return 0;
  })));
  Result r = Run({"orphans"});
  EXPECT_EQ(r.exit, 0) << r.err;
  auto table = Table(r.out);
  // The header and the abandoned area; "live" must not add a row.
  EXPECT_EQ(table.size(), 2u) << r.out;
  const std::string abandoned = Derived("abandoned", OSSYNC_SHAREDMEM);
  EXPECT_EQ(table[abandoned], (Row{abandoned, "300002", "1", "128", "0", "ended"}));
  r = Run({"list"});
  // list shows the same row as orphans, with "ended" in place of a process number.
  EXPECT_EQ(Table(r.out)[abandoned], (Row{abandoned, "300002", "1", "128", "0", "ended"}));
  OSSharedMemFree(live);
}

TEST_F(IpcCommand, RemoveRefusesALiveCreatorUnlessForced) {
  OSSyncInfo* area = OSSharedMemCreate("busy", 64);
  ASSERT_NE(area, nullptr);
  // Looked up before the removal, so the checks below can ask the kernel for the objects by key.
  const int32_t key = zkvqat_test::KeyOf("busy", OSSYNC_SHAREDMEM);
  Result r = Run({"remove", "busy"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("is in use: its creator, process " + std::to_string(getpid())),
            std::string::npos)
      << r.err;
  // The refusal must come before the first deletion: both the segment and its guard are still
  // there.
  EXPECT_NE(ShmOfKey(key), -1);
  EXPECT_NE(SemOfKey(key), -1);

  r = Run({"remove", "--force", "busy"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string derived = Derived("busy", OSSYNC_SHAREDMEM);
  // The segment is reported before its guard semaphore, both under the one key of the area.
  EXPECT_EQ(r.out, "removed the segment of " + derived + " (key 300001)\n" +
                       "removed the semaphore of " + derived + " (key 300001)\n");
  // Removing a segment that is still attached takes its key away at once, so the lookup fails even
  // though this process still has the memory mapped.
  EXPECT_EQ(ShmOfKey(key), -1);
  EXPECT_EQ(SemOfKey(key), -1);
  // The registry keeps the name's key.
  EXPECT_EQ(zkvqat_test::KeyOf("busy", OSSYNC_SHAREDMEM), key);
  OSSharedMemFree(area);  // its memory stays attached until here
}

// After a crash: the orphaned area, the semaphore and the event of a name
// go in one removal; by a derived name only that object goes.
TEST_F(IpcCommand, RemoveClearsWhatACrashLeftBehind) {
  // The order in the child sets the keys: the area 300001, the semaphore 300002, the event 300003
  // and "other" 300004. None are released before the child exits.
  ASSERT_TRUE(ExitedCleanly(RunInChild([] {
    CHILD_CHECK(OSSharedMemCreate("crashed", 64) != nullptr);
    CHILD_CHECK(OSSemaphoreCreate("crashed", 1) != nullptr);
    CHILD_CHECK(OSEventCreate("crashed", 0, 0) != nullptr);
    CHILD_CHECK(OSSemaphoreCreate("other", 1) != nullptr);
    return 0;
  })));
  Result r = Run({"remove", Derived("other", OSSYNC_SEMAPHORE)});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out,
            "removed the semaphore of " + Derived("other", OSSYNC_SEMAPHORE) + " (key 300004)\n");
  // No --force is needed, since the creator of the area has ended.
  r = Run({"remove", "crashed"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The output goes by kind, semaphore then event then area, and not by key: 300002, 300003,
  // 300001.
  EXPECT_EQ(r.out, "removed the semaphore of " + Derived("crashed", OSSYNC_SEMAPHORE) +
                       " (key 300002)\n" + "removed the semaphore of " +
                       Derived("crashed", OSSYNC_EVENT) + " (key 300003)\n" +
                       "removed the segment of " + Derived("crashed", OSSYNC_SHAREDMEM) +
                       " (key 300001)\n" + "removed the semaphore of " +
                       Derived("crashed", OSSYNC_SHAREDMEM) + " (key 300001)\n");
  // Each key is tried as a semaphore and as a segment, which also covers the object removed by its
  // derived name.
  for (const int32_t key : {300001, 300002, 300003, 300004}) {
    EXPECT_EQ(SemOfKey(key), -1) << key;
    EXPECT_EQ(ShmOfKey(key), -1) << key;
  }
  // Nothing left: a failure that says so.
  r = Run({"remove", "crashed"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("no semaphore or segment of \"crashed\" exists"), std::string::npos)
      << r.err;
  r = Run({"remove", "never registered"});
  EXPECT_EQ(r.exit, 1);
}

TEST_F(IpcCommand, BadUsage) {
  // Covers missing, surplus and empty names, and options given to the wrong action: --force is
  // refused for show.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"show"},
      {"show", "a", "b"},
      {"show", ""},
      {"remove"},
      {"list", "extra"},
      {"orphans", "extra"},
      {"show", "--force", "a"},
      {"list", "--bogus"},
  };
  for (const auto& args : cases) {
    // Brackets keep an empty argument visible in the trace: {"show", ""} becomes "[show][]".
    std::string joined;
    for (const auto& a : args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const Result r = Run(args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zkvqat ipc: ", 0), 0u) << r.err;
  }
  // A help option wins over the missing name: "remove" alone is an error above, but "remove
  // --help" succeeds and prints to standard output.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"remove", "--help"}, {"show", "-h"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.rfind("usage: zkvqat ipc list", 0), 0u) << r.out;
  }
}

TEST_F(IpcCommand, WithoutAnIpcDirectory) {
  // SetUp has already attached, so this overwrites a working registry with an empty one that the
  // tool can read but finds no directory in.
  Sandbox::WriteRegistry("");
  Result r = Run({"list"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("/etc/qmreg.cfg gives no IPC directory"), std::string::npos) << r.err;
  // Now there is an entry, but its path does not exist, so the message changes from no directory
  // given to one that is missing.
  Sandbox::WriteRegistry("plovik.vardatapath=/nonexistent\n");
  r = Run({"orphans"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("is missing"), std::string::npos) << r.err;
}

}  // namespace
