// products_test.cpp - the product table, name and ID mapping, and the two
// path-trimming operations.

#include <zkvqat/suptmisc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

struct Row {
  const char* name;
  int32_t id;
};
// A separate copy of the expected table, in the same order. A change to pGKnownProductIDS has to
// be repeated here.
constexpr Row kRows[] = {{"nyro", -1}, {"kesh", 33},   {"Velocore", 34},
                         {"mivo", 44}, {"plovik", 45}, {"Halvorsk", 35}};

TEST(ProductTable, RowsInOrder) {
  // A fatal check, because the loop below indexes the table up to 5.
  ASSERT_EQ(sizeof(pGKnownProductIDS) / sizeof(pGKnownProductIDS[0]), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(kRows[i].name);
    EXPECT_STREQ(pGKnownProductIDS[i].pName, kRows[i].name);
    EXPECT_EQ(pGKnownProductIDS[i].productID, kRows[i].id);
  }
}

// Case is ignored but the whole name must match: "plo", "plovikx" and "nyro " with a blank all
// give 0, the value for no product.
TEST(ProductTable, NameToID) {
  const Row cases[] = {
      {"VELOCORE", 34}, {"nyro", -1}, {"NyRo", -1}, {"halvorsk", 35},
      {"Halvorsk", 35}, {"kesh", 33}, {"MIVO", 44}, {"plovik", 45},
      {"plovikx", 0},   {"plo", 0},   {"", 0},      {"nyro ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SUPTMiscProductSIDToID(c.name), c.id);
  }
  EXPECT_EQ(SUPTMiscProductSIDToID(nullptr), 0);
  EXPECT_EQ(static_cast<uint32_t>(SUPTMiscProductSIDToID("nyro")), 0xFFFFFFFFu);
}

TEST(ProductTable, IDToNameIsAFreshCopySpelledAsInTheTable) {
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(kRows[i].name);
    char* name = SUPTMiscProductIDToSID(kRows[i].id);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, kRows[i].name);
    // A pointer into the table must not be returned, since the caller frees the result.
    EXPECT_NE(name, pGKnownProductIDS[i].pName);
    std::free(name);
  }
  // 46 and -2 lie right beside the valid IDs 45 and -1, and 0 is what a failed name lookup
  // returns.
  for (int32_t id : {0, 12, 46, -2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SUPTMiscProductIDToSID(id), nullptr);
  }
}

struct TrimCase {
  const char* path;
  const char* expected;
  uint32_t size;  // kUnchanged when the size must not be written
};
// Larger than a size the 32-byte buffer could give, so it cannot be mistaken for a written one.
constexpr uint32_t kUnchanged = 999;

template <typename Trim>
void RunTrimCases(Trim trim, const TrimCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TrimCase& c = cases[i];
    SCOPED_TRACE(c.path);
    // strcpy does not check the room: a path in the cases may have at most 31 characters.
    char buf[32];
    std::strcpy(buf, c.path);
    uint32_t size = kUnchanged;
    trim(buf, &size);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(size, c.size);
  }
}

TEST(PathTrim, RemoveTrailingPathSeparator) {
  // One separator is removed per call, so "a//" becomes "a/" with size 3, the zero included. The
  // size is written only when something was cut.
  const TrimCase cases[] = {
      {"/", "", 1},
      {"a//", "a/", 3},
      {"/opt/s/", "/opt/s", 7},
      {"a", "a", kUnchanged},
      {"", "", kUnchanged},
      {"/opt", "/opt", kUnchanged},
      {"a/ ", "a/ ", kUnchanged},
  };
  RunTrimCases(SUPTMiscRemoveTrailingPathSeparator, cases, std::size(cases));

  // The size is optional, and a null path is accepted without effect.
  char buf[] = "x/";
  SUPTMiscRemoveTrailingPathSeparator(buf, nullptr);
  EXPECT_STREQ(buf, "x");
  SUPTMiscRemoveTrailingPathSeparator(nullptr, nullptr);
}

TEST(PathTrim, RemoveSubDir) {
  // The cut is made at the last "/", unless that is the first character: "/opt" stays, while
  // "/opt/s/de" becomes "/opt/s" with size 6 + 1 = 7.
  const TrimCase cases[] = {
      {"/opt", "/opt", kUnchanged},
      {"opt", "opt", kUnchanged},
      {"/", "/", kUnchanged},
      {"", "", kUnchanged},
      {"a/b", "a", 2},
      {"/opt/s/de", "/opt/s", 7},
      {"a/b/", "a/b", 4},  // only the empty component after the "/"
      {"a//b", "a/", 3},
  };
  RunTrimCases(SUPTMiscRemoveSubDir, cases, std::size(cases));
}

}  // namespace
