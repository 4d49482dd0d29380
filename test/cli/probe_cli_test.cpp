// "zkvqat pci" and "zkvqat systype" run as a user runs them: output, messages
// and exit status.  systype finds the stand-in sibling library through the
// loader path given to the tool.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run_tool.hpp"
#include "support/zkruml_standin.hpp"

namespace {

using zkvqat_test::Result;

// Runs the tool with the arguments; LD_LIBRARY_PATH names the stand-in slot.
Result RunTool(const std::vector<std::string>& args) {
  // This wrapper has the same name as the function it calls, so the call must be qualified;
  // without the namespace it would look for a version with one argument.
  return zkvqat_test::RunTool("/tmp", args, {std::string("LD_LIBRARY_PATH=") + ZKRUML_SLOT_DIR});
}

// Each test gets a small table of its own, so the results do not depend on a PCI list on the build
// machine.
class PciCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run at the same time from sharing a table.
    table_ = "/tmp/zkvqat-cli-pci." + std::to_string(getpid()) + ".tbl";
    // The stream is a temporary that is closed at the end of the statement, so the table is
    // complete on disk before the tool starts. Lines belong to the ones above them: board 0001 to
    // 1028, that to device 1229, and that to vendor 8086.
    std::ofstream(table_) << "V\t8086\tFirst Vendor\n"
                             "D\t1229\tFirst Device\n"
                             "O\t1028\tFirst Device\n"
                             "S\t0001\tFirst Device, board 1\n"
                             "V\t10DE\tSecond Vendor\n";
  }
  // Runs after a failed assertion too, so the table does not stay behind in /tmp.
  void TearDown() override { std::remove(table_.c_str()); }
  std::string table_;
};

