// Reference ticks, file properties and separated-value lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <zkvqat/suptmisc.h>

#include "support/sandbox.hpp"

namespace {

// Pins the observable behaviour of three groups of small helpers: tick arithmetic, change
// detection on a file, and conversion of separated lists. The arithmetic and most list checks run
// tables of inputs and expected outputs, while the file checks share a fixture that creates one
// file with a fixed modification time. Outputs are loaded with marker values before most calls, so
// a skipped write shows up as well as a wrong one. List results belong to the caller, and each
// test releases them with std::free.
constexpr uint64_t kInvalid = SUPTMISC_REFTICKS_INVALID;

// ---- Reference ticks ------------------------------------------------------------

TEST(RefTicksArithmetic, Validity) {
  EXPECT_EQ(SUPTMiscRefTicksIsValid(kInvalid), 0);
  EXPECT_EQ(SUPTMiscRefTicksIsValid(0), 1);
  EXPECT_EQ(SUPTMiscRefTicksIsValid(kInvalid - 1), 1);
}

// The unsigned difference is read as signed and clamped at zero. From 10 to 5 it wraps to 2^64 -
// 5, which is -5 as a signed value, so the result is 0.
TEST(RefTicksArithmetic, DiffIsNeverNegative) {
  struct Case {
    uint64_t start, end, diff;
  } const cases[] = {
      {5, 10, 5},
      {10, 5, 0},
      {5, 5, 0},
      {0, uint64_t{INT64_MAX}, uint64_t{INT64_MAX}},
      // The difference is taken as a signed value: past 2^63 it counts as negative.
      {0, uint64_t{INT64_MAX} + 1, 0},
      {kInvalid, 4, 5},  // wraps around: 4 - (2^64 - 1)
  };
  for (const Case& c : cases)
    EXPECT_EQ(SUPTMiscRefTicksDiff(c.start, c.end), c.diff) << c.start << " " << c.end;
}

// With a valid timeout both flags agree and the comparison is strict: 500 elapsed ticks do not
// exceed a timeout of 500 but do exceed 499. The invalid value as timeout means there is no limit:
// expired stays 0, and passed only tells whether any ticks went by.
TEST(RefTicksArithmetic, CheckTimer) {
  struct Case {
    uint64_t start, end, timeout;
    uint64_t elapsed;
    uint16_t passed, expired;
  } const cases[] = {
      {1000, 1500, 500, 500, 0, 0},
      {1000, 1500, 499, 500, 1, 1},
      {1000, 1500, kInvalid, 500, 1, 0},
      {1000, 1000, kInvalid, 0, 0, 0},
      {1500, 1000, 0, 0, 0, 0},
      {1000, 1500, 0, 500, 1, 1},
      // A timeout with the top bit set is negative as a signed value.
      {1000, 1000, uint64_t{1} << 63, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // The markers 77 and 7 appear in no row, so an output that is left unwritten fails the
    // comparison.
    uint64_t elapsed = 77;
    uint16_t passed = 7;
    uint16_t expired = 7;
    ASSERT_EQ(
        SUPTMiscRefTicksDiffCheckTimer(c.start, c.end, c.timeout, &elapsed, &passed, &expired), 1)
        << c.start << " " << c.end << " " << c.timeout;
    EXPECT_EQ(elapsed, c.elapsed) << c.timeout;
    EXPECT_EQ(passed, c.passed) << c.timeout;
    EXPECT_EQ(expired, c.expired) << c.timeout;
  }
  // Every output may be left out.
  EXPECT_EQ(SUPTMiscRefTicksDiffCheckTimer(1000, 1500, 499, nullptr, nullptr, nullptr), 1);
}

TEST(RefTicksArithmetic, CheckTimerRefusesInvalidTicks) {
  // One bad tick at a time, first the end and then the start, so each has to be refused on its
  // own.
  for (const auto& [start, end] : {std::pair{uint64_t{1000}, kInvalid}, {kInvalid, 1000}}) {
    uint64_t elapsed = 77;
    uint16_t passed = 7;
    uint16_t expired = 7;
    EXPECT_EQ(SUPTMiscRefTicksDiffCheckTimer(start, end, 500, &elapsed, &passed, &expired), 0);
    // A refused call leaves the outputs as they were, unlike the list converters below, which zero
    // their counts on failure.
    EXPECT_EQ(elapsed, 77u);
    EXPECT_EQ(passed, 7);
    EXPECT_EQ(expired, 7);
  }
}

// ---- File properties ------------------------------------------------------------

class FilePropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = box_.path("watched.ini");
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
    // A fatal failure during set-up makes the framework skip the test body, so no test runs
    // without its file.
    ASSERT_GE(fd, 0);
    close(fd);
    // An explicit time lets the tests move the clock of the file by exact steps instead of waiting
    // for it to change.
    SetModTime(path_, 1000000000);
  }
  // Sets access and modification time alike. With AT_SYMLINK_NOFOLLOW in flags the link itself is
  // stamped rather than its target.
  static void SetModTime(const std::string& path, time_t seconds, int flags = 0) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, flags), 0);
  }

  zkvqat_test::Sandbox box_;
  std::string path_;
};

