// ini_test.cpp - the tool's "ini" command, run as an administrator runs it:
// standard output, standard error, exit status and the INI files it leaves.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/suptmisc.h>

#include "cli/json_check.hpp"
#include "cli/run_tool.hpp"
#include "support/sandbox.hpp"

namespace {

using zkvqat_test::Exists;
using zkvqat_test::Listing;
using zkvqat_test::ReadFile;
using zkvqat_test::Result;
using zkvqat_test::RunTool;
using zkvqat_test::Sandbox;
using zkvqat_test::WriteFile;

// Runs the tool's ini command through RunTool and compares its exit status, both output streams
// and the exact bytes left in the INI file. File() supplies a path, a WriteFile or an earlier set
// gives it contents, and Ini() runs one command on it. The expected statuses form three groups: 0
// for success, 1 for an operation that fails, 2 for a command line that is refused. Each test has
// its own sandbox, but runs within a test often share one file, so their order decides the text
// expected later.
class IniCommand : public ::testing::Test {
 protected:
  // Puts "ini" in front, so Ini({"get", f, "s", "k"}) runs "ini get f s k". An empty list still
  // runs the bare command, which the "no action" case relies on.
  Result Ini(const std::vector<std::string>& args) {
    std::vector<std::string> v{"ini"};
    v.insert(v.end(), args.begin(), args.end());
    return RunTool(sandbox_.root(), v);
  }
  // The INI files of a test live in their own directory, apart from the
  // tool's captured output.
  std::string File(const std::string& name = "store.ini") {
    // Only the directory is made, not the file, so a path from here can stand for a missing file.
    // The result of mkdir is ignored because a second call in the same test finds the directory
    // already there.
    const std::string dir = sandbox_.path("etcdir");
    mkdir(dir.c_str(), 0775);
    return dir + "/" + name;
  }

