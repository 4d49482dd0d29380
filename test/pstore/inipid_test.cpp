// inipid_test.cpp - values of a product's own INI file, found below the
// product's install path as "<install path>/ini/<file name>".
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

constexpr uint32_t kPlovik = 45;
constexpr uint32_t kTypeU32 = 5;

// A sandbox whose registry installs product 45 in "<root>/p".
class IniProduct : public IniTest {
 protected:
  void SetUp() override {
    IniTest::SetUp();
    install_ = box_.path("p");
    ASSERT_EQ(mkdir(install_.c_str(), 0755), 0);
    Sandbox::WriteRegistry("plovik.vardatapath=" + box_.root() +
                           "\nplovik.installpath=" + install_ + "\n");
  }
  std::string install_;
};

TEST_F(IniProduct, ValuesLiveInTheProductsIniDirectory) {
  const uint32_t v = 4294967295u;
  ASSERT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, kPlovik, "x.ini", 1), 0);
  EXPECT_EQ(Slurp(install_ + "/ini/x.ini"), "[s]\nk=4294967295\n");

  Spit(install_ + "/ini/x.ini", "[s]\nk=17\n");
  uint32_t got = 0, size = 4;
  EXPECT_EQ(ReadINIPIDFileValue("s", "k", kTypeU32, &got, &size, nullptr, 0, kPlovik, "x.ini", 1),
            0);
  EXPECT_EQ(got, 17u);
  // The type and the other arguments go to the dispatcher as they are.
  EXPECT_EQ(ReadINIPIDFileValue("s", "k", 10, &got, &size, nullptr, 0, kPlovik, "x.ini", 1),
            SM_STATUS_BAD_ARGUMENT);
  const uint32_t def = 3;
  EXPECT_EQ(ReadINIPIDFileValue("s", "j", kTypeU32, &got, &size, &def, 4, kPlovik, "x.ini", 1),
            SM_STATUS_KEY_NOT_FOUND);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(ReadINIPIDFileValue("s", "k", kTypeU32, &got, &size, nullptr, 0, kPlovik, "y.ini", 1),
            SM_STATUS_FILE_OPEN_FAILED);
}

TEST_F(IniProduct, ProductsWithoutAnInstallPath) {
  const uint32_t v = 1;
  uint32_t got = 0, size = 4;
  // 33 is a known product with no entry in the registry, 12 no product.
  for (uint32_t product : {33u, 12u}) {
    SCOPED_TRACE(product);
    EXPECT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, product, "x.ini", 1),
              SM_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(ReadINIPIDFileValue("s", "k", kTypeU32, &got, &size, nullptr, 0, product, "x.ini", 1),
              SM_STATUS_UNSUCCESSFUL);
  }
  // An install path that is not on disk.
  ASSERT_EQ(rmdir(install_.c_str()), 0);
  EXPECT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, kPlovik, "x.ini", 1),
            SM_STATUS_UNSUCCESSFUL);
  EXPECT_FALSE(Exists(install_));
}

TEST_F(IniProduct, TheJoinedPathHasAtMost254Characters) {
  const size_t room = 254 - (install_.size() + 5);  // after "<install>/ini/"
  const std::string longest(room, 'n');
  const std::string tooLong(room + 1, 'n');
  const uint32_t v = 9;
  uint32_t got = 0, size = 4;
  EXPECT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, kPlovik, tooLong.c_str(), 1),
            SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(
      ReadINIPIDFileValue("s", "k", kTypeU32, &got, &size, nullptr, 0, kPlovik, tooLong.c_str(), 1),
      SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_FALSE(Exists(install_ + "/ini"));
  ASSERT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, kPlovik, longest.c_str(), 1), 0);
  EXPECT_EQ((install_ + "/ini/" + longest).size(), 254u);
  EXPECT_EQ(Slurp(install_ + "/ini/" + longest), "[s]\nk=9\n");
  EXPECT_EQ(WriteINIPIDFileValue("s", "k", kTypeU32, &v, 4, kPlovik, nullptr, 1),
            SM_STATUS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace zkvqat_test