TEST_F(FilePropTest, ReportsEachChangeOnce) {
  FileProp* prop = FilePropAlloc(path_.c_str());
  ASSERT_NE(prop, nullptr);
  EXPECT_STREQ(prop->pPathFileName, path_.c_str());
  // Compares addresses, not text: the property must hold its own copy of the path.
  EXPECT_NE(prop->pPathFileName, path_.c_str());
  EXPECT_EQ(prop->modTime, 1000000000);
  EXPECT_EQ(FilePropIsModified(prop), 0);

  SetModTime(path_, 1000000010);
  EXPECT_EQ(FilePropIsModified(prop), 1);
  EXPECT_EQ(prop->modTime, 1000000010);
  // The previous call stored the new time, so the same change is not reported again.
  EXPECT_EQ(FilePropIsModified(prop), 0);
  // Back in time is a change too.
  SetModTime(path_, 999999990);
  EXPECT_EQ(FilePropIsModified(prop), 1);

  ASSERT_EQ(unlink(path_.c_str()), 0);
  // A file that can no longer be examined counts as unmodified, not as changed.
  EXPECT_EQ(FilePropIsModified(prop), 0);
  FilePropFree(prop);
}

TEST_F(FilePropTest, RefusesWhatCannotBeExamined) {
  EXPECT_EQ(FilePropAlloc(nullptr), nullptr);
  EXPECT_EQ(FilePropAlloc(box_.path("missing").c_str()), nullptr);
  EXPECT_EQ(FilePropIsModified(nullptr), 0);
  FilePropFree(nullptr);
}

TEST_F(FilePropTest, FollowsSymbolicLinks) {
  const std::string link = box_.path("link.ini");
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  // Link and target now carry different times, so the value read below tells which of the two was
  // examined.
  SetModTime(link, 1200000000, AT_SYMLINK_NOFOLLOW);
  FileProp* prop = FilePropAlloc(link.c_str());
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->modTime, 1000000000);
  SetModTime(path_, 1000000020);
  EXPECT_EQ(FilePropIsModified(prop), 1);
  FilePropFree(prop);
}

// ---- Separated-value lists --------------------------------------------------------

struct ListCase {
  std::string list;  // with its zero bytes (an NSV list ends in two)
  char x, y;
  std::string result;  // every byte up to the size, and for NSV input one more
  // count is the number of separators y in the result; size includes the closing zero.
  uint32_t count, size;
};

// A null pointer becomes readable text, so a missing result gives a mismatch instead of a crash.
// The explicit length keeps embedded zeros in the comparison.
std::string Bytes(const char* p, size_t n) {
  return p == nullptr ? "(null)" : std::string(p, n);
}

