// paths_test.cpp - the tool's "paths" command: the products' directories
// from a registry the test writes, the notes for paths that are not
// configured or not on disk, the environment's override, and bad usage.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/json_check.hpp"
#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Result;
using zkvqat_test::RunTool;

class PathsCommand : public ::testing::Test {
 protected:
  // The block the tool prints for one product.
  static std::string Block(const std::string& heading, const std::string (&lines)[6]) {
    // Each label is padded to 14 characters, for example "install:" with six spaces, so that the
    // values start in one column.
    static const char* const kLabels[] = {"install:      ", "var-data:     ", "log:          ",
                                          "config tool:  ", "install/log:  ", "install/ini:  "};
    std::string text = heading + "\n";
    // The values are matched to the labels by position. The parameter's type rejects more than six
    // at compile time, but a shorter list would leave empty strings at the end.
    for (int i = 0; i < 6; ++i) text += std::string("  ") + kLabels[i] + lines[i] + "\n";
    return text;
  }

  zkvqat_test::Sandbox box_;
};

// The two notes differ in cause: kNone is for a product with no path to report from the registry,
// kGone for a path that is known but has no directory on disk.
constexpr char kNone[] = "(not configured)";
constexpr char kGone[] = "(does not exist)";

TEST_F(PathsCommand, OneProductByNameOrID) {
  // Only p, p/log and var are made. The log path named in the registry and p/ini stay absent, so
  // one block shows both found and missing directories.
  const std::string p = box_.makeDir("p"), var = box_.makeDir("var");
  box_.makeDir("p/log");
  // The install path is written with a slash at its end, and the tool must print it without one.
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "/\nplovik.vardatapath=" + var +
                                      "\nplovik.logpath=" + box_.path("gone") + "\n");
  // The log path is configured but missing, and the tool reports that instead of falling back to
  // the install path. The config tool has no entry of its own and gets the install path.
  const std::string want = Block("plovik (45)", {p, var, kGone, p, p + "/log", kGone});
  // A product can be given by name in either case or by its number, with identical output.
  for (const char* arg : {"plovik", "PLOVIK", "45"}) {
    SCOPED_TRACE(arg);
    const Result r = RunTool(box_.root(), {"paths", arg});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, want);
  }
}

