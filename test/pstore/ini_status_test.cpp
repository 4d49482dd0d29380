// ini_status_test.cpp - the statuses of the INI engine for bad input and
// failing files, the recovery from a leftover backup before every access,
// and the stream building blocks on their own.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>
#include <zkvqat/suptmisc.h>

#include "pstore/ini_fixture.hpp"
#include "support/child.hpp"
#include "support/lock_holder.hpp"

namespace zkvqat_test {
namespace {

using IniStatus = IniTest;

// The size passed with a value must be its length plus one for the null, so "v" goes with 2, and
// without a value it must be 0. The cases call the library function directly to be able to pass
// sizes that do not match.
TEST_F(IniStatus, WriteRejectsBadArguments) {
  const std::string p = path();
  Spit(p, "[s]\nk=1\n");
  // Section and key names may have up to 255 characters. The name of 256 must be refused, and the
  // one of 255 is written at the end of the test to show that the limit is exact.
  const std::string name255(255, 'n'), name256(256, 'n');
  const std::string value8192(8192, 'v');
  const std::string inNewDir = path("newdir/app.ini");
  // The cases about the content of values and names carry matching sizes, so that the content is
  // what gets refused. For example "1\n[t]\nx=2" has 9 characters and is passed with 10. If such a
  // value were written, it would add a section t to the file.
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    uint32_t size;
    const char* path;
    int32_t status;
  } cases[] = {
      {"null section", nullptr, "k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"null path", "s", "k", "v", 2, nullptr, SM_STATUS_BAD_ARGUMENT},
      {"empty path", "s", "k", "v", 2, "", SM_STATUS_BAD_ARGUMENT},
      {"section of 256", name256.c_str(), "k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key of 256", "s", name256.c_str(), "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"path ending in /", "s", "k", "v", 2, "dir/", SM_STATUS_BAD_ARGUMENT},
      {"size above 8193", "s", "k", value8192.c_str(), 8194, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      {"size too small", "s", "k", "vv", 2, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      {"size too large", "s", "k", "v", 3, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      {"size 0 with a value", "s", "k", "v", 0, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      {"size without value", "s", "k", nullptr, 1, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      // The order of the checks: arguments, lengths, sizes, then the path's shape.
      {"null section, bad size", nullptr, "k", "v", 9, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key of 256, bad size", "s", name256.c_str(), nullptr, 1, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"path ending in /, bad size", "s", "k", "v", 3, "dir/", SM_STATUS_BAD_DATA_SIZE},
      // Text that would change the file's structure, or names no reader
      // finds: refused for writes and deletions alike.
      {"value with a line feed", "s", "k", "1\n[t]\nx=2", 10, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"value ending in a line feed", "s", "k", "1\n", 3, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"empty key", "s", "", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key with =", "s", "k=1", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key with a line feed", "s", "x\nk", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after a space", "s", " k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after a tab", "s", "\tk", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after ;", "s", ";k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after #", "s", "#k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after a carriage return", "s", "\r;k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"key after [", "s", "[k]", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"deleting a key with =", "s", "k=1", nullptr, 0, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"section with ]", "s]x", "k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"section with a line feed", "s]\n[s", "k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"section with a line feed only", "x\ny", "k", "v", 2, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      {"deleting a section with ]", "s]", nullptr, nullptr, 0, p.c_str(), SM_STATUS_BAD_ARGUMENT},
      // ... told after the lengths and sizes, before the directory is made.
      {"empty key, bad size", "s", "", "v", 3, p.c_str(), SM_STATUS_BAD_DATA_SIZE},
      {"section with ], key of 256", "s]", name256.c_str(), "v", 2, p.c_str(),
       SM_STATUS_BAD_ARGUMENT},
      {"key with =, missing directory", "s", "k=1", "v", 2, inNewDir.c_str(),
       SM_STATUS_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteINIFileValue_astring(c.section, c.key, c.value, c.size, c.path, 1), c.status)
        << c.what;
  }
  // None of the refused calls may have touched the file, and the missing directory of the last
  // case must not have been made, since the names are checked before that step.
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");
  EXPECT_FALSE(Exists(path("newdir")));
  EXPECT_EQ(Write(name255.c_str(), name255.c_str(), "v", p), SM_STATUS_SUCCESS);
}

// Names and values next to the refused ones are written and read back.
TEST_F(IniStatus, WriteAcceptsWhatReadersFindAgain) {
  const std::string p = path();
  // The characters refused elsewhere are harmless in these places: a bracket, semicolon or hash
  // after the first character of a key, an opening bracket inside a section name, and an equals
  // sign or carriage return within a value, because the first equals sign ends the key.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"", "k", "v"},          {" a [b ", "k", "v"}, {"s", "k ;#[]", "v"},
      {"s", "k", " =[t]\r;x"}, {"s", "k\r", ""},
  };
  for (const Case& c : cases) {
    // The first write adds the key and the second has to find that same line again to replace it,
    // so the names pass through both ways of writing before they are read back.
    EXPECT_EQ(Write(c.section, c.key, c.value, p), SM_STATUS_SUCCESS) << c.section << c.key;
    EXPECT_EQ(Write(c.section, c.key, c.value, p), SM_STATUS_SUCCESS) << c.section << c.key;
    const ReadResult r = Read(c.section, c.key, p);
    EXPECT_EQ(r.status, SM_STATUS_SUCCESS) << c.section << c.key;
    EXPECT_EQ(r.text, c.value) << c.section << c.key;
  }
}

TEST_F(IniStatus, ReadRejectsBadArguments) {
  const std::string p = path();
  Spit(p, "[s]\nk=1\n");
  char buf[16];
  // The size goes in as the capacity of the buffer and comes back as the size of the result, so it
  // has to be set before a call.
  uint32_t size = sizeof buf;
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", nullptr, &size, nullptr, 0, p.c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, nullptr, nullptr, 0, p.c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, nullptr, 1),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, "", 1),
            SM_STATUS_BAD_ARGUMENT);
  // With a capacity of 0 there is no room even for a terminating null.
  size = 0;
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, p.c_str(), 1),
            SM_STATUS_BAD_ARGUMENT);
}

TEST_F(IniStatus, FilesThatCannotBeReadOrMade) {
  // A plain file used as a directory component makes the path below it impossible to open, which
  // must give the same status as a file that is missing.
  Spit(path("plain"), "x");
  mkdir(path("dir.ini").c_str(), 0755);
  // Missing files and files below a plain file cannot be opened; no default.
  for (const std::string& p : {path("missing.ini"), path("plain/x.ini")}) {
    // A default is passed although it must not arrive: it is delivered when the file could be
    // opened but the value was not found or not readable, as FailedReadsDeliverTheDefault shows,
    // and not when the open fails.
    const ReadResult r = Read("s", "k", p, 10, "abc", 4);
    EXPECT_EQ(r.status, SM_STATUS_FILE_OPEN_FAILED) << p;
    EXPECT_EQ(r.text, "") << "buffer untouched: " << p;
  }
  // A directory opens but cannot be read.
  EXPECT_EQ(Read("s", "k", path("dir.ini"), 10, "abc", 4).status, SM_STATUS_FILE_READ_FAILED);
  EXPECT_EQ(Read(nullptr, nullptr, path("dir.ini")).status, SM_STATUS_FILE_READ_FAILED);
  // A write first reads what is there, so for a directory it fails with the status of the read.
  EXPECT_EQ(Write("s", "k", "v", path("dir.ini")), SM_STATUS_FILE_READ_FAILED);
  // Only the last directory component is made.
  EXPECT_EQ(Write("s", "k", "v", path("a/b/x.ini")), SM_STATUS_UNSUCCESSFUL);
  // Directory "a" does not exist yet, so "a/b" could not be made above. Here "a" is the last
  // component of the directory path, and the write makes it together with the file.
  EXPECT_EQ(Write("s", "k", "v", path("a/x.ini")), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(path("a/x.ini")), "[s]\nk=v\n");
}

// A read-only bind mount stands for a directory that cannot be written (the
// tests run with every privilege inside their namespaces).
class ReadOnlyDir : public IniTest {
 protected:
  // The file must be written before the directory becomes read-only. Two mount calls are needed
  // because Linux ignores the read-only flag while it makes a bind mount: the first call turns the
  // directory into a mount of its own, and the second one remounts that as read-only.
  void SetUp() override {
    IniTest::SetUp();
    dir_ = path("ro");
    mkdir(dir_.c_str(), 0755);
    Spit(dir_ + "/app.ini", "[s]\nk=1\n");
    if (mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      GTEST_SKIP() << "cannot mount read-only here";
    mounted_ = true;
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the directory tree at once, even if something still uses
    // it.
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  std::string dir_;
  // Set once both mount calls have succeeded, and read by TearDown to decide whether there is a
  // mount to remove.
  bool mounted_ = false;
};

// Replacing a key, adding a section and making a new file all need to create or open a file for
// writing in this directory, so the three report the same status. Reading needs no such file and
// still works.
TEST_F(ReadOnlyDir, WritesFailAndLeaveTheFile) {
  EXPECT_EQ(Write("s", "k", "2", dir_ + "/app.ini"), SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(Write("t", "k", "2", dir_ + "/app.ini"), SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(Write("s", "k", "2", dir_ + "/new.ini"), SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(Slurp(dir_ + "/app.ini"), "[s]\nk=1\n");
  EXPECT_EQ(Read("s", "k", dir_ + "/app.ini").text, "1");
}

TEST_F(IniStatus, ALockHeldElsewhereIsNotWaitedForWithoutTheWaitFlag) {
  const std::string p = path();
  Spit(p, "[s]\nk=1\n");
  // The holder takes the library's own lock for the same path, so it competes with the calls below
  // exactly as another user of the file would. It returns 1 if it cannot get the lock, which the
  // check of Join at the end would show.
  LockHolder holder([&p](const LockHolder::Signals& s) {
    OSSyncInfo* lock = SUPTMiscFileLockCreate(p.c_str());
    if (lock == nullptr || SUPTMiscFileLock(lock, 1) != 1) return 1;
    s.Held();
    s.AwaitRelease();
    SUPTMiscFileUnLock(lock);
    SUPTMiscFileLockDestroy(lock);
    return 0;
  });
  // Without this wait the calls below could run before the lock is taken and would then succeed.
  ASSERT_TRUE(holder.WaitHeld());
  char buf[16];
  uint32_t size = sizeof buf;
  // The last argument is the wait flag. With 0 a lock that is taken makes the call return at once
  // with SM_STATUS_LOCK_FAILED, and with 1 the call would wait here until the holder lets go.
  EXPECT_EQ(WriteINIFileValue_astring("s", "k", "2", 2, p.c_str(), 0), SM_STATUS_LOCK_FAILED);
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, p.c_str(), 0),
            SM_STATUS_LOCK_FAILED);
  // Bad arguments are told before the lock is tried.
  EXPECT_EQ(WriteINIFileValue_astring("s", "k", "2", 3, p.c_str(), 0), SM_STATUS_BAD_DATA_SIZE);
  // The size of 3 matches the text "2\n", so the status comes from the line feed, which shows that
  // the content too is checked before the lock.
  EXPECT_EQ(WriteINIFileValue_astring("s", "k", "2\n", 3, p.c_str(), 0), SM_STATUS_BAD_ARGUMENT);
  size = 0;
  EXPECT_EQ(ReadINIFileValue_astring("s", "k", buf, &size, nullptr, 0, p.c_str(), 0),
            SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");
  holder.Release();
  // Release merely tells the holder to go on, and it may not have unlocked yet. The wait flag
  // makes this write wait for the unlock instead of failing by chance.
  EXPECT_EQ(WriteINIFileValue_astring("s", "k", "2", 2, p.c_str(), 1), SM_STATUS_SUCCESS);
  EXPECT_TRUE(ExitedCleanly(holder.Join()));
  EXPECT_EQ(Read("s", "k", p).text, "2");
}

// A lock that cannot be made gives SM_STATUS_NO_MEMORY, unlike SM_STATUS_LOCK_FAILED for one that
// exists but is held. Neither a read nor a write may go on without it, even though the file itself
// could be opened.
TEST(IniWithoutIpc, NoLockMeansNoAccess) {
  Sandbox box;  // not attached: named objects cannot be made
  const std::string p = box.path("app.ini");
  Spit(p, "[s]\nk=1\n");
  EXPECT_EQ(Write("s", "k", "2", p), SM_STATUS_NO_MEMORY);
  EXPECT_EQ(Read("s", "k", p).status, SM_STATUS_NO_MEMORY);
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");
}

TEST_F(IniStatus, ABareFileNameLivesInTheWorkingDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The working directory belongs to the whole process, so it has to be put back for the tests
  // that follow. The checks up to that point use EXPECT, which does not leave the test early when
  // it fails.
  ASSERT_EQ(chdir(box_.root().c_str()), 0);
  EXPECT_EQ(Write("s", "k", "1", "bare.ini"), SM_STATUS_SUCCESS);
  // The first write makes the file and the second one replaces it, so a name without a directory
  // is tried for both.
  EXPECT_EQ(Write("s", "k", "2", "bare.ini"), SM_STATUS_SUCCESS);
  EXPECT_EQ(Read("s", "k", "bare.ini").text, "2");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(Slurp(path("bare.ini")), "[s]\nk=2\n");
}

// A backup next to the file is what an interrupted replacement leaves; every
// access moves it back over the file first.
TEST_F(IniStatus, EveryAccessRecoversALeftoverBackupFirst) {
  const std::string p = path("app.ini");
  // The backup has the name of the file with its extension replaced: app.ini goes with app.bak.
  const std::string bak = path("app.bak");
  // Each access must see the contents of the backup, even if a newer file exists. The two texts
  // differ in the value of k, in the key x and in the section t, so value reads, key lists and
  // section lists can each tell which file was used.
  struct Access {
    const char* what;
    bool fileToo;  // the replacement finished (SM_STATUS_FILE_DELETE_FAILED) or stopped before it
    std::function<void()> run;
  } accesses[] = {
      {"value read", true, [&] { EXPECT_EQ(Read("s", "k", p).text, "old"); }},
      {"value read, no file", false, [&] { EXPECT_EQ(Read("s", "k", p).text, "old"); }},
      {"section list", true,
       [&] { EXPECT_EQ(Read(nullptr, nullptr, p).text, std::string("s\0\0", 3)); }},
      {"key list", false, [&] { EXPECT_EQ(Read("s", nullptr, p).text, std::string("k\0\0", 3)); }},
      {"write", true,
       [&] {
         // The new key lands in the recovered text, while k=new, x=1 and section t of the newer
         // file are gone. That shows that the backup was moved back before the write read the
         // file.
         EXPECT_EQ(Write("s", "j", "1", p), SM_STATUS_SUCCESS);
         EXPECT_EQ(Slurp(p), "[s]\nk=old\nj=1\n");
       }},
      {"write, no file", false,
       [&] {
         EXPECT_EQ(Write("s", "j", "1", p), SM_STATUS_SUCCESS);
         EXPECT_EQ(Slurp(p), "[s]\nk=old\nj=1\n");
       }},
  };
  for (const Access& a : accesses) {
    SCOPED_TRACE(a.what);
    DelFile(p.c_str());
    if (a.fileToo) Spit(p, "[s]\nk=new\nx=1\n[t]\n");
    Spit(bak, "[s]\nk=old\n");
    // The backup starts with mode 0600 and the file must end with 0664, for reads too, so the
    // recovery has to set the mode and not just rename the backup.
    chmod(bak.c_str(), 0600);
    a.run();
    EXPECT_FALSE(Exists(bak));
    EXPECT_EQ(ModeOf(p), 0664u);
  }
}

// UpdateValue gets the name of its temporary file from the caller and must create that file anew.
// If the name is taken, by a file or by a symbolic link, it fails and leaves both the INI file and
// the file found there unchanged.
TEST_F(IniStatus, UpdateValueNeverReusesAnExistingTemporaryName) {
  const std::string p = path();
  Spit(p, "[s]\nk=1\n");
  Spit(path("taken"), "someone else's");
  Spit(path("victim"), "keep");
  // If the link were followed, the new text would overwrite the file it points to. The contents of
  // "victim" are checked below for that reason.
  ASSERT_EQ(symlink(path("victim").c_str(), path("link").c_str()), 0);
  EXPECT_EQ(UpdateValue("s", "k", "2", p.c_str(), path("taken").c_str()),
            SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(UpdateValue("s", "k", "2", p.c_str(), path("link").c_str()),
            SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(Slurp(path("taken")), "someone else's");
  EXPECT_EQ(Slurp(path("victim")), "keep");
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");

  // There is no file to read, so the call fails, and it must not leave the temporary file it was
  // allowed to create.
  EXPECT_EQ(UpdateValue("s", "k", "2", path("missing").c_str(), path("tmp").c_str()),
            SM_STATUS_FILE_OPEN_FAILED);
  EXPECT_FALSE(Exists(path("tmp")));
  // This umask would reduce a file created with 0664 to 0600. The expected 0664 therefore holds
  // only if the mode is set explicitly, whatever the umask of the caller.
  const mode_t old = umask(077);
  EXPECT_EQ(UpdateValue("s", "k", "2", p.c_str(), path("tmp").c_str()), SM_STATUS_SUCCESS);
  umask(old);
  EXPECT_EQ(Slurp(p), "[s]\nk=2\n");
  EXPECT_EQ(ModeOf(p), 0664u);
  EXPECT_FALSE(Exists(path("tmp")));
  EXPECT_EQ(UpdateValue(nullptr, "k", "2", p.c_str(), path("tmp").c_str()), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(UpdateValue("s", "k", "2", p.c_str(), nullptr), SM_STATUS_BAD_ARGUMENT);
}

// A replacement that fails before the file was moved aside leaves the file
// as it was and no temporary file behind.  A directory named like the
// backup makes the move fail.
TEST_F(IniStatus, AFailedReplacementLeavesNoTemporaryFile) {
  const std::string p = path("app.ini");
  Spit(p, "[s]\nk=1\n");
  // A file cannot be renamed over a directory, and the entry put into this one also keeps it from
  // being removed as an empty directory.
  mkdir(path("app.bak").c_str(), 0755);
  Spit(path("app.bak/x"), "x");
  EXPECT_EQ(Write("s", "k", "2", p), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");
  // The same failure through UpdateValue, where the name of the temporary file is known and its
  // absence can be checked directly.
  EXPECT_EQ(UpdateValue("s", "k", "2", p.c_str(), path("tmp").c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_FALSE(Exists(path("tmp")));
  EXPECT_EQ(EntriesIn(box_.root()), 2) << "only app.ini and app.bak";
}

// A missing key or value counts as a wrong size and a missing section or path as a bad argument.
// The first two must be told before the file is created.
TEST_F(IniStatus, AppendValueStatuses) {
  mkdir(path("dir").c_str(), 0755);
  EXPECT_EQ(AppendValue("s", "k", nullptr, path().c_str()), SM_STATUS_BAD_DATA_SIZE);
  EXPECT_EQ(AppendValue("s", nullptr, "v", path().c_str()), SM_STATUS_BAD_DATA_SIZE);
  EXPECT_FALSE(Exists(path()));
  EXPECT_EQ(AppendValue("s", "k", "v", path("dir").c_str()), SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_EQ(AppendValue(nullptr, "k", "v", path().c_str()), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(AppendValue("s", "k", "v", nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(AppendValue("s", "k", "v", path().c_str()), SM_STATUS_SUCCESS);
  // AppendValue does not look for the section but adds a new one at the end, after an empty line
  // if the file already has text. Value readers stop at the first section of a name, so they would
  // find v and not w; a caller has to know that the section is not there yet.
  EXPECT_EQ(AppendValue("s", "k", "w", path().c_str()), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(path()), "[s]\nk=v\n\n[s]\nk=w\n");
}

// Three results matter to the callers: a header, a line that is no header, and a line that opens a
// header but does not close it. In the last case the name holds the text after the bracket without
// the line feed, and for a line that is no header it is empty.
TEST(ParseForSection, TellsHeadersFromOtherLines) {
  struct Case {
    std::string line;
    int32_t status;
    std::string name;
  } cases[] = {
      {"[a]\n", SM_STATUS_SUCCESS, "a"},
      {" \t[ b ]x\n", SM_STATUS_SUCCESS, " b "},
      {"[]", SM_STATUS_SUCCESS, ""},
      {"[bad\n", SM_STATUS_FILE_READ_FAILED, "bad"},
      {"k=v\n", SM_STATUS_UNSUCCESSFUL, ""},
      {";[a]\n", SM_STATUS_UNSUCCESSFUL, ""},
      {"[" + std::string(300, 'n') + "]\n", SM_STATUS_SUCCESS, std::string(255, 'n')},
      {"[" + std::string(300, 'n') + "\n", SM_STATUS_FILE_READ_FAILED, std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    // The function needs room for 256 bytes, as longer names are cut to 255 characters and a null.
    // The extra byte keeps its X unless something is written past that room: a name of 300
    // characters would reach it if it were not cut.
    char name[257];
    std::memset(name, 'X', sizeof name);
    EXPECT_EQ(ParseForSection(c.line.c_str(), name), c.status) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(name[256], 'X') << "nothing past the 256 bytes: " << c.line;
  }
  char name[256];
  EXPECT_EQ(ParseForSection(nullptr, name), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ParseForSection("[a]", nullptr), SM_STATUS_BAD_ARGUMENT);
}

// Streams over real files, as the engine uses them.
class Streams : public ::testing::Test {
 protected:
  // Each call opens a new temporary file and overwrites in_, so a test has to close the previous
  // stream before it calls In again.
  FILE* In(const std::string& text) {
    in_ = std::tmpfile();
    std::fputs(text.c_str(), in_);
    std::rewind(in_);
    return in_;
  }
  // Reading to the end leaves the position there, so later writes append. Out therefore returns
  // the text written since the start of the test, not just that of the last call.
  std::string Out() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    // The character is kept as an int, so that a byte of 0xFF is not mistaken for EOF.
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // A stream left in in_ is closed here, so a test that closes it must have opened another by the
  // time it ends, or it would be closed twice.
  void TearDown() override {
    if (in_) std::fclose(in_);
    std::fclose(out_);
    std::fclose(readOnly_);
  }
  FILE* in_ = nullptr;
  FILE* out_ = std::tmpfile();
  FILE* readOnly_ = std::fopen("/dev/null", "r");  // every write to it fails
};

TEST_F(Streams, FindSectionCopiesUpToTheHeader) {
  EXPECT_EQ(FindSectionInclusive("s", In("a\n[t]\n[s]\nk=1\n"), out_, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(Out(), "a\n[t]\n");
  // The position follows from the lines read: "a\n" has 2 bytes and the two headers have 4 each,
  // which makes 10. The next read from the stream gets the first line of the section.
  EXPECT_EQ(std::ftell(in_), 10) << "positioned after the header";
  std::fclose(in_);
  // FindSection copies the header as well, while the call to FindSectionInclusive with 0 left it
  // out. The expected text below starts with the output of that first call.
  EXPECT_EQ(FindSection("s", In("a\n[s]\nk=1\n"), out_), SM_STATUS_SUCCESS);
  EXPECT_EQ(Out(), "a\n[t]\na\n[s]\n");
  std::fclose(in_);
  EXPECT_EQ(FindSection("x", In("a\n[s]\n"), out_), SM_STATUS_END_OF_FILE);
  std::fclose(in_);
  EXPECT_EQ(FindSection("s", In("[bad\n[s]\n"), out_), SM_STATUS_FILE_READ_FAILED);
  std::fclose(in_);
  EXPECT_EQ(FindSection("s", In("a\n[s]\n"), readOnly_), SM_STATUS_FILE_WRITE_FAILED);
  EXPECT_EQ(FindSection(nullptr, in_, out_), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(FindSection("s", nullptr, out_), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(FindSection("s", in_, nullptr), SM_STATUS_BAD_ARGUMENT);
}

// The range runs from the first offset up to but not including the second, so 2 and 5 give "234".
// Its end may not lie behind the current position of the input, here 8, and that position must be
// the same after the call, even after a failed write.
TEST_F(Streams, RewindReadThenWriteCopiesARangeBehindThePosition) {
  FILE* in = In("0123456789");
  std::fseek(in, 8, SEEK_SET);
  EXPECT_EQ(RewindReadThenWrite(in, out_, 2, 5), SM_STATUS_SUCCESS);
  EXPECT_EQ(Out(), "234");
  EXPECT_EQ(std::ftell(in), 8);
  EXPECT_EQ(RewindReadThenWrite(in, out_, 5, 2), SM_STATUS_INVALID_PARAMETER);
  // An end of 9 lies within the 10 bytes of the file but past the position 8, so it is refused.
  EXPECT_EQ(RewindReadThenWrite(in, out_, 2, 9), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RewindReadThenWrite(in, out_, -1, 2), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(RewindReadThenWrite(in, readOnly_, 2, 5), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(std::ftell(in), 8);
  EXPECT_EQ(RewindReadThenWrite(nullptr, out_, 2, 5), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(RewindReadThenWrite(in, nullptr, 2, 5), SM_STATUS_BAD_ARGUMENT);
}

TEST_F(Streams, SectionRewritersReportFailedWrites) {
  // These streams start inside a section, after its header, which is where FindSection leaves its
  // input.
  EXPECT_EQ(FindKeyUpdateValue("k", "2", In("k=1\nj=2\n"), readOnly_, 0),
            SM_STATUS_FILE_WRITE_FAILED);
  std::fclose(in_);
  EXPECT_EQ(FindNextSectionAndDump(In("k=1\n[t]\n"), readOnly_), SM_STATUS_FILE_WRITE_FAILED);
  std::fclose(in_);
  // The key is missing from this section, so its line is added after j=1 and before the comment
  // that stands ahead of the next header. The rest of the input, with the header and the lines
  // after it, is copied unchanged.
  EXPECT_EQ(FindKeyUpdateValue("k", "2", In("j=1\n;c\n[t]\nx=1\n"), out_, 0), SM_STATUS_SUCCESS);
  EXPECT_EQ(Out(), "j=1\nk=2\n;c\n[t]\nx=1\n");
  EXPECT_EQ(FindKeyUpdateValue(nullptr, "2", in_, out_, 0), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(FindNextSectionAndDump(nullptr, out_), SM_STATUS_BAD_ARGUMENT);
}

TEST_F(Streams, ReadersRejectMissingArguments) {
  char buf[16];
  uint32_t size = sizeof buf;
  FILE* in = In("[s]\nk=1\n");
  EXPECT_EQ(GetValue(nullptr, "k", buf, &size, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetValue("s", nullptr, buf, &size, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetValue("s", "k", nullptr, &size, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetValue("s", "k", buf, nullptr, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetValue("s", "k", buf, &size, nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetAllSections(nullptr, &size, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetAllSections(buf, &size, nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetAllKeys(nullptr, buf, &size, in), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetAllKeys("s", buf, nullptr, in), SM_STATUS_BAD_ARGUMENT);
  // The refused calls must leave the stream usable and the capacity at 16, so the same arguments
  // now find the value. The size becomes 2, for "1" and its null.
  EXPECT_EQ(GetValue("s", "k", buf, &size, in), SM_STATUS_SUCCESS);
  EXPECT_STREQ(buf, "1");
  EXPECT_EQ(size, 2u);
}

// A file named like its own backup is no leftover to recover, and replacing
// it must not delete the new contents.
TEST_F(IniStatus, AFileNamedLikeABackupKeepsItsValues) {
  // Replacing the extension of this name with .bak gives the same name, so the file and its backup
  // would be one. The second and third writes matter most, as they replace a file that already
  // exists.
  const std::string p = path("data.bak");
  EXPECT_EQ(Write("s", "k", "1", p), SM_STATUS_SUCCESS);
  EXPECT_EQ(Write("s", "k", "2", p), SM_STATUS_SUCCESS);
  EXPECT_EQ(Write("s", "j", "3", p), SM_STATUS_SUCCESS);
  EXPECT_EQ(Read("s", "k", p).text, "2");
  EXPECT_EQ(Slurp(p), "[s]\nk=2\nj=3\n");
}

// A file directly under the root directory gets its temporary file there,
// not in the working directory (which may be elsewhere, or read-only as
// here).  The child runs inside the sandbox as its root; the IPC directory
// is made again at the path the library took from the registry.
TEST_F(IniStatus, AFileUnderTheRootHasItsTemporaryFileThere) {
  const std::string root = box_.root();
  // After the chroot a path starts at the sandbox, so the directory the library knows as root +
  // "/.ipc" has to exist at root + root + "/.ipc" as seen from outside. With a root of /tmp/x that
  // is /tmp/x/tmp/x/.ipc.
  std::filesystem::create_directories(root + root + "/.ipc");
  Spit(root + root + "/.ipc/.sharedipc", "");
  mkdir((root + "/ro").c_str(), 0755);
  ASSERT_EQ(mount((root + "/ro").c_str(), (root + "/ro").c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(
      mount(nullptr, (root + "/ro").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
      0);
  // A chroot holds for the whole process, so it is done in a child, and the test process keeps its
  // own root and working directory.
  const int status = RunInChild([&] {
    CHILD_CHECK(chroot(root.c_str()) == 0);
    // Changing the root does not move the working directory, so this step is needed to bring it
    // inside. In /ro a temporary file made in the working directory would fail, and the writes
    // below would not succeed.
    CHILD_CHECK(chdir("/ro") == 0);
    CHILD_CHECK(Write("s", "k", "1", "/top.ini") == SM_STATUS_SUCCESS);
    // The file exists by now, so this write has to replace it by way of a temporary file, which is
    // the case the test is about.
    CHILD_CHECK(Write("s", "k", "2", "/top.ini") == SM_STATUS_SUCCESS);
    CHILD_CHECK(Read("s", "k", "/top.ini").text == "2");
    return 0;
  });
  umount2((root + "/ro").c_str(), MNT_DETACH);
  EXPECT_TRUE(ExitedCleanly(status));
  // The file that the child called /top.ini is found below the sandbox directory when looked at
  // from outside.
  EXPECT_EQ(Slurp(root + "/top.ini"), "[s]\nk=2\n");
}

}  // namespace
}  // namespace zkvqat_test
