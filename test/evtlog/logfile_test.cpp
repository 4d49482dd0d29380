// logfile_test.cpp - log directories, deletion, backups and the table of
// maximum sizes.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>

#include "evtlog/log_fixture.hpp"

namespace zkvqat_test {
namespace {

// Tests the file handling behind the event logs: naming a backup, making a log's directory,
// deleting and moving logs, and keeping a maximum size for a path. Every test works on real files
// below the fixture's sandbox, plants them with Spit and judges a call by its status and by what
// is on the disk afterwards. The size tests also look straight into the global tree and its lock,
// which the fixture attaches before a test and detaches after it.
class LogFiles : public ::testing::Test {
 protected:
  // Built anew for each test, so the size table starts out empty; MaximumSizes relies on that.
  LogSandbox logs_;
};

TEST_F(LogFiles, BackupNames) {
  char buf[256];
  // Goes in as the room in buf and comes back as the bytes needed with the terminator: 14
  // characters and a NUL give 15.
  uint32_t size = sizeof buf;
  ASSERT_EQ(GetBackupXMLLogPathFileName("/a/zksys32.xml", buf, &size), 0);
  EXPECT_STREQ(buf, "/a/zksys32.xm_");
  EXPECT_EQ(size, 15u);
  size = sizeof buf;
  // The last character is replaced, whatever it is, so two characters are the shortest name that
  // works.
  ASSERT_EQ(GetBackupXMLLogPathFileName("ab", buf, &size), 0);
  EXPECT_STREQ(buf, "a_");
  size = sizeof buf;
  EXPECT_EQ(GetBackupXMLLogPathFileName("a", buf, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetBackupXMLLogPathFileName("", buf, &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetBackupXMLLogPathFileName(nullptr, buf, &size), SM_STATUS_INVALID_PARAMETER);
  std::memcpy(buf, "untouched", 10);
  // One byte short of the 15 needed: the call reports the need in size and leaves buf alone.
  size = 14;
  EXPECT_EQ(GetBackupXMLLogPathFileName("/a/zksys32.log", buf, &size), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 15u);
  EXPECT_STREQ(buf, "untouched");
}

TEST_F(LogFiles, DirectoriesAndDeletion) {
  const std::string dir = logs_.path("logs");
  EXPECT_EQ(CreateLogDir((dir + "/a.log").c_str()), 0);
  EXPECT_TRUE(FileExists(dir));
  EXPECT_EQ(CreateLogDir((dir + "/a.log").c_str()), 0);  // it exists: fine
  EXPECT_EQ(CreateLogDir("bare.log"), 0);                // no directory part
  EXPECT_EQ(CreateLogDir("/top.log"), 0);
  EXPECT_EQ(CreateLogDir((dir + "/x/y/a.log").c_str()), SM_STATUS_UNSUCCESSFUL);  // one level
  // A directory part longer than a log path's usual room is made as well.
  const std::string longDir = logs_.path(std::string(250, 'd'));
  EXPECT_EQ(CreateLogDir((longDir + "/a.log").c_str()), 0);
  EXPECT_TRUE(FileExists(longDir));

  const std::string log = dir + "/a.log";
  Spit(log, "x");
  // Read-only on purpose: removing a file depends on the rights of its directory, not on the
  // file's own mode.
  chmod(log.c_str(), 0400);
  EXPECT_EQ(DeleteLogFile(log.c_str()), 0);
  EXPECT_FALSE(FileExists(log));
  EXPECT_EQ(DeleteLogFile(log.c_str()), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(LogFiles, OneBackupGenerationAndAMissingLogKeepsIt) {
  const std::string log = logs_.path("zksys32.log");
  const std::string backup = logs_.path("zksys32.lo_");
  Spit(log, "first");
  ASSERT_EQ(BackupLogFile(log.c_str()), 0);
  EXPECT_FALSE(FileExists(log));
  EXPECT_EQ(Slurp(backup), "first");
  struct stat st;
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  // Without a log the backup stays as it is.
  EXPECT_EQ(BackupLogFile(log.c_str()), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Slurp(backup), "first");
  // The second backup replaces the first, as the two share one name.
  Spit(log, "second");
  ASSERT_EQ(BackupLogFile(log.c_str()), 0);
  EXPECT_EQ(Slurp(backup), "second");
  // 256 characters, 257 bytes with the terminator. No such log exists, yet the status is the one
  // for length, not the one for a missing log.
  const std::string tooLong = "/" + std::string(255, 'p');
  EXPECT_EQ(BackupLogFile(tooLong.c_str()), SM_STATUS_BUFFER_TOO_SMALL);
}

TEST_F(LogFiles, TheSizeTestBeforeABackup) {
  const std::string log = logs_.path("zksys32.xml");
  const std::string backup = logs_.path("zksys32.xm_");
  const struct {
    uint32_t add;
    // The log has 1048000 bytes and the limit is 1048576. Adding 500 gives 1048500 and stays;
    // adding 576 reaches the limit exactly and already counts as full.
    uint16_t backedUp;
  } kCases[] = {{500, 0}, {576, 1}, {600, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.add);
    Spit(log, std::string(1048000, 'l'));
    // Drops the backup of the turn before, so that the check below speaks of this turn only.
    std::remove(backup.c_str());
    // Neither 0 nor 1, so a call that forgot to set the flag would show.
    uint16_t flag = 7;
    CheckBackupLogFile(log.c_str(), 0x100000, c.add, &flag);
    EXPECT_EQ(flag, c.backedUp);
    EXPECT_EQ(FileExists(backup), c.backedUp == 1);
    EXPECT_EQ(FileExists(log), c.backedUp == 0);
  }
  uint16_t flag = 7;
  // The added size alone is over the limit, but without a log there is nothing to move and the
  // flag is 0.
  CheckBackupLogFile(logs_.path("missing").c_str(), 0x100000, 0x200000, &flag);
  EXPECT_EQ(flag, 0);
}

TEST_F(LogFiles, MaximumSizes) {
  const std::string path = logs_.path("zksys32.log");
  uint32_t size = 0;
  EXPECT_EQ(smUNITXTLogMaxSize, 1048576u);
  EXPECT_EQ(smXMLLogMaxSize, 1048576u);
  // A path without an entry has 1048576, and gets an entry.
  EXPECT_TRUE(RedBlackTreeIsEmpty(pEventFileLogSizeRBTree));
  ASSERT_EQ(GetSMLogMaxSize(path.c_str(), &size), 0);
  EXPECT_EQ(size, 1048576u);
  EXPECT_FALSE(RedBlackTreeIsEmpty(pEventFileLogSizeRBTree));

  const struct {
    uint32_t size;
    int32_t status;
  } kSizes[] = {{1048575, SM_STATUS_INVALID_PARAMETER},
                {4194305, SM_STATUS_INVALID_PARAMETER},
                {1048576, 0},
                {4194304, 0},
                {2097152, 0},
                {3145728, 0}};
  // Both ends of the range 1048576 to 4194304 are accepted and their outer neighbours refused. The
  // order matters: the last size, 3145728, is the one read back below.
  for (const auto& c : kSizes) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(SetSMLogMaxSize(path.c_str(), c.size, 1), c.status);
  }
  ASSERT_EQ(GetSMLogMaxSize(path.c_str(), &size), 0);
  EXPECT_EQ(size, 3145728u);
  // One entry for the path: it is the root and has no children.
  ASSERT_NE(pEventFileLogSizeRBTree, nullptr);
  // Four accepted sizes for one path must update its entry; a duplicate would hang below the root.
  EXPECT_EQ(pEventFileLogSizeRBTree->pLeft, nullptr);
  EXPECT_EQ(pEventFileLogSizeRBTree->pRight, nullptr);

  const std::string name255(255, 'p'), name256(256, 'p');
  EXPECT_EQ(SetSMLogMaxSize(name255.c_str(), 2097152, 1), 0);
  EXPECT_EQ(SetSMLogMaxSize(name256.c_str(), 2097152, 1), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SetSMLogMaxSize("", 2097152, 1), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SetSMLogMaxSize(nullptr, 2097152, 1), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetSMLogMaxSize("", &size), SM_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(GetSMLogMaxSize(nullptr, &size), SM_STATUS_INVALID_PARAMETER);
  // Setting a size for 256 characters is refused, but asking for one still answers with the
  // default.
  ASSERT_EQ(GetSMLogMaxSize(name256.c_str(), &size), 0);  // no entry can be made
  EXPECT_EQ(size, 1048576u);
  ASSERT_EQ(GetSMLogMaxSize(name255.c_str(), &size), 0);
  EXPECT_EQ(size, 2097152u);

  // The detach releases the table; without the attach it works unlocked.
  OSFileLogMaxSizeRBTDetach();
  EXPECT_EQ(pEventFileLogSizeRBTLock, nullptr);
  EXPECT_TRUE(RedBlackTreeIsEmpty(pEventFileLogSizeRBTree));
  EXPECT_EQ(bGOSFileLogMaxSizeRBTInitStatus, 1);
  ASSERT_EQ(SetSMLogMaxSize(path.c_str(), 2097152, 1), 0);
  ASSERT_EQ(GetSMLogMaxSize(path.c_str(), &size), 0);
  EXPECT_EQ(size, 2097152u);
  // The attach starts with an empty table: the entry made while detached is gone afterwards.
  EXPECT_EQ(OSFileLogMaxSizeRBTAttach(), 1);
  EXPECT_NE(pEventFileLogSizeRBTLock, nullptr);
  EXPECT_TRUE(RedBlackTreeIsEmpty(pEventFileLogSizeRBTree));
  // Kept to show that the second attach leaves the same lock in place instead of making another.
  OSSyncInfo* const lock = pEventFileLogSizeRBTLock;
  EXPECT_EQ(OSFileLogMaxSizeRBTAttach(), 1);  // a second attach changes nothing
  EXPECT_EQ(pEventFileLogSizeRBTLock, lock);
}

TEST_F(LogFiles, TheTableWalks) {
  EvtLogMaxSizeNode a{}, b{};
  std::strcpy(a.path, "/a");
  a.maxSize = 5;
  std::strcpy(b.path, "/a");
  b.maxSize = 9;
  EXPECT_EQ(EvtLogMaxSizeNodeFindRBTWalk("/a", &a), 0);
  // The sign is that of the key against the node's path, byte by byte: 'A' (0x41) sorts before 'a'
  // (0x61).
  EXPECT_LT(EvtLogMaxSizeNodeFindRBTWalk("/A", &a), 0);
  EXPECT_GT(EvtLogMaxSizeNodeFindRBTWalk("/b", &a), 0);
  // Equal paths: the walk copies the new size into the node already there, so a changes from 5 to
  // 9.
  EXPECT_EQ(EvtLogMaxSizeNodeInsertRBTWalk(&b, &a), 0);
  EXPECT_EQ(a.maxSize, 9u);
  std::strcpy(b.path, "/b");
  b.maxSize = 1;
  // Different paths: only the direction is returned and a keeps its 9.
  EXPECT_GT(EvtLogMaxSizeNodeInsertRBTWalk(&b, &a), 0);
  EXPECT_EQ(a.maxSize, 9u);
}

}  // namespace
}  // namespace zkvqat_test