TEST_F(PathsCommand, AllProductsInTableOrder) {
  const std::string s = box_.makeDir("s"), k = box_.makeDir("k");
  // The directory s exists but s/v does not. Velocore is therefore configured yet missing, while
  // nyro, which has no entry of its own, is found at s, the parent of Velocore's path.
  zkvqat_test::Sandbox::WriteRegistry("Velocore.installpath=" + s + "/v\nkesh.installpath=" + k +
                                      "\n");
  const std::string none[6] = {kNone, kNone, kNone, kNone, kNone, kNone};
  // kesh has just an install path, which also answers for var-data, log and config tool; k/log and
  // k/ini are not there. Blocks are separated by an empty line and follow the tool's table, so 35
  // comes after 45.
  const std::string want = Block("nyro (-1)", {s, s, s, s, kGone, kGone}) + "\n" +
                           Block("kesh (33)", {k, k, k, k, kGone, kGone}) + "\n" +
                           Block("Velocore (34)", {kGone, kGone, kGone, kGone, kGone, kGone}) +
                           "\n" + Block("mivo (44)", none) + "\n" + Block("plovik (45)", none) +
                           "\n" + Block("Halvorsk (35)", none);
  const Result r = RunTool(box_.root(), {"paths"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, want);
  // The suite by its number, which looks like an option.
  const Result suite = RunTool(box_.root(), {"paths", "-1"});
  EXPECT_EQ(suite.exit, 0) << suite.err;
  EXPECT_EQ(suite.out, Block("nyro (-1)", {s, s, s, s, kGone, kGone}));
}

TEST_F(PathsCommand, JsonGivesTheSameAnswers) {
  const std::string p = box_.makeDir("p"), var = box_.makeDir("var");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "/\nplovik.vardatapath=" + var +
                                      "\nplovik.logpath=" + box_.path("gone") + "\n");
  // Builds one entry in canonical form, hence path, state, type in alphabetical order. An empty
  // where stands for null. The path is inserted without escaping, so it must not contain quotes or
  // backslashes.
  auto path = [](const char* type, const char* state, const std::string& where) {
    return std::string("{\"path\": ") + (where.empty() ? "null" : "\"" + where + "\"") +
           ", \"state\": \"" + state + "\", \"type\": \"" + type + "\"}";
  };
  // Unlike the text output, where a note replaces the path, JSON has a null path and puts the
  // reason in state. This holds for a configured path that is missing as well.
  const std::string plovik =
      "{\"id\": 45, \"name\": \"plovik\", \"paths\": [" + path("install", "found", p) + ", " +
      path("var-data", "found", var) + ", " + path("log", "does not exist", "") + ", " +
      path("config tool", "found", p) + ", " + path("install/log", "does not exist", "") + ", " +
      path("install/ini", "does not exist", "") + "]}";
  Result r = RunTool(box_.root(), {"paths", "--json", "plovik"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One product still comes as an array with one element, so a reader handles both forms of the
  // command alike.
  EXPECT_EQ(zkvqat_test::CanonicalJson(box_.root(), r.out), "[" + plovik + "]") << r.out;

  // All six in table order, the unconfigured ones with null paths.
  r = RunTool(box_.root(), {"paths", "--json"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string canonical = zkvqat_test::CanonicalJson(box_.root(), r.out);
  const std::string mivo =
      "{\"id\": 44, \"name\": \"mivo\", \"paths\": [" + path("install", "not configured", "") +
      ", " + path("var-data", "not configured", "") + ", " + path("log", "not configured", "") +
      ", " + path("config tool", "not configured", "") + ", " +
      path("install/log", "not configured", "") + ", " + path("install/ini", "not configured", "") +
      "]}";
  // Three neighbours in one search string prove their order and that nothing stands between them.
  // The text starts at mivo because the products before it are not the concern here.
  EXPECT_NE(canonical.find(mivo + ", " + plovik + ", {\"id\": 35, \"name\": \"Halvorsk\""),
            std::string::npos)
      << canonical;
  EXPECT_EQ(canonical.rfind("[{\"id\": -1, \"name\": \"nyro\"", 0), 0u) << canonical;
}

TEST_F(PathsCommand, EnvironmentOverridesInstallPath) {
  // Both directories exist, so the output tells which source was used; a missing one would print
  // the same note for either.
  const std::string reg = box_.makeDir("reg"), env = box_.makeDir("env");
  zkvqat_test::Sandbox::WriteRegistry("mivo.installpath=" + reg + "\n");
  const Result r = RunTool(box_.root(), {"paths", "mivo"}, {"MIVOINSTALLPATH=" + env});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The override reaches further than the install line: var-data, log and config tool fall back to
  // the install path and follow it.
  EXPECT_EQ(r.out, Block("mivo (44)", {env, env, env, env, kGone, kGone}));
}

TEST_F(PathsCommand, BadUsage) {
  // 4294967341 is 2^32 + 45 and would become plovik's 45 if cut to 32 bits. "45x" must not be read
  // as 45, and "-x" is an option although "-1" is accepted as a product.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"paths", "nosuch"}, "unknown product \"nosuch\""},
      {{"paths", "12"}, "unknown product \"12\""},
      {{"paths", "0"}, "unknown product \"0\""},
      {{"paths", "45x"}, "unknown product \"45x\""},
      {{"paths", "4294967341"}, "unknown product \"4294967341\""},
      {{"paths", "-x"}, "unknown option \"-x\""},
      {{"paths", "plovik", "kesh"}, "too many arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Result r = RunTool(box_.root(), c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    // The command's name is joined to the message, so the search also proves that the two stand
    // directly together.
    EXPECT_NE(r.err.find(std::string("zkvqat paths: ") + c.message), std::string::npos) << r.err;
  }
  const Result help = RunTool(box_.root(), {"paths", "--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_EQ(help.out.rfind("usage: zkvqat paths [--json] [PRODUCT]\n", 0), 0u) << help.out;
}

}  // namespace
