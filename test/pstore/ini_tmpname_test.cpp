// ini_tmpname_test.cpp - an update whose temporary name is taken already.
//
// This binary supplies its own tmpnam, which the library calls in place of
// the C library's: it hands out "/tmp/clash0", "/tmp/clash1", ... so that a
// test can place files under the first names beforehand.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace {
int g_nextName = 0;
}  // namespace

extern "C" char* tmpnam(char* s) {
  static char own[L_tmpnam];
  char* out = s != nullptr ? s : own;
  std::snprintf(out, L_tmpnam, "/tmp/clash%d", g_nextName++);
  return out;
}

namespace zkvqat_test {
namespace {

using IniTmpName = IniTest;

TEST_F(IniTmpName, ATakenNameIsLeftAloneAndAFreshOneTried) {
  const std::string p = path("app.ini");
  Spit(p, "[s]\nk=1\n");
  for (int i = 0; i < 3; ++i) Spit(path("clash" + std::to_string(i)), "someone else's");
  g_nextName = 0;
  EXPECT_EQ(Write("s", "k", "2", p), SM_STATUS_SUCCESS);
  EXPECT_EQ(g_nextName, 4) << "three names taken, the fourth used";
  EXPECT_EQ(Slurp(p), "[s]\nk=2\n");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Slurp(path("clash" + std::to_string(i))), "someone else's");
  EXPECT_EQ(EntriesIn(box_.root()), 4) << "the file and the three others";
}

TEST_F(IniTmpName, AWriteGivesUpWhenEveryNameIsTaken) {
  const std::string p = path("app.ini");
  Spit(p, "[s]\nk=1\n");
  for (int i = 0; i < 100; ++i) Spit(path("clash" + std::to_string(i)), "x");
  g_nextName = 0;
  EXPECT_EQ(Write("s", "k", "2", p), SM_STATUS_FILE_CREATE_FAILED);
  EXPECT_LT(g_nextName, 100) << "the attempts are bounded";
  EXPECT_EQ(Slurp(p), "[s]\nk=1\n");
  EXPECT_EQ(EntriesIn(box_.root()), 101);
}

}  // namespace
}  // namespace zkvqat_test
