// failalloc_run.hpp - runs one operation with each of its allocations failing
// in turn (see failalloc.hpp).
//
// A case is a function of an AllocTry: it sets up what the operation needs,
// calls the operation inside t.Armed(...), reports its result (t.Status,
// t.Ok) and what it produced (t.Output), and releases what it got.  Only
// the code inside Armed is counted, and it must not allocate itself: output
// is described after Armed returns.
//
// RunFailingEachAllocation runs the case twice undisturbed (the first run
// lets the C library set up what it sets up once, the second is the
// reference), then with allocation k failing for k = 1, 2, ... until a run
// no longer reaches allocation k.  Every run must:
// - hold no block allocated by the operation once the case has released
//   what it got, and leave the number of open descriptors as it was;
// - either succeed exactly as the reference did (same statuses, same
//   output), or report the failure with a status the case names for
//   running out of memory; where the allocation failed inside a C library
//   call (fopen, say), the case may name further statuses, those it gives
//   for that call failing;
// - leave every file below the watched directory, and every System V
//   semaphore set and shared-memory segment, as it was before the call or
//   as the reference left it, and no other file (a temporary file left
//   behind is a failure).  Lock files of named mutexes are not compared:
//   they are made on first use and stay.
// The number of allocations each case reached is printed as
// "failalloc: <case>: <n> failure points".  With ZKVQAT_FAILALLOC_ONWARD=1 in
// the environment every allocation after allocation k fails as well, as
// when memory stays exhausted (the default runs fail one at a time).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/failalloc.hpp"

namespace zkvqat_test {

class AllocTry {
 public:
  explicit AllocTry(uint64_t failAt) : failAt_(failAt) {}

  // Runs fn (a call of the operation) with allocations counted.
  template <typename Fn>
  decltype(auto) Armed(Fn&& fn) {
    struct Counting {
      Counting() { failalloc::Resume(); }
      ~Counting() { failalloc::Suspend(); }
    } counting;
    return fn();
  }

  // A status result: `expected` when the call did its work, otherwise one
  // of `memory` (or of `clib` when the allocation failed inside a C library
  // call).  True when the call did its work, so the case goes on with it.
  bool StatusIs(int64_t st, int64_t expected, std::initializer_list<int64_t> memory,
                std::initializer_list<int64_t> clib = {}) {
    if (st == expected) {
      Output("status " + std::to_string(st) + "\n");
      return true;
    }
    reportedFailure_ = true;
    const auto in = [st](std::initializer_list<int64_t> set) {
      return std::find(set.begin(), set.end(), st) != set.end();
    };
    if (!failalloc::Failed()) {
      Problem("answered " + std::to_string(st) + " though no allocation failed");
    } else if (!in(memory) &&
               !(failalloc::FailedFrom() == failalloc::Origin::kCLibrary && in(clib))) {
      Problem("answered " + std::to_string(st) + ", not a status for running out of memory");
    }
    return false;
  }
  bool Status(int64_t st, std::initializer_list<int64_t> memory,
              std::initializer_list<int64_t> clib = {}) {
    return StatusIs(st, 0, memory, clib);
  }
  // A result that is null, 0 or false on failure (and only then).
  bool Ok(bool ok) {
    if (ok) return true;
    reportedFailure_ = true;
    if (!failalloc::Failed()) Problem("failed though no allocation failed");
    return false;
  }

  // What the call produced; compared with the reference's when every call
  // did its work.
  void Output(std::string_view text) { output_ += text; }
  // A check of the case's own (for operations that report no failure).
  void Expect(bool ok, const std::string& what) {
    if (!ok) Problem(what);
  }

  uint64_t failAt() const { return failAt_; }
  bool reportedFailure() const { return reportedFailure_; }
  const std::string& output() const { return output_; }
  const std::string& problems() const { return problems_; }

 private:
  void Problem(const std::string& what) { problems_ += "  " + what + "\n"; }

  uint64_t failAt_;
  bool reportedFailure_ = false;
  std::string output_;
  std::string problems_;
};

// What a run can change outside memory: the files below a directory (path,
// mode and contents) and the System V objects (their keys and sizes).
class Snapshot {
 public:
  static Snapshot Take(const std::string& dir) {
    Snapshot s;
    if (!dir.empty()) s.AddTree(dir, dir);
    s.AddSysV("/proc/sysvipc/sem", "sem");
    s.AddSysV("/proc/sysvipc/shm", "shm");
    return s;
  }

  // Every entry must be as in before or as in after (or as in also, a third
  // state the case allows); "" when it is.
  static std::string Compare(const Snapshot& now, const Snapshot& before, const Snapshot& after,
                             const Snapshot* also = nullptr) {
    std::string problems;
    std::vector<std::string> names;
    for (const auto* s : {&now, &before, &after})
      for (const auto& [name, state] : s->entries_) names.push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names) {
      const std::string n = now.Get(name);
      if (n == before.Get(name) || n == after.Get(name) ||
          (also != nullptr && n == also->Get(name)))
        continue;
      problems += "  " + name + " is neither as before nor as after the call: " + Show(n) +
                  " (before " + Show(before.Get(name)) + ", after " + Show(after.Get(name)) + ")\n";
    }
    return problems;
  }
  bool operator==(const Snapshot& o) const { return entries_ == o.entries_; }

