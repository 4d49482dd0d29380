// ini_crash_test.cpp - writers killed at random moments of an update.
//
// A child process rewrites the values of a section over and over until it
// is killed with SIGKILL after a random delay; the parent then reads the
// file, which rolls back an interrupted replacement.  Every key must hold
// its value from before the trial or one written during it, and the file
// must be exactly the expected layout.  The number of trials comes from
// ZKVQAT_INI_CRASH_TRIALS (default 40); the ini-crash-long target runs
// hundreds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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
// Generations of trial t lie in [t * kGenerationsPerTrial, (t + 1) * ...).
constexpr long kGenerationsPerTrial = 1000000;
const std::string kPadding(600, 'p');  // longer files, longer updates

std::string Key(int i) {
  return "k" + std::to_string(i);
}
std::string Value(long generation) {
  return std::to_string(generation) + ":" + kPadding;
}

// The generation a value carries, or -1 when it is not one of ours.
long GenerationOf(const std::string& value) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos || value.substr(colon + 1) != kPadding) return -1;
  return std::strtol(value.c_str(), nullptr, 10);
}

std::string Layout(const std::array<long, kKeys>& generations) {
  std::string text = "; crash test\n[s]\n";
  for (int i = 0; i < kKeys; ++i) text += Key(i) + "=" + Value(generations[i]) + "\n";
  return text + ";end of s\n\n[t]\nx=fixed\n";
}

int Trials() {
  const char* env = std::getenv("ZKVQAT_INI_CRASH_TRIALS");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : 40;
}

using IniCrash = IniTest;

TEST_F(IniCrash, AKilledWriterLeavesOldOrNewValues) {
  const std::string file = path("crash.ini");
  const std::string backup = path("crash.bak");
  std::array<long, kKeys> seen{};
  Spit(file, Layout(seen));

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 15000);
  const int trials = Trials();
  int backupLeft = 0, fileMissing = 0, tmpLeft = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      (void)!write(ready[1], "r", 1);
      for (long gen = trial * kGenerationsPerTrial;; ++gen)
        for (int i = 0; i < kKeys; ++i) Write("s", Key(i).c_str(), Value(gen).c_str(), file);
    }
    close(ready[1]);
    char r;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    if (Exists(backup)) ++backupLeft;
    if (!Exists(file)) ++fileMissing;
    for (const auto& e : std::filesystem::directory_iterator(box_.root())) {
      const std::string name = e.path().filename().string();
      if (name != "crash.ini" && name != "crash.bak" && name[0] != '.') {
        ++tmpLeft;
        std::filesystem::remove(e.path());
      }
    }

    for (int i = 0; i < kKeys; ++i) {
      const ReadResult got = Read("s", Key(i).c_str(), file);
      ASSERT_EQ(got.status, SM_STATUS_SUCCESS) << Key(i);
      const long gen = GenerationOf(got.text);
      ASSERT_TRUE(gen == seen[i] ||
                  (gen >= trial * kGenerationsPerTrial && gen < (trial + 1) * kGenerationsPerTrial))
          << Key(i) << " holds generation " << gen << ", before the trial " << seen[i];
      seen[i] = gen;
    }
    ASSERT_EQ(Slurp(file), Layout(seen)) << "the file is damaged";
    ASSERT_FALSE(Exists(backup));
  }
  std::printf("%d trials: backup left by %d kills (file name absent in %d), %d temporary files\n",
              trials, backupLeft, fileMissing, tmpLeft);
  RecordProperty("backup_left", backupLeft);
  RecordProperty("file_missing", fileMissing);
  RecordProperty("temporary_left", tmpLeft);
}

}  // namespace
}  // namespace zkvqat_test
