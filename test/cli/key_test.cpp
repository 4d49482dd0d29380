// key_test.cpp - the tool's "key" command and the --help of its commands,
// run as an administrator runs them.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/suptmisc.h>

#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Result;
using zkvqat_test::RunTool;
using zkvqat_test::Sandbox;

// The 33 bytes hold the 32 hex digits of a key and its terminator, and size tells the library that
// capacity on entry. A failed call is recorded without ending the test, and the zeroed buffer
// keeps the returned string terminated.
std::string Key(const std::string& name) {
  char key[33] = {};
  uint32_t size = sizeof key;
  EXPECT_EQ(SUPTMiscGetUTF8MD5KeyFromStr(name.c_str(), key, &size), SM_STATUS_SUCCESS);
  return key;
}

TEST(ToolHelp, EveryCommandExplainsItself) {
  Sandbox sandbox;
  for (const char* command : {"ini", "key"}) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(command) + " " + flag);
      const Result r = RunTool(sandbox.root(), {command, flag});
      EXPECT_EQ(r.exit, 0);
      // rfind with position 0 can match at the start of the text alone, so this is a prefix test:
      // the usage line has to come first.
      EXPECT_EQ(r.out.rfind(std::string("usage: zkvqat ") + command, 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
  }
  // After the action "--help" alone asks for help too.
  const Result r = RunTool(sandbox.root(), {"ini", "get", "--help"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.out.rfind("usage: zkvqat ini", 0), 0u) << r.out;
}

class KeyCommand : public ::testing::Test {
 protected:
  Sandbox sandbox_;
};

TEST_F(KeyCommand, PrintsTheKeyAndTheDerivedNames) {
  // "-x" looks like an option, which is why the run below puts "--" before the name; the second
  // name has spaces and must arrive as one argument.
  for (const std::string name : {"abc", "zksys32 event log", "-x"}) {
    SCOPED_TRACE(name);
    const std::string k = Key(name);
    const Result r = RunTool(sandbox_.root(), {"key", "--", name});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The whole output is compared, so labels, padding and order count too. The mutex is a lock
    // file path in the IPC directory, while the other three are bare names.
    EXPECT_EQ(r.out, "key:           " + k + "\n" +  //
                         "mutex:         " + sandbox_.ipcDir() + "/.zksupmtx" + k + "\n" +
                         "semaphore:     zksupsmp" + k + "\n" +  //
                         "event:         zksupevt" + k + "\n" +  //
                         "shared memory: zksupshm" + k + "\n");
  }
  // Key asks the same library as the tests' expectations, so a changed derivation would pass the
  // loop above; this fixed value catches it.
  EXPECT_EQ(Key("abc"), "147A664A2CA9410911E61986D3F0D52A");
}

// The other names need no directory and are still printed when the mutex line is left out. Exit
// status 1 tells a script that the answer is incomplete.
TEST_F(KeyCommand, WithoutAnIpcDirectoryTheMutexNameIsMissing) {
  Sandbox::WriteRegistry("");
  const std::string k = Key("abc");
  const Result r = RunTool(sandbox_.root(), {"key", "abc"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "key:           " + k + "\n" +  //
                       "semaphore:     zksupsmp" + k + "\n" + "event:         zksupevt" + k + "\n" +
                       "shared memory: zksupshm" + k + "\n");
  EXPECT_NE(r.err.find("/etc/qmreg.cfg gives no IPC directory"), std::string::npos) << r.err;
}

TEST_F(KeyCommand, ALockFilePathPastTheLimitIsReported) {
  // A 214-character IPC directory leaves no room for a lock file path.
  const std::string vardata = "/" + std::string(208, 'd');
  // The slash and 208 letters make 209 characters, and the IPC directory adds five to reach 214.
  // The assertion stops the test if the arithmetic no longer fits.
  ASSERT_EQ(vardata.size() + 5, 214u);
  Sandbox::WriteRegistry("plovik.vardatapath=" + vardata + "\n");
  const Result r = RunTool(sandbox_.root(), {"key", "abc"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out.find("mutex:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("semaphore:"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
}

TEST_F(KeyCommand, BadUsage) {
  // No name, an empty name, two names, and an option after the name. The last shows that --help
  // counts as help directly after the command but not behind a name.
  for (const auto& args : {std::vector<std::string>{"key"}, std::vector<std::string>{"key", ""},
                           std::vector<std::string>{"key", "a", "b"},
                           std::vector<std::string>{"key", "a", "--help"}}) {
    SCOPED_TRACE(args.size());
    const Result r = RunTool(sandbox_.root(), args);
    // Status 2 stands for wrong usage, unlike the 1 of a lookup that ran and could not be
    // completed.
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zkvqat key: ", 0), 0u) << r.err;
  }
}

}  // namespace
