// log_fixture.hpp - a private installation for the tool's "log" command:
// the registry names the sandbox as the IPC directory and as Halvorsk's log
// path, the host is called node1 and /dev is the test's own, so that the
// system log goes to a socket of the test.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_tool.hpp"
#include "support/private_dev.hpp"
#include "support/sandbox.hpp"

namespace zkvqat_test {

class LogToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sandbox::WriteRegistry("plovik.vardatapath=" + box_.root() +
                           "\nHalvorsk.logpath=" + box_.root() + "/hv\n");
    box_.makeDir("hv");
    ASSERT_EQ(sethostname("node1", 5), 0);
    ASSERT_TRUE(UsePrivateDev()) << std::strerror(errno);
  }
  // Runs the tool in the installation, with the time shown in UTC.
  Result Run(const std::vector<std::string>& args) {
    return RunTool(box_.root(), args, {"TZ=UTC"});
  }
  // The path of the log file name in the installation's log directory.
  std::string Log(const char* name) const { return box_.root() + "/hv/log/" + name; }

  Sandbox box_;
};

}  // namespace zkvqat_test
