// product_paths_test.cpp - path names built on the install-path cache: the
// expansion of "@qminstallpath@", the search for a locale-specific file and
// a file path below a product's install directory.

#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/sandbox.hpp"

namespace {

// Gives a test its own sandbox, since GoogleTest builds a new fixture object for each test.
class ProductPaths : public ::testing::Test {
 protected:
  void Touch(const std::string& path) {
    // An ofstream creates the file but not its directories, so these come first; directories that
    // already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
  }

  zkvqat_test::Sandbox box_;
};

// ---- Placeholder expansion ----------------------------------------------

class Expansion : public ProductPaths {
 protected:
  // Registers an existing directory as the install path of "nyro", the product whose path replaces
  // the placeholder.
  void SetUp() override {
    suite_ = box_.makeDir("s");
    zkvqat_test::Sandbox::WriteRegistry("nyro.installpath=" + suite_ + "\n");
  }
  std::string suite_;
};

TEST_F(Expansion, Cases) {
  const std::string s = suite_;
  const std::string long254(254, 'a'), long255(255, 'a');
  // The placeholder has 15 characters, so 15 + 239 gives a source of 254, the longest accepted
  // length. The limit is on the source, before the expansion.
  const std::string placeholder254 = "@qminstallpath@" + std::string(239, 'b');
  struct Case {
    const char* what;
    const char* source;
    bool withDest;
    uint32_t capacity;
    int32_t status;
    std::string result;  // when the status is 0
    uint32_t size;
  };
  // Sizes count the terminating zero: "abc" needs 4.
  const auto sz = [](const std::string& t) { return static_cast<uint32_t>(t.size() + 1); };
  const std::string binX = s + "/bin/x";
  // A buffer that is too small still reports the size needed, and a null output with capacity 0 is
  // the way to ask for it. A null output with a capacity above 0 is refused with size 0. The
  // placeholder matches in upper or lower case, but the text around it keeps its case, and a
  // second placeholder stays as it is.
  const Case cases[] = {
      {"upper case", "@QMINSTALLPATH@/bin/x", true, 512, 0, binX, sz(binX)},
      {"first only", "a@qminstallpath@b@qminstallpath@", true, 512, 0, "a" + s + "b@qminstallpath@",
       sz("a" + s + "b@qminstallpath@")},
      {"source case kept", "Pre@QmInstallPath@Post", true, 512, 0, "Pre" + s + "Post",
       sz("Pre" + s + "Post")},
      {"placeholder alone", "@qminstallpath@", true, 512, 0, s, sz(s)},
      {"exact room", "@qminstallpath@/x", true, sz(s + "/x"), 0, s + "/x", sz(s + "/x")},
      {"one short", "@qminstallpath@/x", true, sz(s + "/x") - 1, SM_STATUS_BUFFER_TOO_SMALL, "",
       sz(s + "/x")},
      {"null output with room", "@qminstallpath@/x", false, 512, SM_STATUS_INVALID_PARAMETER, "",
       0},
      {"null output, size alone", "@qminstallpath@/x", false, 0, SM_STATUS_BUFFER_TOO_SMALL, "",
       sz(s + "/x")},
      {"no placeholder", "/usr/Local/x", true, 512, 0, "/usr/Local/x", 13},
      {"broken placeholder", "@qminstall path@", true, 512, 0, "@qminstall path@", 17},
      {"no placeholder, exact room", "abc", true, 4, 0, "abc", 4},
      {"no placeholder, one short", "abc", true, 3, SM_STATUS_BUFFER_TOO_SMALL, "", 4},
      {"no placeholder, null output", "abc", false, 4, SM_STATUS_INVALID_PARAMETER, "", 0},
      {"empty", "", true, 1, 0, "", 1},
      {"254 characters", long254.c_str(), true, 512, 0, long254, 255},
      {"254 with placeholder", placeholder254.c_str(), true, 512, 0, s + std::string(239, 'b'),
       sz(s + std::string(239, 'b'))},
      {"255 characters", long255.c_str(), true, 512, SM_STATUS_UNSUCCESSFUL, "", 0},
      {"null source", nullptr, true, 512, SM_STATUS_INVALID_PARAMETER, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Larger than the biggest capacity of 512, so there is a byte behind the capacity to check in
    // every case with an output.
    char out[600];
    std::memset(out, 'X', sizeof out);
    // Goes in as the capacity and comes back as the size needed or written, so it is set anew for
    // each case.
    uint32_t size = c.capacity;
    EXPECT_EQ(SUPTMiscExpandQmInstallPathString(c.source, c.withDest ? out : nullptr, &size),
              c.status);
    EXPECT_EQ(size, c.size);
    // After a failure the buffer may still be 'X' throughout, without a terminator, and must not
    // be read as a string.
    if (c.status == 0) {
      EXPECT_EQ(std::string(out), c.result);
    }
    // Nothing past the capacity is touched.
    if (c.withDest && c.capacity < sizeof out) {
      EXPECT_EQ(out[c.capacity], 'X');
    }
  }
  // Without a size there is no capacity: nothing is written.
  for (const char* source : {"@qminstallpath@/x", "/x"}) {
    SCOPED_TRACE(source);
    char out[8] = "abc";
    EXPECT_EQ(SUPTMiscExpandQmInstallPathString(source, out, nullptr), SM_STATUS_INVALID_PARAMETER);
    EXPECT_STREQ(out, "abc");
  }
}

// Without the suite's directory the lookup's status comes back, size 0.
TEST_F(Expansion, SuiteMissing) {
  struct Case {
    const char* what;
    std::string registry;
    int32_t status;
  };
  // A product with no entry and an entry whose directory does not exist are told apart by status.
  const Case cases[] = {
      {"not installed", "kesh.installpath=" + suite_ + "\n", SM_STATUS_NOT_FOUND},
      {"directory gone", "nyro.installpath=" + box_.path("gone") + "\n", SM_STATUS_BAD_OBJECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Detaching before the registry is rewritten lets the next lookup work from the new text. The
    // second case expects another status than the first, so an answer kept from the first would
    // fail it.
    InstallPathCacheDetach();
    zkvqat_test::Sandbox::WriteRegistry(c.registry);
    char out[64];
    uint32_t size = sizeof out;
    EXPECT_EQ(SUPTMiscExpandQmInstallPathString("@qminstallpath@/x", out, &size), c.status);
    EXPECT_EQ(size, 0u);
    // A source without the placeholder does not need the suite.
    size = sizeof out;
    EXPECT_EQ(SUPTMiscExpandQmInstallPathString("/x", out, &size), 0);
    EXPECT_STREQ(out, "/x");
  }
}

// ---- Locale-specific file ------------------------------------------------

class Localized : public ProductPaths {
 protected:
  // Holds the result, freed afterwards; "" for null.
  std::string Get(const char* base, const char* dir1, const char* locale, const char* dir2,
                  const char* file) {
    char* p = GetLocalizedPathFileName(base, dir1, locale, dir2, file);
    if (p == nullptr) return "";
    std::string s = p;
    std::free(p);
    return s;
  }
};

// The three candidates in order, each taken only when it exists.
TEST_F(Localized, CandidatesInOrder) {
  const std::string base = box_.root();
  // "de_DE" is split at the "_" into two directories, de/DE. The second candidate keeps just the
  // language and the third drops both.
  const std::string full = base + "/help/de/DE/html/index.htm";
  const std::string lang = base + "/help/de/html/index.htm";
  const std::string plain = base + "/help/html/index.htm";
  struct Case {
    std::vector<std::string> existing;
    std::string want;
  };
  const Case cases[] = {
      {{full, lang, plain}, full},
      {{lang, plain}, lang},
      {{plain}, plain},
      {{full}, full},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Files left from the case before would otherwise satisfy an earlier candidate and hide the
    // one under test.
    std::filesystem::remove_all(base + "/help");
    for (const auto& f : c.existing) Touch(f);
    EXPECT_EQ(Get(base.c_str(), "help", "de_DE", "html", "index.htm"), c.want);
  }
}

// Where the locale comes from, how it is split, and the refused arguments.
TEST_F(Localized, LocaleAndArguments) {
  const std::string b = box_.root();
  for (const char* f : {"/h/pt/BR/d/f", "/h/pt/d/f", "/h/de/d/f", "/h/d/f", "/h/en/US/d/f",
                        "/h/abcd/efgh/d/f", "/h/d/g", "/h/a/b_c/d/f"})
    Touch(b + f);
  // With a null base the result starts with "./", so the sandbox has to be the current directory
  // for that file to be found.
  ASSERT_EQ(chdir(b.c_str()), 0);
  struct Case {
    const char* what;
    const char* lang;  // LANG, null: unset
    const char* base;
    const char* dir1;
    const char* locale;
    const char* dir2;
    const char* file;
    std::string want;
  };
  // LANG is used only without a given locale, and an unknown or unset LANG falls back to en_US. A
  // given locale is not limited to known names: "a_b_c" becomes a/b_c. For "abcd_efgh" both its
  // own file and the plain /h/d/f exist, so the null result shows that 9 characters are refused
  // outright. With 8 characters the search runs and ends at the plain file.
  const Case cases[] = {
      {"LANG when no locale", "pt_BR", b.c_str(), "h", nullptr, "d", "f", b + "/h/pt/BR/d/f"},
      {"LANG not in the table", "xx_YY", b.c_str(), "h", nullptr, "d", "f", b + "/h/en/US/d/f"},
      {"LANG unset", nullptr, b.c_str(), "h", nullptr, "d", "f", b + "/h/en/US/d/f"},
      {"given locale wins", "pt_BR", b.c_str(), "h", "de", "d", "f", b + "/h/de/d/f"},
      {"without \"_\"", nullptr, b.c_str(), "h", "pt", "d", "g", b + "/h/d/g"},
      {"only the first \"_\"", nullptr, b.c_str(), "h", "a_b_c", "d", "f", b + "/h/a/b_c/d/f"},
      {"8 characters", nullptr, b.c_str(), "h", "abcd_efg", "d", "f", b + "/h/d/f"},
      {"9 characters, its file there", nullptr, b.c_str(), "h", "abcd_efgh", "d", "f", ""},
      {"9 characters", nullptr, b.c_str(), "h", "de_DE_xyz", "d", "f", ""},
      {"null base is \".\"", nullptr, nullptr, "h", "pt_BR", "d", "f", "./h/pt/BR/d/f"},
      {"null first directory", nullptr, b.c_str(), nullptr, "pt_BR", "d", "f", ""},
      {"null file", nullptr, b.c_str(), "h", "pt_BR", "d", nullptr, ""},
      {"null second directory", nullptr, b.c_str(), "h", "pt_BR", nullptr, "f", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // LANG is set or removed in every case, so no case inherits the value of the one before.
    if (c.lang != nullptr)
      setenv("LANG", c.lang, 1);
    else
      unsetenv("LANG");
    EXPECT_EQ(Get(c.base, c.dir1, c.locale, c.dir2, c.file), c.want);
  }
}

// A candidate longer than the 255 characters of the block is passed over,
// not cut: cut, it would name the existing file "<...>/index.ht".
TEST_F(Localized, OverlongCandidateSkipped) {
  // Candidate 1 is 256 characters, candidate 3 six fewer.
  const std::string base = box_.root();
  const size_t fixed = std::string("/help/de/DE/html/index.htm").size();
  // The padding brings candidate 1 to 256 characters for the base at hand. With a base of 20 and a
  // fixed part of 26, 210 x are added. The base must not be longer than 230, or the unsigned
  // subtraction wraps.
  const std::string dir1 = "help" + std::string(256 - fixed - base.size(), 'x');
  const std::string full = base + "/" + dir1 + "/de/DE/html/index.htm";
  ASSERT_EQ(full.size(), 256u);
  Touch(full);
  Touch(full.substr(0, 255));
  Touch(base + "/" + dir1 + "/html/index.htm");
  EXPECT_EQ(Get(base.c_str(), dir1.c_str(), "de_DE", "html", "index.htm"),
            base + "/" + dir1 + "/html/index.htm");
  // 255 characters fit.
  std::filesystem::rename(base + "/" + dir1, base + "/" + dir1.substr(1));
  // The rename dropped the first letter of the directory name and took the files along, so
  // candidate 1 now has 255 characters and is taken.
  const std::string shorter = base + "/" + dir1.substr(1) + "/de/DE/html/index.htm";
  EXPECT_EQ(Get(base.c_str(), dir1.substr(1).c_str(), "de_DE", "html", "index.htm"), shorter);
}

// ---- File path below an install directory --------------------------------

TEST_F(ProductPaths, MakePathFileNameByPID) {
  const std::string p = box_.makeDir("p");
  zkvqat_test::Sandbox::WriteRegistry("plovik.installpath=" + p + "\n");
  struct Case {
    int32_t id;
    const char* subDir;
    const char* file;
    std::string want;  // "" for null
  };
  // No file is created below p, so the path is put together without asking whether the file
  // exists. An empty or null subdirectory adds no second "/". An empty file name is accepted and
  // leaves a trailing "/", while a null one gives null.
  const Case cases[] = {
      {45, "ini", "a.ini", p + "/ini/a.ini"},
      {45, "", "a.ini", p + "/a.ini"},
      {45, nullptr, "a.ini", p + "/a.ini"},
      {45, "x/y", "", p + "/x/y/"},
      {45, "ini", nullptr, ""},
      {33, "ini", "a.ini", ""},  // not installed
      {12, "ini", "a.ini", ""},  // not a product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    char* got = MakePathFileNameByPID(c.id, c.subDir, c.file);
    EXPECT_EQ(got != nullptr ? std::string(got) : std::string(), c.want);
    // The caller owns the result; free accepts the null of the refused cases.
    std::free(got);
  }
  // An install directory that is gone gives no path.
  std::filesystem::remove(p);
  // The same arguments gave a path above, so the directory is checked at this call and not
  // remembered as present.
  EXPECT_EQ(MakePathFileNameByPID(45, "ini", "a.ini"), nullptr);
}

}  // namespace