 private:
  std::string Get(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? "(absent)" : it->second;
  }
  static std::string Show(const std::string& state) {
    std::string shown;
    for (const char c : state.substr(0, 160)) {
      if (c == '\n')
        shown += "\\n";
      else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
        shown += '.';
      else
        shown += c;
    }
    return "\"" + shown + (state.size() > 160 ? "...\"" : "\"") +
           (state.size() > 160 ? " (" + std::to_string(state.size()) + " bytes)" : "");
  }
  void AddTree(const std::string& root, const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
      closedir(d);
    }
    for (const auto& name : names) {
      if (name == "." || name == ".." || name == ".sharedipc" || name.rfind(".zksupmtx", 0) == 0)
        continue;
      const std::string path = dir + "/" + name;
      const std::string rel = path.substr(root.size());
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      char mode[16];
      std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(st.st_mode & 07777));
      if (S_ISDIR(st.st_mode)) {
        entries_[rel] = std::string("directory ") + mode;
        AddTree(root, path);
      } else if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        entries_[rel] = std::string("file ") + mode + text.str();
      } else {
        entries_[rel] = std::string("other ") + mode;
      }
    }
  }
  void AddSysV(const char* file, const char* kind) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string key, id, perms, size;
      fields >> key >> id >> perms >> size;
      entries_[std::string(kind) + " key " + key] = "size " + size;
    }
  }

  std::map<std::string, std::string> entries_;
};

inline int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

struct AllocRunOptions {
  // Files below this directory are compared ("" compares none).
  std::string watch;
  // Brings the files (and anything else the case needs) to the state before
  // the call; run before every run.
  std::function<void()> prepare;
  // When set, brings the files to a third state a failed run may leave, such
  // as an interrupted update rolled back from its backup by the call's own
  // recovery step.
  std::function<void()> alsoAllowed;
};

// Runs the case as described at the top; returns the number of allocations
// it reached (failure points).
inline uint64_t RunFailingEachAllocation(const std::string& name,
                                         const std::function<void(AllocTry&)>& body,
                                         const AllocRunOptions& options = {}) {
  const auto prepare = [&] {
    if (options.prepare) options.prepare();
  };
  const char* onwardSetting = std::getenv("ZKVQAT_FAILALLOC_ONWARD");
  const bool onward = onwardSetting != nullptr && std::string(onwardSetting) == "1";
  // One run; its problems (empty when none) in text.
  const auto run = [&](uint64_t failAt, AllocTry& t) {
    std::string problems;
    const int fds = OpenDescriptors();
    failalloc::Begin(failAt, onward);
    body(t);
    failalloc::Suspend();
    if (failalloc::TestCodeAllocated())
      problems += "  the test's own code allocated while allocations were counted\n";
    if (failalloc::Held() != 0) {
      problems += "  " + std::to_string(failalloc::Held()) + " blocks are still held:\n" +
                  failalloc::DescribeHeld();
      failalloc::ForgetHeld();
    }
    if (OpenDescriptors() != fds)
      problems += "  " + std::to_string(OpenDescriptors() - fds) + " more descriptors are open\n";
    return problems + t.problems();
  };

  Snapshot also;
  if (options.alsoAllowed) {
    options.alsoAllowed();
    also = Snapshot::Take(options.watch);
  }
  prepare();
  const Snapshot before = Snapshot::Take(options.watch);
  {
    // What the C library keeps after its first use (time zone, locale
    // data) stays held here; the reference run must hold nothing.
    AllocTry warm(0);
    failalloc::Begin(0);
    body(warm);
    failalloc::Suspend();
    failalloc::ForgetHeld();
    EXPECT_EQ(warm.problems(), "") << name << ", undisturbed";
    EXPECT_FALSE(warm.reportedFailure()) << name << " failed undisturbed";
  }
  prepare();
  EXPECT_TRUE(Snapshot::Take(options.watch) == before) << name << ": the preparation differs";
  AllocTry reference(0);
  EXPECT_EQ(run(0, reference), "") << name << ", undisturbed";
  const uint64_t count = failalloc::Counted();
  const Snapshot after = Snapshot::Take(options.watch);
  // A case that reaches no allocation tests nothing (or the allocator was
  // not put in place).
  EXPECT_NE(count, 0u) << name << " allocated nothing";

  uint64_t k = 1;
  for (;; ++k) {
    prepare();
    if (!(Snapshot::Take(options.watch) == before)) {
      ADD_FAILURE() << name << ": the preparation differs before run " << k;
      break;
    }
    AllocTry t(k);
    std::string problems = run(k, t);
    const bool reached = failalloc::Failed();
    const std::string where = reached ? failalloc::FailedCaller() : std::string();
    if (!t.reportedFailure() && t.output() != reference.output()) {
      problems +=
          "  succeeded with other output:\n" + t.output() + "  instead of:\n" + reference.output();
    }
    const Snapshot now = Snapshot::Take(options.watch);
    if (reached)
      problems += Snapshot::Compare(now, before, after, options.alsoAllowed ? &also : nullptr);
    else if (!(now == after))
      problems += Snapshot::Compare(now, after, after);
    if (!reached && t.reportedFailure()) problems += "  failed without a failed allocation\n";
    if (!problems.empty()) {
      ADD_FAILURE() << name << " with allocation " << k << " failing (of " << count
                    << " undisturbed; called from " << where << "):\n"
                    << problems;
    }
    if (!reached) break;
    if (k > 100000) {
      ADD_FAILURE() << name << ": more than 100000 allocations";
      break;
    }
  }
  std::printf("failalloc: %s: %llu failure points\n", name.c_str(),
              static_cast<unsigned long long>(k - 1));
  return k - 1;
}

}  // namespace zkvqat_test