  Sandbox sandbox_;
};

TEST_F(IniCommand, SetCreatesTheFileAndGetReadsTheValueBack) {
  const std::string f = File();
  // Neither the file nor the section exists yet; this one set has to make both.
  Result r = Ini({"set", f, "s", "k", "v"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");

  // These three sets cover the ways a line finds its place: a new section goes to the end after a
  // blank line, an existing key is replaced where it stands, and a new key joins the end of its
  // section, ahead of the blank line before [t].
  r = Ini({"set", f, "t", "q", "w"});
  EXPECT_EQ(r.exit, 0) << r.err;
  r = Ini({"set", f, "s", "k", "new value"});
  EXPECT_EQ(r.exit, 0) << r.err;
  r = Ini({"set", f, "s", "j", ""});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(ReadFile(f), "[s]\nk=new value\nj=\n\n[t]\nq=w\n");

  r = Ini({"get", f, "s", "k"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "new value\n");
  EXPECT_EQ(r.err, "");
  // An empty value is still a value: get prints a bare line feed and does not treat the key as
  // absent.
  EXPECT_EQ(Ini({"get", f, "s", "j"}).out, "\n");
}

TEST_F(IniCommand, ValuesAreStoredAndReadExactly) {
  // Values keep their blanks, "=", ";" and a leading "-" ("-h" and "--help"
  // are values, not a request for help); the longest value the store takes
  // comes back whole.
  const std::string f = File();
  // 8192 bytes is the upper limit; the usage test below has 8193 refused.
  const std::string longest(8192, 'x');
  for (const std::string& value : {std::string(" a = b ; c "), std::string("-5"), std::string("-h"),
                                   std::string("--help"), longest}) {
    // Cut to 20 bytes so that a failure does not print all 8192.
    SCOPED_TRACE(value.substr(0, 20));
    Result r = Ini({"set", f, "s", "k", value});
    // The rounds share one key, so after a failed set the get would read the value of the round
    // before; the assertion stops the test there.
    ASSERT_EQ(r.exit, 0) << r.err;
    r = Ini({"get", f, "s", "k"});
    EXPECT_EQ(r.exit, 0) << r.err;
    // get adds exactly one line feed, so the trailing blank of " a = b ; c " has to come back in
    // front of it.
    EXPECT_EQ(r.out, value + "\n");
  }
}

TEST_F(IniCommand, ReadFailuresNameWhatIsMissing) {
  const std::string f = File();
  WriteFile(f, "[s]\nk=v\n");
  const std::string bad = File("bad.ini");
  // "[bad" has no "]" and stands before [t], so a search for "t" meets the broken header before it
  // can reach the section.
  WriteFile(bad, "[s]\nk=v\n[bad\n[t]\nx=1\n");
  const std::string missing = File("missing.ini");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> inMessage;
  };
  // Each row pairs a command with fragments its message must contain, so the wording between them
  // stays free. The "-h" row expects a missing key: after the action it is an ordinary argument,
  // not a request for help.
  const Case cases[] = {
      {{"get", missing, "s", "k"}, {missing, "No such file"}},
      {{"keys", missing, "s"}, {missing, "No such file"}},
      {{"sections", missing}, {missing, "No such file"}},
      {{"get", f, "s", "nokey"}, {"key \"nokey\"", "section \"s\"", f}},
      {{"get", f, "s", "-h"}, {"key \"-h\"", "section \"s\"", f}},
      {{"get", sandbox_.path("etcdir"), "s", "k"}, {sandbox_.path("etcdir"), "is a directory"}},
      {{"set", sandbox_.path("etcdir"), "s", "k", "v"},
       {sandbox_.path("etcdir"), "is a directory"}},
      {{"get", bad, "t", "x"}, {bad, "\"[\"", "\"]\"", "section \"t\""}},
      {{"keys", bad, "t"}, {bad, "\"[\"", "\"]\""}},
      {{"get", f, "absent", "k"}, {"section", f}},
      {{"keys", f, "absent"}, {"section", f}},
      {{"delete", f, "s", "nokey"}, {"key \"nokey\"", f}},
      {{"delete", missing, "s", "k"}, {missing, "No such file"}},
  };
  for (const Case& c : cases) {
    // A sections row has just two arguments, hence the size check before args[2] is used.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
    const Result r = Ini(c.args);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match at the start only, so this demands the prefix rather than
    // finding it anywhere.
    EXPECT_EQ(r.err.rfind("zkvqat ini: ", 0), 0u) << r.err;
    for (const std::string& part : c.inMessage)
      EXPECT_NE(r.err.find(part), std::string::npos) << "\"" << part << "\" not in: " << r.err;
  }
  // The rows include sets and deletes that fail, so the files are compared once more after all of
  // them.
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");
  EXPECT_EQ(ReadFile(bad), "[s]\nk=v\n[bad\n[t]\nx=1\n");
  // A failed delete, get or listing must not create the file it did not find.
  EXPECT_FALSE(Exists(missing));
}

TEST_F(IniCommand, BadInputIsRefusedAsUsageAndChangesNothing) {
  const std::string f = File();
  const std::string before = "[s]\nk=v\n";
  WriteFile(f, before);
  // 255 and 256 bytes lie on either side of the limit for section names and keys.
  const std::string name255(255, 'n');
  const std::string name256(256, 'n');
  struct Case {
    std::vector<std::string> args;
    const char* inMessage;
  };
  // Refused names are ones the file format would read back differently: "a=b" would split at its
  // first "=", "s]x" would end the header early, ";k" would become a comment, and " k" would lose
  // its leading blank. A line feed would break one entry into two lines.
  const Case cases[] = {
      {{}, "no action"},
      {{"frobnicate", f}, "unknown action"},
      {{"--bogus", "get", f, "s", "k"}, "unknown option"},
      {{"get", f, "s"}, "wrong number"},
      {{"get", f, "s", "k", "extra"}, "wrong number"},
      {{"set", f, "s", "k"}, "wrong number"},
      {{"sections"}, "wrong number"},
      {{"delete", f}, "wrong number"},
      {{"get", "", "s", "k"}, "empty"},
      {{"set", f, name256, "k", "v"}, "section name too long: 256"},
      {{"set", f, "s", name256, "v"}, "key too long: 256"},
      {{"get", f, name256, "k"}, "section name too long"},
      {{"set", f, "s", "k", std::string(8193, 'v')}, "value too long: 8193"},
      {{"set", f, "s", "k", "two\nlines"}, "line feed"},
      {{"set", f, "s\n[x", "k", "v"}, "line feed"},
      {{"set", f, "s]x", "k", "v"}, "\"]\""},
      {{"set", f, "s", "a=b", "v"}, "\"=\""},
      {{"set", f, "s", "", "v"}, "empty"},
      {{"set", f, "s", " k", "v"}, "space"},
      {{"set", f, "s", ";k", "v"}, "\";\""},
      {{"set", f, "s", "[k", "v"}, "\"[\""},
      {{"set", f + "/", "s", "k", "v"}, "does not name a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inMessage);
    const Result r = Ini(c.args);
    // Status 2 marks a refusal of the arguments, as opposed to 1 for a lookup that failed.
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
  }
  // The longest names are fine.
  EXPECT_EQ(Ini({"set", f, name255, name255, "v"}).exit, 0);
  EXPECT_EQ(Ini({"get", f, name255, name255}).out, "v\n");
  // This one comparison serves two ends: the text starts with the untouched original, so none of
  // the refused rows wrote anything, and the 255-byte names are stored whole in a new section.
  EXPECT_EQ(ReadFile(f), before + "\n[" + name255 + "]\n" + name255 + "=v\n");
}

TEST_F(IniCommand, DeleteRemovesAKeyOrASection) {
  const std::string f = File();
  // The comment line inside [s], the blank lines between sections and the keyless [u] at the end
  // each test what a deletion takes along and what it leaves.
  WriteFile(f, "[s]\nk=1\n;c\nj=2\n\n[t]\nx=1\n\n[u]\n");
  Result r = Ini({"delete", f, "s", "k"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // Only the line of "k" goes; the ";c" that followed it stays.
  EXPECT_EQ(ReadFile(f), "[s]\n;c\nj=2\n\n[t]\nx=1\n\n[u]\n");
  r = Ini({"delete", f, "t"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The blank line after "x=1" goes with section [t], so one blank line remains between [s] and
  // [u].
  EXPECT_EQ(ReadFile(f), "[s]\n;c\nj=2\n\n[u]\n");
  // A section without keys is deleted too.
  r = Ini({"delete", f, "u"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The blank line ahead of [u] counts as part of [s] and therefore stays at the end of the file.
  EXPECT_EQ(ReadFile(f), "[s]\n;c\nj=2\n\n");
  // Section "t" went two steps earlier, so deleting it again is a failure and not a silent
  // success.
  r = Ini({"delete", f, "t"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("section \"t\" not found"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(f), "[s]\n;c\nj=2\n\n");
}

TEST_F(IniCommand, ListsNamesOnePerLine) {
  const std::string f = File();
  // Holds an empty section name, a line without "=", a key with blanks around it, and section "a"
  // twice.
  WriteFile(f, "; comment\n[a]\nk1=1\n k2 = 2\nnot a key\n[]\n[b]\n[a]\nk3=3\n");
  Result r = Ini({"sections", f});
  EXPECT_EQ(r.exit, 0) << r.err;
  // The empty name does not end the list; duplicates are listed in order.
  EXPECT_EQ(r.out, "a\n\nb\na\n");
  r = Ini({"keys", f, "a"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // Blanks before a key are dropped but those before "=" are kept, so " k2 = 2" gives "k2 ". "not
  // a key" has no "=" and is left out, and so is k3, since only the first [a] is read.
  EXPECT_EQ(r.out, "k1\nk2 \n");
  // A section without keys and a file without sections list nothing.
  r = Ini({"keys", f, "b"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "");
  WriteFile(f, "");
  r = Ini({"sections", f});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
}

// --json lists the same names as a JSON array; names are bytes, escaped
// where JSON needs it, and bytes that are no UTF-8 become U+FFFD.
TEST_F(IniCommand, ListsNamesAsJson) {
  const std::string f = File();
  WriteFile(f,
            "[a]\nk1=1\nq\"uote=2\nback\\slash=3\ntab\tand\x01=4\n[]\n[caf\xc3\xa9]\n"
            "[bad\xff\xc3]\n[b]\n");
  const struct {
    std::vector<std::string> args;
    const char* canonical;
  } cases[] = {
      {{"--json", "sections", f}, R"(["a", "", "caf\u00e9", "bad\ufffd\ufffd", "b"])"},
      {{"--json", "keys", f, "a"}, R"(["k1", "q\"uote", "back\\slash", "tab\tand\u0001"])"},
      {{"--no-wait", "--json", "keys", f, "b"}, "[]"},
      {{"--json", "keys", f, "caf\xc3\xa9"}, "[]"},
  };
  for (const auto& c : cases) {
    // args[1] is "--json" in the row that starts with --no-wait, so the last argument is added to
    // tell the rows apart.
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const Result r = Ini(c.args);
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(zkvqat_test::CanonicalJson(sandbox_.root(), r.out), c.canonical) << r.out;
  }
  WriteFile(f, "");
  // With no sections the JSON form still prints an array, where the plain listing prints nothing.
  EXPECT_EQ(zkvqat_test::CanonicalJson(sandbox_.root(), Ini({"--json", "sections", f}).out), "[]");

  // Only the listing actions print JSON.
  const Result get = Ini({"--json", "get", f, "a", "k1"});
  EXPECT_EQ(get.exit, 2);
  EXPECT_EQ(get.err, "zkvqat ini: --json applies to sections and keys only\n");
}

TEST_F(IniCommand, ListsLongerThanTheFirstBufferArriveWhole) {
  const std::string f = File();
  std::string text, expected;
  // Names are 201 to 203 bytes long, which makes 40690 bytes of output with the line feeds. The
  // leading number makes each name unique, so a lost, repeated or misplaced one shows.
  for (int i = 0; i < 200; ++i) {
    const std::string name = std::to_string(i) + std::string(200, 's');
    text += "[" + name + "]\n";
    expected += name + "\n";
  }
  WriteFile(f, text);
  const Result r = Ini({"sections", f});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

TEST_F(IniCommand, AFailedChangeLeavesTheFileAsItWas) {
  // The header without "]" stops the rewrite before the section is found;
  // neither the file nor its directory may show a trace of the attempt.
  const std::string f = File();
  const std::string before = "[s]\nk=v\n[bad\n[t]\nx=1\n";
  WriteFile(f, before);
  // Taken after the file is written, so any extra entry later, such as a leftover temporary file,
  // is a difference.
  const auto listing = Listing(sandbox_.path("etcdir"));
  // "x" exists behind the broken header and "y" does not, so both replacing a key and adding one
  // are tried.
  for (const auto& args : {std::vector<std::string>{"set", f, "t", "x", "2"},
                           std::vector<std::string>{"set", f, "t", "y", "2"}}) {
    const Result r = Ini(args);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find(f), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(f), before);
    EXPECT_EQ(Listing(sandbox_.path("etcdir")), listing);
  }
}

TEST_F(IniCommand, NoWaitFailsWhileAnotherProcessHoldsTheLock) {
  const std::string f = File();
  WriteFile(f, "[s]\nk=v\n");
  // The test process calls the library itself here, so it attaches to the sandbox before it
  // creates the lock.
  ASSERT_TRUE(sandbox_.Attach());
  auto* lock = SUPTMiscFileLockCreate(f.c_str());
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(SUPTMiscFileLock(lock, 1), 1);
  // get is included because reading takes the lock too, not just writing.
  for (const auto& args : {std::vector<std::string>{"--no-wait", "get", f, "s", "k"},
                           std::vector<std::string>{"--no-wait", "set", f, "s", "k", "w"}}) {
    const Result r = Ini(args);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("locked"), std::string::npos) << r.err;
  }
  SUPTMiscFileUnLock(lock);
  SUPTMiscFileLockDestroy(lock);
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");
  // The same get now succeeds, which ties the earlier failures to the held lock and not to the
  // option or the file.
  const Result r = Ini({"--no-wait", "get", f, "s", "k"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "v\n");
}

TEST_F(IniCommand, SaysWhenTheInstallationLacksAnIpcDirectory) {
  const std::string f = File();
  WriteFile(f, "[s]\nk=v\n");
  // The registry can be read but has no entry for the directory; the next two steps replace this
  // state with no registry at all, then with an entry that leads nowhere.
  Sandbox::WriteRegistry("other.key=1\n");
  Result r = Ini({"get", f, "s", "k"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("/etc/qmreg.cfg gives no IPC directory"), std::string::npos) << r.err;

  ASSERT_EQ(unlink("/etc/qmreg.cfg"), 0);
  r = Ini({"get", f, "s", "k"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("/etc/qmreg.cfg cannot be read (No such file or directory)"),
            std::string::npos)
      << r.err;

  // The tool looks for ".ipc" below the configured path; "elsewhere" is never created, so the
  // message has to name that full path.
  Sandbox::WriteRegistry("plovik.vardatapath=" + sandbox_.path("elsewhere") + "\n");
  r = Ini({"set", f, "s", "k", "w"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find(sandbox_.path("elsewhere") + "/.ipc"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
  // The set fails before it touches the INI file, although the file itself could be written.
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");
}

}  // namespace