TEST_F(PciCommand, PrintsVendorAndMostSpecificDeviceName) {
  Result r = RunTool({"pci", "--table", table_, "8086", "1229"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "vendor: First Vendor\ndevice: First Device\n");
  EXPECT_EQ(r.err, "");

  // IDs are compared as numbers: "1" finds the board listed as 0001, and the prefix may be 0x or
  // 0X. With the second pair of IDs the board's name replaces the device's.
  r = RunTool({"pci", "--table=" + table_, "0x8086", "0X1229", "1028", "1"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "vendor: First Vendor\ndevice: First Device, board 1\n");
}

TEST_F(PciCommand, FailedLookupsExitOne) {
  // The vendor is known and is printed although the device is not found. Callers therefore have to
  // look at the exit status, not at whether there is output.
  Result r = RunTool({"pci", "--table", table_, "8086", "4444"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "vendor: First Vendor\n");
  EXPECT_NE(r.err.find("device 4444 of vendor 8086 is not in"), std::string::npos) << r.err;

  // Device 1229 does exist, but under another vendor, so a search that ignored the vendor would
  // wrongly succeed.
  r = RunTool({"pci", "--table", table_, "1234", "1229"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("vendor 1234 is not in"), std::string::npos) << r.err;

  r = RunTool({"pci", "--table", table_ + ".missing", "8086", "1229"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("cannot read the table"), std::string::npos) << r.err;

  // A directory opens but reads nothing: not a table, rather than "vendor not in it".
  r = RunTool({"pci", "--table", "/tmp", "8086", "1229"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot read the table /tmp: Is a directory"), std::string::npos) << r.err;
}

// Without --table the tool reads the table beside it (../share/zkvqat from
// its own directory), wherever it was built or installed.
TEST_F(PciCommand, TheDefaultTableIsTheOneBesideTheTool) {
  // In the build tree: the converted pci.ids, when the build machine had one.
  const std::string built = ZKVQAT_BUILD_PCI_TABLE;
  // The help text names the default table, which shows the path the tool worked out for itself
  // even when no table was built.
  EXPECT_NE(RunTool({"pci", "--help"}).out.find(built), std::string::npos);
  if (zkvqat_test::Exists(built)) {
    std::ifstream in(built);
    std::string line, vendor, device;
    // Picks the first device and the vendor above it. A vendor without devices is overwritten by
    // the next one, and the loop ends before a later vendor line can replace the right one. In
    // "V\t8086" the four digits start at position 2.
    while (std::getline(in, line) && device.empty()) {
      if (line.rfind("V\t", 0) == 0) vendor = line.substr(2, 4);
      if (line.rfind("D\t", 0) == 0) device = line.substr(2, 4);
    }
    const Result viaDefault = RunTool({"pci", vendor, device});
    EXPECT_EQ(viaDefault.exit, 0) << viaDefault.err;
    // The names in a built table are not known here, so the run with --table supplies the expected
    // output.
    EXPECT_EQ(viaDefault.out, RunTool({"pci", "--table", built, vendor, device}).out);
  }

  // A copy elsewhere (as a moved installation) reads the table beside the
  // copy, and names it when there is none.
  const std::string root = "/tmp/zkvqat-cli-moved." + std::to_string(getpid());
  const std::string tool = root + "/bin/zkvqat";
  const std::string table = root + "/share/zkvqat/pci.tbl";
  // Only bin is made at this point. The first run has to find no table, so share is created after
  // it.
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::copy_file(ZKVQAT_TOOL, tool);
  Result r = zkvqat_test::RunToolAt(tool, "/tmp", {"pci", "8086", "1229"});
  EXPECT_EQ(r.exit, 1);
  // The exact message proves that the path was worked out from the copy's own place and not from
  // where the tool was built.
  EXPECT_EQ(r.err, "zkvqat pci: cannot read the table " + table + ": No such file or directory\n");
  std::filesystem::create_directories(root + "/share/zkvqat");
  // The fixture's table is used, so the names printed next are known and cannot come from the
  // built table.
  std::filesystem::copy_file(table_, table);
  r = zkvqat_test::RunToolAt(tool, "/tmp", {"pci", "8086", "1229"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "vendor: First Vendor\ndevice: First Device\n");
  // The checks above are EXPECTs, so the test gets here and removes the copy even when one of them
  // fails.
  std::filesystem::remove_all(root);
}

TEST_F(PciCommand, BadUsageExitsTwo) {
  // Two or four IDs are valid, which makes one, three and five wrong. "10000" is 65536 in hex, one
  // past 16 bits; "0x" has a prefix but no digits. An empty ID and an empty --table value are
  // refused like missing ones.
  const std::vector<std::vector<std::string>> cases = {
      {"pci"},
      {"pci", "8086"},
      {"pci", "8086", "1229", "1028"},
      {"pci", "8086", "1229", "1028", "1", "2"},
      {"pci", "8086", "12g9"},
      {"pci", "10000", "1229"},
      {"pci", "-1", "1229"},
      {"pci", "8086", ""},
      {"pci", "0x", "1229"},
      {"pci", "8086", "1229", "zz", "1"},
      {"pci", "--table"},
      {"pci", "--table=", "8086", "1229"},
      {"pci", "--bogus", "8086", "1229"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = args;
    const Result r = RunTool(full);
    std::string shown;
    // The brackets make an empty argument visible in a failure message, as in " [pci] [8086] []".
    for (const auto& a : args) shown += " [" + a + "]";
    EXPECT_EQ(r.exit, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err.rfind("zkvqat pci: ", 0), 0u) << shown << ": " << r.err;
  }
}

TEST(SysTypeCommand, PrintsTheProbesAnswers) {
  zkvqat_test::StandIn standIn(zkvqat_test::Sibling::kComplete);
  // The answer has to be set before the tool starts, since the tool runs as a separate process and
  // asks for it there.
  standIn.Answer(
      {.cmd = 1, .status = 0, .host = 1, .sysID = 0x00, .extSysID = 0x1234, .third = 0x42});
  const Result r = RunTool({"systype"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The three values are printed in hex with leading zeros to 2, 4 and 8 digits, so 0x42 becomes
  // 0x00000042 and a system ID of 0 is still shown as 0x00.
  EXPECT_EQ(r.out,
            "system ID: 0x00\n"
            "extended system ID: 0x1234\n"
            "third value: 0x00000042\n"
            "command flag: 1\n"
            "system type: 4\n"
            "supported system type: 4\n");
}

TEST(SysTypeCommand, FailsWithoutTheSiblingLibraryOrItsAnswer) {
  {
    zkvqat_test::StandIn absent(zkvqat_test::Sibling::kAbsent);
    const Result r = RunTool({"systype"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("zkvqat systype: no system identification"), std::string::npos);
  }
  {
    zkvqat_test::StandIn noCommand(zkvqat_test::Sibling::kWithoutCommand);
    const Result r = RunTool({"systype"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
  }
  zkvqat_test::StandIn standIn(zkvqat_test::Sibling::kComplete);
  // Each answer sets one field to zero and leaves the others at their defaults, so either zero
  // alone must be enough for the tool to refuse the answer.
  for (const zkvqat_test::SiblingAnswer& answer :
       {zkvqat_test::SiblingAnswer{.cmd = 0}, zkvqat_test::SiblingAnswer{.host = 0}}) {
    standIn.Answer(answer);
    const Result r = RunTool({"systype"});
    EXPECT_EQ(r.exit, 1) << answer.cmd << " " << answer.host;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zkvqat systype: no system identification", 0), 0u) << r.err;
  }
}

TEST(SysTypeCommand, BadUsageExitsTwoAndHelpZero) {
  // A complete sibling library is in place, so the status 2 below comes from the extra argument
  // and not from a failed probe.
  zkvqat_test::StandIn standIn(zkvqat_test::Sibling::kComplete);
  const Result usage = RunTool({"systype", "extra"});
  EXPECT_EQ(usage.exit, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err,
            "zkvqat systype: unexpected argument \"extra\" (see zkvqat systype --help)\n");
  const Result help = RunTool({"systype", "--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_EQ(help.out.rfind("usage: zkvqat systype\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

}  // namespace
