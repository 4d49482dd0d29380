// The test harness itself: each test process must find itself in private
// namespaces before any test may write /etc/qmreg.cfg, set the host name or
// make System V objects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

TEST(Namespaces, HostNameIsPrivate) {
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_STREQ(name, "zkvqat-test");
  ASSERT_EQ(sethostname("changed-by-test", 15), 0);
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_STREQ(name, "changed-by-test");
}

TEST(Namespaces, EtcIsAPrivateOverlay) {
  // A registry written here must not exist before the test writes it, and a
  // file of the real /etc stays readable through the overlay.
  struct stat st;
  EXPECT_NE(stat("/etc/qmreg.cfg", &st), 0);
  {
    std::ofstream out("/etc/qmreg.cfg");
    out << "written=by the test\n";
  }
  std::ifstream in("/etc/qmreg.cfg");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "written=by the test");
  EXPECT_EQ(access("/etc/passwd", R_OK), 0);
}

TEST(Namespaces, SystemVKeysAreFresh) {
  // A fixed key must be unused in a fresh IPC namespace.
  key_t key = 0x5a4b0001;
  EXPECT_LT(semget(key, 1, 0), 0);
  int id = semget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
  ASSERT_GE(id, 0);
  EXPECT_EQ(semctl(id, 0, IPC_RMID), 0);
}

TEST(Namespaces, OnlyLoopbackIsPresent) {
  struct if_nameindex* list = if_nameindex();
  ASSERT_NE(list, nullptr);
  int count = 0;
  for (struct if_nameindex* p = list; p->if_index != 0; ++p, ++count)
    EXPECT_STREQ(p->if_name, "lo");
  if_freenameindex(list);
  EXPECT_EQ(count, 1);
}

}  // namespace