// Separators go only between items here: a, b and c give "a,b,c" with count 2 and size 6. The
// input has no length argument, so its two closing zeros mark the end.
TEST(SeparatedLists, NSVToYSV) {
  using namespace std::string_literals;
  const ListCase cases[] = {
      {"a\0b\0c\0\0"s, 0, ',', "a,b,c\0\0"s, 2, 6},
      {"a\0\0"s, 0, ',', "a\0\0"s, 0, 2},
      {"one\0two\0\0"s, 0, ';', "one;two\0\0"s, 1, 8},
      {"a\0b\0\0"s, 0, '\0', "a\0b\0\0"s, 1, 4},
  };
  for (const ListCase& c : cases) {
    uint32_t count = 99;
    uint32_t size = 99;
    char* out = UTF8ConvertNSVToYSV(c.list.data(), c.y, &count, &size);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, c.result.size()), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(size, c.size);
    std::free(out);
  }
}

// Items are trimmed, empty ones dropped, and each remaining one is followed by y, the last
// included. " a , b,,c ," therefore gives "a;b;c;" with count 3 and size 7.
TEST(SeparatedLists, XSVToYSV) {
  using namespace std::string_literals;
  const ListCase cases[] = {
      {" a , b,,c ,", ',', ';', "a;b;c;\0"s, 3, 7},
      {" a , b,,c ,", ',', '\0', "a\0b\0c\0\0"s, 3, 7},
      {"  ,  ", ',', ';', "\0"s, 0, 1},
      {"", ',', ';', "\0"s, 0, 1},
      {"single", ',', ',', "single,\0"s, 1, 8},
      {",,,lead and trail,,,", ',', '|', "lead and trail|\0"s, 1, 16},
      {"\tx\r\n|\n y |", '|', ',', "x,y,\0"s, 2, 5},
      // Blanks inside an item stay.
      {"a b:c", ':', ' ', "a b c \0"s, 2, 7},
      // X zero reads the list as NSV.
      {"a\0b\0\0"s, '\0', ',', "a,b\0\0"s, 1, 4},
  };
  for (const ListCase& c : cases) {
    uint32_t count = 99;
    uint32_t size = 99;
    char* out = UTF8ConvertXSVToYSV(c.list.data(), c.x, c.y, &count, &size);
    ASSERT_NE(out, nullptr) << c.list;
    EXPECT_EQ(Bytes(out, c.result.size()), c.result) << c.list;
    EXPECT_EQ(count, c.count) << c.list;
    EXPECT_EQ(size, c.size) << c.list;
    std::free(out);
  }
}

TEST(SeparatedLists, NoListGivesNoResult) {
  using namespace std::string_literals;
  const std::string emptyNsv = "\0\0"s;
  struct Case {
    const char* what;
    char* result;
  };
  uint32_t counts[4];
  uint32_t sizes[4];
  // Must come before the table below, whose initialisers already make the calls that overwrite
  // these values.
  for (int i = 0; i < 4; ++i) counts[i] = sizes[i] = 99;
  const Case cases[] = {
      {"null NSV", UTF8ConvertNSVToYSV(nullptr, ',', &counts[0], &sizes[0])},
      {"empty NSV", UTF8ConvertNSVToYSV(emptyNsv.data(), ',', &counts[1], &sizes[1])},
      {"null XSV", UTF8ConvertXSVToYSV(nullptr, ',', ';', &counts[2], &sizes[2])},
      {"empty XSV as NSV", UTF8ConvertXSVToYSV(emptyNsv.data(), '\0', ';', &counts[3], &sizes[3])},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cases[i].result, nullptr) << cases[i].what;
    EXPECT_EQ(counts[i], 0u) << cases[i].what;
    EXPECT_EQ(sizes[i], 0u) << cases[i].what;
  }
  // The counts may be left out.
  char* out = UTF8ConvertXSVToYSV("a,b", ',', ';', nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "a;b;");
  std::free(out);
  // The literal adds a zero of its own after the written one, which makes the two that end the
  // list.
  out = UTF8ConvertNSVToYSV("a\0b\0", ',', nullptr, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "a,b");
  std::free(out);
}

}  // namespace
