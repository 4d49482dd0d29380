// fileutil_test.cpp - the file and directory utilities: directory creation
// and removal, sizes, deletion, backup names, replacement through the backup
// and temporary names.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

// Exercises the file helpers against real files in a sandbox directory, checking both the returned
// status and what is left on disk. Helpers such as Spit, Slurp, Exists and ModeOf set up and
// inspect that state independently of the functions under test. The backup name rules are checked
// as plain strings first, and the replacement tests then rely on them: the old target moves to its
// backup name, the replacement takes its place, and the backup is deleted. The expected statuses
// tell a caller how far a failed replacement got.
class FileUtilTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return box_.path(name); }
  // Not attached in this fixture; the tests use only its directory and paths.
  Sandbox box_;
};

TEST_F(FileUtilTest, CreateDirMakesTheLastComponentOnly) {
  // With the mask cleared, the mode seen below is the one CreateDir asked for. Under a usual mask
  // of 022, a request for 0777 would also show up as 0755 and pass unnoticed.
  const mode_t old = umask(0);
  EXPECT_EQ(CreateDir(path("d").c_str()), SM_STATUS_SUCCESS);
  // The mask belongs to the whole process, so it is restored before later tests create files.
  umask(old);
  EXPECT_EQ(ModeOf(path("d")), 0755u);
  EXPECT_EQ(CreateDir(path("d").c_str()), SM_STATUS_SUCCESS) << "an existing directory";
  EXPECT_EQ(CreateDir(path("missing/d").c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_FALSE(Exists(path("missing")));
  Spit(path("file"), "x");
  EXPECT_EQ(CreateDir(path("file").c_str()), SM_STATUS_UNSUCCESSFUL) << "a file is no directory";
  EXPECT_EQ(CreateDir(nullptr), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(FileUtilTest, DelDirTellsItsFailuresApart) {
  mkdir(path("empty").c_str(), 0755);
  mkdir(path("full").c_str(), 0755);
  Spit(path("full/f"), "x");
  Spit(path("file"), "x");
  EXPECT_EQ(DelDir(path("empty").c_str()), SM_STATUS_SUCCESS);
  EXPECT_FALSE(Exists(path("empty")));
  // A directory with entries gets its own status and keeps its contents; deletion is not
  // recursive.
  EXPECT_EQ(DelDir(path("full").c_str()), SM_STATUS_BAD_OBJECT);
  EXPECT_TRUE(Exists(path("full/f")));
  EXPECT_EQ(DelDir(path("empty").c_str()), SM_STATUS_NOT_FOUND);
  EXPECT_EQ(DelDir(path("file").c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(DelDir(nullptr), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(FileUtilTest, SizesOfFilesAndStreams) {
  // The 99 is a marker: reading 0 afterwards proves that the failing call wrote the size rather
  // than leaving it alone.
  uint32_t size = 99;
  EXPECT_EQ(GetSizeOfFile(path("missing").c_str(), &size), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(size, 0u);
  Spit(path("empty"), "");
  size = 99;
  EXPECT_EQ(GetSizeOfFile(path("empty").c_str(), &size), SM_STATUS_SUCCESS);
  EXPECT_EQ(size, 0u);
  Spit(path("five"), "12345");
  EXPECT_EQ(GetSizeOfFile(path("five").c_str(), &size), SM_STATUS_SUCCESS);
  EXPECT_EQ(size, 5u);
  size = 99;
  EXPECT_EQ(GetSizeOfFile(nullptr, &size), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetSizeOfFile(path("five").c_str(), nullptr), SM_STATUS_UNSUCCESSFUL);

  FILE* fp = std::fopen(path("five").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  // From offset 2 only three bytes remain, so a result of 5 shows that the whole file is measured,
  // not the rest of the stream.
  std::fseek(fp, 2, SEEK_SET);
  EXPECT_EQ(GetStreamFileSize(fp), 5);
  EXPECT_EQ(std::ftell(fp), 2) << "the position is put back";
  std::fclose(fp);
  // Size and error status share one return value here, so a caller must tell the two apart.
  EXPECT_EQ(GetStreamFileSize(nullptr), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(FileUtilTest, DelFileDeletesReadOnlyFilesToo) {
  Spit(path("ro"), "x");
  chmod(path("ro").c_str(), 0444);
  EXPECT_EQ(DelFile(path("ro").c_str()), SM_STATUS_SUCCESS);
  EXPECT_FALSE(Exists(path("ro")));
  // A missing file gives the general failure, whereas DelDir reports a missing directory as
  // SM_STATUS_NOT_FOUND.
  EXPECT_EQ(DelFile(path("ro").c_str()), SM_STATUS_UNSUCCESSFUL);
  mkdir(path("dir").c_str(), 0755);
  EXPECT_EQ(DelFile(path("dir").c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_TRUE(Exists(path("dir"))) << "a directory is not a file";
  EXPECT_EQ(DelFile(nullptr), SM_STATUS_UNSUCCESSFUL);
}

TEST(BackupName, FollowsTheExtensionAndLengthRules) {
  // Adding "a.ini" gives 252 characters, the longest path that keeps the normal form. "ab.ini"
  // gives 253, so the cut at 252 drops the final "i" and "bak" follows directly, for 255 in all.
  const std::string dir250 = "/" + std::string(245, 'd') + "/";  // 247 characters
  struct Case {
    std::string path, backup;
  } cases[] = {
      {"a.ini", "a.bak"},
      {"/etc/x/app.ini", "/etc/x/app.bak"},
      {"app.ini.old", "app.ini.bak"},
      {"app.", "app.bak"},
      {"/var/x.d/a", "/var/x.bak"},  // the last "." of the whole path
      {"x.bak", "x.bak"},
      // 252 characters: still the normal form.
      {dir250 + "a.ini", dir250 + "a.bak"},
      // 253 and more: the first 252 characters and "bak".
      {dir250 + "ab.ini", dir250 + "ab.in" + "bak"},
      {std::string(300, 'p') + ".ini", std::string(252, 'p') + "bak"},
      // Without any ".": ".bak" is appended, within 255 characters.
      {"/tmp/file", "/tmp/file.bak"},
      {std::string(251, 'n'), std::string(251, 'n') + ".bak"},
      {std::string(252, 'n'), std::string(251, 'n') + ".bak"},
  };
  for (const Case& c : cases) {
    // The result is allocated for the caller, who releases it with free.
    char* backup = GetBackupPathFileName(c.path.c_str());
    ASSERT_NE(backup, nullptr) << c.path;
    EXPECT_EQ(backup, c.backup) << "path of " << c.path.size() << " characters: " << c.path;
    EXPECT_LE(std::strlen(backup), 255u);
    std::free(backup);
  }
  EXPECT_EQ(GetBackupPathFileName(nullptr), nullptr);
}

TEST_F(FileUtilTest, ReplaceFileSucceedsWithoutLeftovers) {
  Spit(path("t.ini"), "old");
  Spit(path("r.tmp"), "new");
  // The mode is deliberately different from the 0664 expected below, so a plain rename that
  // carried the replacement's mode along would fail the test.
  chmod(path("r.tmp").c_str(), 0600);
  EXPECT_EQ(ReplaceFile(path("t.ini").c_str(), path("r.tmp").c_str()), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(path("t.ini")), "new");
  EXPECT_EQ(ModeOf(path("t.ini")), 0664u);
  EXPECT_FALSE(Exists(path("t.bak")));
  EXPECT_FALSE(Exists(path("r.tmp")));
}

TEST_F(FileUtilTest, ReplaceFileWithoutTargetChangesNothing) {
  Spit(path("r.tmp"), "new");
  EXPECT_EQ(ReplaceFile(path("t.ini").c_str(), path("r.tmp").c_str()), SM_STATUS_UNSUCCESSFUL);
  // The missing target is detected before the replacement is touched, so the caller can still use
  // it.
  EXPECT_EQ(Slurp(path("r.tmp")), "new");
  EXPECT_FALSE(Exists(path("t.ini")));
  EXPECT_FALSE(Exists(path("t.bak")));
  EXPECT_EQ(ReplaceFile(nullptr, path("r.tmp").c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ReplaceFile(path("r.tmp").c_str(), nullptr), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Slurp(path("r.tmp")), "new");
}

TEST_F(FileUtilTest, ReplaceFileWithoutReplacementKeepsTheOldContentsAsBackup) {
  Spit(path("t.ini"), "old");
  // The target has already moved to its backup name when the missing replacement is noticed.
  // SM_STATUS_ALREADY_EXISTS therefore means that the old contents survive only in t.bak.
  EXPECT_EQ(ReplaceFile(path("t.ini").c_str(), path("r.tmp").c_str()), SM_STATUS_ALREADY_EXISTS);
  EXPECT_FALSE(Exists(path("t.ini")));
  EXPECT_EQ(Slurp(path("t.bak")), "old");
}

// The backup of "<dir>.x/t" is "<dir>.bak" in the parent directory; an
// append-only parent takes the backup but does not let it be deleted.
TEST_F(FileUtilTest, ReplaceFileReportsABackupThatCannotBeDeleted) {
  mkdir(path("p").c_str(), 0755);
  mkdir(path("p/d.x").c_str(), 0755);
  Spit(path("p/d.x/t"), "old");
  Spit(path("p/d.x/r"), "new");
  // The inode flags are changed through this descriptor, which stays open so that they can be put
  // back after the call.
  const int fd = open(path("p").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // Not every filesystem supports inode flags, and setting append-only needs privilege, so the
  // test skips instead of failing.
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no inode flags here";
  const int appendOnly = flags | FS_APPEND_FL;
  if (ioctl(fd, FS_IOC_SETFLAGS, &appendOnly) != 0) GTEST_SKIP() << "cannot make it append-only";
  const int32_t st = ReplaceFile(path("p/d.x/t").c_str(), path("p/d.x/r").c_str());
  // Restored before any check, since an append-only directory would also keep the sandbox from
  // removing its entries.
  ioctl(fd, FS_IOC_SETFLAGS, &flags);
  close(fd);
  // This status does not mean that the replacement failed: the new contents are in place and only
  // the old copy was left behind.
  EXPECT_EQ(st, SM_STATUS_FILE_DELETE_FAILED);
  EXPECT_EQ(Slurp(path("p/d.x/t")), "new");
  EXPECT_EQ(Slurp(path("p/d.bak")), "old");
}

// A file named like its own backup must not be deleted by the last step.
TEST_F(FileUtilTest, ReplaceFileOfABackupNamedFileKeepsTheNewContents) {
  // The extension is already "bak", so target and backup are the same path.
  Spit(path("t.bak"), "old");
  Spit(path("r.tmp"), "new");
  EXPECT_EQ(ReplaceFile(path("t.bak").c_str(), path("r.tmp").c_str()), SM_STATUS_SUCCESS);
  EXPECT_EQ(Slurp(path("t.bak")), "new");
  EXPECT_FALSE(Exists(path("r.tmp")));
}

TEST_F(FileUtilTest, GetTmpFileNamesAFreshBareName) {
  char buf[64];
  std::memset(buf, 'X', sizeof buf);
  // One byte short of the 20 that the function demands, whatever length the name turns out to
  // have; the needed capacity comes back in size.
  uint32_t size = 19;
  EXPECT_EQ(GetTmpFile(box_.root().c_str(), buf, &size), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(buf[0], 'X') << "the buffer is untouched on failure";

  size = 20;
  ASSERT_EQ(GetTmpFile(box_.root().c_str(), buf, &size), SM_STATUS_SUCCESS);
  const std::string name = buf;
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 19u);
  // On success size becomes the length used, including the terminating zero.
  EXPECT_EQ(size, name.size() + 1);
  EXPECT_EQ(name.find('/'), std::string::npos);
  // Only a name is handed out; creating the file is left to the caller.
  EXPECT_FALSE(Exists(path(name)));

  char before[PATH_MAX], after[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // The previous call overwrote size with the used length, so the capacity must be set again.
  size = 20;
  EXPECT_EQ(GetTmpFile(box_.root().c_str(), buf, &size), SM_STATUS_SUCCESS);
  EXPECT_NE(buf, name) << "each call gives another name";
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after) << "the working directory is not changed";
}

TEST_F(FileUtilTest, GetTmpFileStatuses) {
  Spit(path("file"), "x");
  struct Case {
    const char* what;
    std::string dir;
    bool nullBuf, nullSize;
    int32_t status;
  } cases[] = {
      {"missing directory", path("missing"), false, false, SM_STATUS_NOT_FOUND},
      {"a file", path("file"), false, false, SM_STATUS_NOT_FOUND},
      {"null buffer", box_.root(), true, false, SM_STATUS_BAD_ARGUMENT},
      {"null size", box_.root(), false, true, SM_STATUS_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::memset(buf, 'X', sizeof buf);
    // Unlike the too-small case, these failures must leave size as it was, so it is set afresh for
    // each case.
    uint32_t size = sizeof buf;
    EXPECT_EQ(GetTmpFile(c.dir.c_str(), c.nullBuf ? nullptr : buf, c.nullSize ? nullptr : &size),
              c.status)
        << c.what;
    EXPECT_EQ(size, sizeof buf) << c.what;
    EXPECT_EQ(buf[0], 'X') << c.what;
  }
  char buf[32];
  uint32_t size = sizeof buf;
  // Kept out of the table because its dir field is a std::string, which cannot be built from a
  // null pointer.
  EXPECT_EQ(GetTmpFile(nullptr, buf, &size), SM_STATUS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace zkvqat_test
