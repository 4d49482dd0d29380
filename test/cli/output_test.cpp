// output_test.cpp - the tool's output that cannot be written (standard
// output on a full disk) fails the command instead of passing for done.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Result;
using zkvqat_test::RunTool;
using zkvqat_test::RunToolAt;
using zkvqat_test::Sandbox;

// Runs the tool through the shell with standard output on /dev/full, which
// refuses every write as a full disk does; standard error is captured.
Result RunToFullDisk(const std::string& scratch, const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" >/dev/full", ZKVQAT_TOOL};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunToolAt("/bin/sh", scratch, shellArgs);
}

TEST(ToolOutput, UnwritableOutputFails) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Sandbox sandbox;
  const std::vector<std::string> commands[] = {
      {"--version"},
      {"--help"},
      {"value", "u8:hex", "0x1f"},
      {"value", "--help"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    // The same command succeeds where its output can go.
    ASSERT_EQ(RunTool(sandbox.root(), args).exit, 0);
    const Result r = RunToFullDisk(sandbox.root(), args);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
  }
}

}  // namespace
