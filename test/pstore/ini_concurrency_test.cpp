// ini_concurrency_test.cpp - many writers on one INI file at once: threads of
// one process and threads of several processes, each writing keys of its
// own.  Every write rewrites the whole file, so a writer that ran without
// the lock would drop the keys written meanwhile.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"
#include "support/child.hpp"

namespace zkvqat_test {
namespace {

constexpr int kKeysPerThread = 20;

std::string KeyOf(int process, int thread, int n) {
  return "p" + std::to_string(process) + "t" + std::to_string(thread) + "k" + std::to_string(n);
}
std::string ValueOf(const std::string& key) {
  return "value of " + key;
}
// Keys are spread over a few sections, so sections are appended and
// rewritten concurrently too.
std::string SectionOf(int n) {
  return "s" + std::to_string(n % 3);
}

// Writes the keys of one thread; the number of failed writes.
int WriteKeys(const std::string& file, int process, int thread) {
  int failures = 0;
  for (int n = 0; n < kKeysPerThread; ++n) {
    const std::string key = KeyOf(process, thread, n);
    if (Write(SectionOf(n).c_str(), key.c_str(), ValueOf(key).c_str(), file) != SM_STATUS_SUCCESS)
      ++failures;
  }
  return failures;
}

int WriteWithThreads(const std::string& file, int process, int threads) {
  std::vector<int> failures(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] { failures[t] = WriteKeys(file, process, t); });
  int total = 0;
  for (int t = 0; t < threads; ++t) {
    workers[t].join();
    total += failures[t];
  }
  return total;
}

void ExpectEveryKey(const std::string& file, int processes, int threads) {
  int missing = 0;
  for (int p = 0; p < processes; ++p) {
    for (int t = 0; t < threads; ++t) {
      for (int n = 0; n < kKeysPerThread; ++n) {
        const std::string key = KeyOf(p, t, n);
        const ReadResult r = Read(SectionOf(n).c_str(), key.c_str(), file);
        if (r.status != SM_STATUS_SUCCESS || r.text != ValueOf(key)) {
          ++missing;
          ADD_FAILURE() << key << ": status " << r.status << " value " << r.text;
        }
      }
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(Read(nullptr, nullptr, file).text, std::string("s0\0s1\0s2\0\0", 10))
      << "each section once";
}

using IniConcurrency = IniTest;

TEST_F(IniConcurrency, ThreadsOfOneProcessLoseNoUpdate) {
  EXPECT_EQ(WriteWithThreads(path(), 0, 8), 0);
  ExpectEveryKey(path(), 1, 8);
}

TEST_F(IniConcurrency, EightProcessesOfFourThreadsLoseNoKey) {
  constexpr int kProcesses = 8, kThreads = 4;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char go;
      (void)!read(start[0], &go, 1);  // all start together
      _exit(WriteWithThreads(path(), p, kThreads) == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);  // the end of the pipe releases every child at once
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ExitedCleanly(status)) << "a write failed in a child";
  }
  ExpectEveryKey(path(), kProcesses, kThreads);
}

}  // namespace
}  // namespace zkvqat_test
