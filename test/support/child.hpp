// child.hpp - runs a piece of a test in a forked child process.
//
// Used where the code under test ends or changes the whole process (thread
// kill, standard input, loading a private copy of the library).  The child
// reports a failed check on stderr and through its exit status; the parent
// inspects the raw wait status.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace zkvqat_test {

// Inside a child body (a callable returning int): fails the child with a
// message naming the check.
#define CHILD_CHECK(cond)                                                                    \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "%s:%d: check failed in child: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                                              \
    }                                                                                        \
  } while (0)

// Forks, runs body() in the child and _exits with its result; returns the
// child's wait status.  _exit keeps the child from running the parent's
// exit-time handlers (the test framework's among them).
template <typename Body>
int RunInChild(Body&& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int rc = body();
    std::fflush(nullptr);
    _exit(rc);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

inline std::string DescribeStatus(int status) {
  if (status == -1) return "fork or wait failed";
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

inline ::testing::AssertionResult ExitedCleanly(int status) {
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "child " << DescribeStatus(status);
}

}  // namespace zkvqat_test
