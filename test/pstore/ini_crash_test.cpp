// ini_crash_test.cpp - writers killed at random moments of an update.
//
// A child process rewrites the values of a section over and over until it
// is killed with SIGKILL after a random delay; the parent then reads the
// file, which rolls back an interrupted replacement.  The keys must hold a
// state the writer passed through (each key its old value or a new one),
// with every write that returned success and at most the one that was cut
// off, and the file must be exactly the expected layout.  The number of trials
// comes from ZKVQAT_INI_CRASH_TRIALS (default 40); the ini-crash-long target runs hundreds.
// Generations are 64-bit and each trial goes on from the highest one the file
// holds, so any number of trials fits on the 32-bit build as well.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

constexpr int kKeys = 16;
const std::string kPadding(600, 'p');  // longer files, longer updates

std::string Key(int i) {
  return "k" + std::to_string(i);
}
std::string Value(int64_t generation) {
  return std::to_string(generation) + ":" + kPadding;
}

// The generation a value carries, or -1 when it is not one of ours.
int64_t GenerationOf(const std::string& value) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos || value.substr(colon + 1) != kPadding) return -1;
  return std::strtoll(value.c_str(), nullptr, 10);
}

using Generations = std::array<int64_t, kKeys>;

std::string Layout(const Generations& generations) {
  std::string text = "; crash test\n[s]\n";
  for (int i = 0; i < kKeys; ++i) text += Key(i) + "=" + Value(generations[i]) + "\n";
  return text + ";end of s\n\n[t]\nx=fixed\n";
}

int64_t Trials() {
  const char* env = std::getenv("ZKVQAT_INI_CRASH_TRIALS");
  const int64_t n = env != nullptr ? std::strtoll(env, nullptr, 10) : 0;
  return n > 0 ? n : 40;
}

using IniCrash = IniTest;

TEST_F(IniCrash, AKilledWriterLeavesOldOrNewValues) {
  const std::string file = path("crash.ini");
  const std::string backup = path("crash.bak");
  Generations seen{};
  Spit(file, Layout(seen));

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 15000);
  const int64_t trials = Trials();
  int64_t backupLeft = 0, fileMissing = 0, tmpLeft = 0;
  for (int64_t trial = 1; trial <= trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // The writer's first generation: one past every generation written so far.
    const int64_t first = *std::max_element(seen.begin(), seen.end()) + 1;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      (void)!write(ready[1], "r", 1);
      // One byte per write that returned: "w" done, "F" failed.
      for (int64_t gen = first;; ++gen)
        for (int i = 0; i < kKeys; ++i) {
          const bool done = Write("s", Key(i).c_str(), Value(gen).c_str(), file) == 0;
          (void)!write(ready[1], done ? "w" : "F", 1);
        }
    }
    close(ready[1]);
    char r;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    int64_t finished = 0;
    bool failed = false;
    char report[4096];
    for (ssize_t n; (n = read(ready[0], report, sizeof report)) > 0;)
      for (ssize_t b = 0; b < n; ++b) {
        if (report[b] == 'w')
          ++finished;
        else
          failed = true;
      }
    close(ready[0]);
    ASSERT_FALSE(failed) << "a write failed";

    if (Exists(backup)) ++backupLeft;
    if (!Exists(file)) ++fileMissing;
    for (const auto& e : std::filesystem::directory_iterator(box_.root())) {
      const std::string name = e.path().filename().string();
      if (name != "crash.ini" && name != "crash.bak" && name[0] != '.') {
        ++tmpLeft;
        std::filesystem::remove(e.path());
      }
    }

    Generations now{};
    for (int i = 0; i < kKeys; ++i) {
      const ReadResult got = Read("s", Key(i).c_str(), file);
      ASSERT_EQ(got.status, SM_STATUS_SUCCESS) << Key(i);
      now[i] = GenerationOf(got.text);
    }
    // The writer went through its keys in order, one generation after the
    // other, so the file must hold a state it passed through: nothing new,
    // or the first keys at some generation and the others one behind (at
    // their values from before the trial when that is the first one).  A
    // lost update or a roll-back past a finished write fails here.
    const int64_t gen = now[0];
    int64_t writes = 0;  // the writes the file holds
    if (gen < first) {
      ASSERT_EQ(now, seen) << "k0 holds generation " << gen << ", before the trial " << seen[0];
    } else {
      int done = 0;
      while (done < kKeys && now[done] == gen) ++done;
      for (int i = done; i < kKeys; ++i)
        ASSERT_EQ(now[i], gen == first ? seen[i] : gen - 1)
            << Key(i) << " after " << done << " keys of generation " << gen;
      writes = (gen - first) * kKeys + done;
    }
    // Every write that returned success is kept; the one cut off may be.
    ASSERT_TRUE(writes == finished || writes == finished + 1)
        << "the file holds " << writes << " writes, " << finished << " had finished";
    seen = now;
    ASSERT_EQ(Slurp(file), Layout(seen)) << "the file is damaged";
    ASSERT_FALSE(Exists(backup));
  }
  std::printf("%" PRId64 " trials: backup left by %" PRId64 " kills (file name absent in %" PRId64
              "), %" PRId64 " temporary files\n",
              trials, backupLeft, fileMissing, tmpLeft);
  RecordProperty("backup_left", backupLeft);
  RecordProperty("file_missing", fileMissing);
  RecordProperty("temporary_left", tmpLeft);
}

}  // namespace
}  // namespace zkvqat_test
