// ini_format_test.cpp - the INI file format both ways: what readers find in
// a file text, what a write makes of a file text, the section and key lists
// and the default value of a failed read.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/pstore.h>

#include "pstore/ini_fixture.hpp"

namespace zkvqat_test {
namespace {

using IniFormat = IniTest;

// Files are read whole up to 1 MiB and as streams beyond that; every case
// runs on its own and behind comment lines that make it larger.
const std::vector<std::string>& Paddings() {
  // Both texts are built once, on the first call, and later calls return a reference to the same
  // vector. The padding holds neither a bracket nor an equals sign, so put before a case it adds
  // no header and no key.
  static const std::vector<std::string> paddings = [] {
    // Each comment line is 2 + 97 + 1 = 100 bytes long. After 10485 lines the text has 1048500
    // bytes, still not above 1048576, so one more line is added and the loop ends at 1048600
    // bytes, just over the limit for reading a file whole.
    std::string comments;
    while (comments.size() <= (1u << 20)) comments += "; " + std::string(97, 'c') + "\n";
    return std::vector<std::string>{std::string(), comments};
  }();
  return paddings;
}

// The statuses tell two misses apart: SM_STATUS_END_OF_FILE means that the section was not found,
// SM_STATUS_KEY_NOT_FOUND that the section was found but the key was not in it. Names match by
// exact bytes, so case and inner blanks count, and a search ends at the first matching section
// even if a second one of the same name holds the key.
TEST_F(IniFormat, ReadersFindValuesAsTheFileSpellsThem) {
  // At 9000 characters this line is longer than one read of 8449, so it arrives as pieces of 8449
  // and 551 characters. Neither has an equals sign, and the key after them must still be found.
  const std::string longLine(9000, 'x');
  // A header without its closing bracket fails the read only if it is met before the value. "[bad"
  // ahead of [s] gives SM_STATUS_FILE_READ_FAILED, while "[bad" after k=1 does no harm because the
  // search has already ended.
  struct Case {
    std::string file;
    const char* section;
    const char* key;
    int32_t status;
    std::string value;
  } cases[] = {
      {"[s]\nk=v\n", "s", "k", SM_STATUS_SUCCESS, "v"},
      {"[ a ]\nk=1\n", " a ", "k", SM_STATUS_SUCCESS, "1"},
      {"[ a ]\nk=1\n", "a", "k", SM_STATUS_END_OF_FILE, ""},
      {" \t[s] text after\nk=1\n", "s", "k", SM_STATUS_SUCCESS, "1"},
      {"[]\nk=e\n", "", "k", SM_STATUS_SUCCESS, "e"},
      {"[S]\nk=1\n", "s", "k", SM_STATUS_END_OF_FILE, ""},
      {"[s]\nK=1\n", "s", "k", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[bad\n[s]\nk=1\n", "s", "k", SM_STATUS_FILE_READ_FAILED, ""},
      {"[s]\nk=1\n[bad\n", "s", "k", SM_STATUS_SUCCESS, "1"},
      {"[s]\nk = v\n", "s", "k", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\nk = v\n", "s", "k ", SM_STATUS_SUCCESS, " v"},
      {"[s]\nk= v \n", "s", "k", SM_STATUS_SUCCESS, " v "},
      {"[s]\n \tk=1\n", "s", "k", SM_STATUS_SUCCESS, "1"},
      {"[s]\nk=v\r\n", "s", "k", SM_STATUS_SUCCESS, "v\r"},
      {"[s]\nk=a=b\n", "s", "k", SM_STATUS_SUCCESS, "a=b"},
      {"[s]\nk=\n", "s", "k", SM_STATUS_SUCCESS, ""},
      {"[s]\nk=v", "s", "k", SM_STATUS_SUCCESS, "v"},
      {"[s]\n;k=v\n", "s", ";k", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\n#k=v\n", "s", "#k", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\n ;k=v\n", "s", ";k", SM_STATUS_SUCCESS, "v"},
      {"[s]\nk\nk=2\n", "s", "k", SM_STATUS_SUCCESS, "2"},
      {"[s]\nk=1\nk=2\n", "s", "k", SM_STATUS_SUCCESS, "1"},
      {"[s]\nk=1\n[s]\nj=2\n", "s", "j", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\nk=1\n[t]\nj=2\n", "s", "j", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\n  [t]\nk=1\n", "s", "k", SM_STATUS_KEY_NOT_FOUND, ""},
      {"[s]\n" + longLine + "\nk=1\n", "s", "k", SM_STATUS_SUCCESS, "1"},
      // A line longer than 8449 characters is read in pieces, each a line.
      {std::string(8449, 'x') + "[s]\nk=9\n", "s", "k", SM_STATUS_SUCCESS, "9"},
  };
  // Each case runs once per padding, so a rule that holds for files read whole but not for streams
  // shows up here under its own trace text.
  for (const std::string& pad : Paddings()) {
    SCOPED_TRACE(pad.empty() ? "read whole" : "read as a stream");
    for (const Case& c : cases) {
      Spit(path(), pad + c.file);
      const ReadResult r = Read(c.section, c.key, path());
      EXPECT_EQ(r.status, c.status) << "file: " << c.file.substr(0, 40);
      if (c.status == SM_STATUS_SUCCESS) {
        EXPECT_EQ(r.text, c.value) << "file: " << c.file.substr(0, 40);
        // The size counts the terminating null: "v" gives 2, and the empty value of "k=" gives 1.
        EXPECT_EQ(r.size, c.value.size() + 1);
      }
    }
  }
}

// A null value deletes the key, and a null key as well deletes the section. A new key goes after
// the last key line of its section, so blank lines and comments that stand before the next header
// stay there: adding m to "k=1, blank, ;c, [t]" puts m=3 right after k=1. Comments between two
// keys do not stop the search, so with "k=1, ;c, j=2" it goes after j=2.
TEST_F(IniFormat, WritesChangeOnlyTheirLine) {
  // Deleting an absent key from a section that exists succeeds and changes no byte, but if the
  // section itself is absent the status is SM_STATUS_BAD_DATA_SIZE. A replaced line is written
  // anew as key, equals sign, value and line feed, so its indentation or carriage return is lost
  // while its neighbours keep theirs.
  struct Case {
    const char* before;  // null: no file
    const char* section;
    const char* key;
    const char* value;
    int32_t status;
    const char* after;
  } cases[] = {
      {nullptr, "s", "k", "v", SM_STATUS_SUCCESS, "[s]\nk=v\n"},
      {nullptr, "", "k", "v", SM_STATUS_SUCCESS, "[]\nk=v\n"},
      {"", "s", "k", "v", SM_STATUS_SUCCESS, "[s]\nk=v\n"},
      {"[s]\nk=v\n", "t", "q", "w", SM_STATUS_SUCCESS, "[s]\nk=v\n\n[t]\nq=w\n"},
      {"[s]\nk=1\n;c\nj=2\n", "s", "k", "new", SM_STATUS_SUCCESS, "[s]\nk=new\n;c\nj=2\n"},
      {"[s]\nk=1\n;c\nj=2\n", "s", "m", "3", SM_STATUS_SUCCESS, "[s]\nk=1\n;c\nj=2\nm=3\n"},
      {"[s]\nk=1\n\n;c\n[t]\nx=1\n", "s", "m", "3", SM_STATUS_SUCCESS,
       "[s]\nk=1\nm=3\n\n;c\n[t]\nx=1\n"},
      {"[s]\nk=1\n[t]\nx=1\n", "s", "m", "3", SM_STATUS_SUCCESS, "[s]\nk=1\nm=3\n[t]\nx=1\n"},
      {"[s]\nk=1\n;end\n  #end\n", "s", "m", "3", SM_STATUS_SUCCESS,
       "[s]\nk=1\nm=3\n;end\n  #end\n"},
      {"[s]\n;c\nk=1\nj=2\n", "s", "k", "9", SM_STATUS_SUCCESS, "[s]\n;c\nk=9\nj=2\n"},
      {"[s]\n  k=1\n", "s", "k", "2", SM_STATUS_SUCCESS, "[s]\nk=2\n"},
      {"[s]\nk =1\n", "s", "k", "2", SM_STATUS_SUCCESS, "[s]\nk =1\nk=2\n"},
      {"[s]\nk\nj=2\n", "s", "k", "1", SM_STATUS_SUCCESS, "[s]\nk=1\nj=2\n"},
      {"[s]\r\nk=1\r\nj=2\r\n", "s", "k", "9", SM_STATUS_SUCCESS, "[s]\r\nk=9\nj=2\r\n"},
      {"[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", "9", SM_STATUS_SUCCESS, "[s]\nk=9\nk=2\n[s]\nk=3\n"},
      {"[a]\nx=1\n[s]\nk=1\n", "s", "k", "2", SM_STATUS_SUCCESS, "[a]\nx=1\n[s]\nk=2\n"},
      // A last line without its line feed keeps its own line.
      {"[s]\nk=1", "s", "j", "2", SM_STATUS_SUCCESS, "[s]\nk=1\nj=2\n"},
      {"[s]", "s", "j", "2", SM_STATUS_SUCCESS, "[s]\nj=2\n"},
      // Deleting keys.
      {"[s]\nk=1\nj=2\n", "s", "k", nullptr, SM_STATUS_SUCCESS, "[s]\nj=2\n"},
      {"[s]\nk=1\n;c\nj=2\n", "s", "x", nullptr, SM_STATUS_SUCCESS, "[s]\nk=1\n;c\nj=2\n"},
      {"[s]\nk=1\n", "t", "k", nullptr, SM_STATUS_BAD_DATA_SIZE, "[s]\nk=1\n"},
      // Deleting sections: up to the next header (its "[" after blanks, as
      // readers see it) or the next line with "#" in the first column.
      {"[a]\nx=1\n[s]\nk=1\n;c\nj=2\n[t]\ny=2\n", "s", nullptr, nullptr, SM_STATUS_SUCCESS,
       "[a]\nx=1\n[t]\ny=2\n"},
      {"[s]\nk=1\n#c\nj=2\n", "s", nullptr, nullptr, SM_STATUS_SUCCESS, "#c\nj=2\n"},
      {"[s]\nk=1\n [t]\nx=1\n", "s", nullptr, nullptr, SM_STATUS_SUCCESS, " [t]\nx=1\n"},
      {"[s]\nk=1\n\t[t]\nx=1\n", "s", nullptr, nullptr, SM_STATUS_SUCCESS, "\t[t]\nx=1\n"},
      {"[s]\nk=1\n ;c\n\t#c\n;c\nj=[t]\n\r[t]\n [t]\n", "s", nullptr, nullptr, SM_STATUS_SUCCESS,
       " [t]\n"},
      {"[s]\nk=1\n", "t", nullptr, nullptr, SM_STATUS_BAD_DATA_SIZE, "[s]\nk=1\n"},
      {"[bad\n[s]\nk=1\n", "s", "k", "2", SM_STATUS_FILE_READ_FAILED, "[bad\n[s]\nk=1\n"},
  };
  for (const std::string& pad : Paddings()) {
    SCOPED_TRACE(pad.empty() ? "read whole" : "read as a stream");
    for (const Case& c : cases) {
      // A missing or empty file stays what it is only without padding.
      if (!pad.empty() && (c.before == nullptr || *c.before == '\0')) continue;
      // The file of the previous case goes first, so that neither its text nor its mode carries
      // over, and so that a null "before" really starts without a file.
      DelFile(path().c_str());
      if (c.before != nullptr) Spit(path(), pad + c.before);
      const std::string what = std::string("before: ") + (c.before ? c.before : "(none)") +
                               " section " + c.section + " key " + (c.key ? c.key : "(null)");
      EXPECT_EQ(Write(c.section, c.key, c.value, path()), c.status) << what;
      // The comparison sits inside EXPECT_TRUE, so a mismatch prints the short description and not
      // two texts of more than a mebibyte.
      EXPECT_TRUE(Slurp(path()) == pad + c.after) << what;
      if (c.status == SM_STATUS_SUCCESS) {
        // The mode is checked after successful writes, including the deletion of an absent key,
        // which leaves the text as it was.
        EXPECT_EQ(ModeOf(path()), 0664u) << what;
      }
    }
  }
}

// Lines longer than one read come in pieces; a rewrite must put the pieces
// back together unchanged, not end each piece with a line feed.
TEST_F(IniFormat, RewritesKeepLongLinesWhole) {
  // With its key and line feed this line has 5 + 9000 + 1 = 9006 bytes, read as 8449 and 557.
  const std::string longValue = "long=" + std::string(9000, 'x') + "\n";
  // The 9000 characters after the bracket are text that a header line may carry. They push the
  // header itself over one read, so its second piece must be copied as the rest of the header and
  // not be taken for the first line of the section.
  const std::string longHeader = "[s]" + std::string(9000, 'y') + "\n";
  // The longest value line with a carriage return is one byte over a read.
  const std::string crlf = std::string(255, 'c') + "=" + std::string(8192, 'v') + "\r\n";
  // The cases place the long line before the insertion point, before the replaced key, as the
  // replaced key and as the header. The line ending in a carriage return has 255 + 1 + 8192 + 2 =
  // 8450 bytes, so its line feed alone makes up the second piece.
  struct Case {
    std::string before;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"[s]\nk=1\n" + longValue, "j", "2", "[s]\nk=1\n" + longValue + "j=2\n"},
      {"[s]\n" + longValue + "k=1\n", "k", "2", "[s]\n" + longValue + "k=2\n"},
      // The line replaced goes with all its pieces.
      {"[s]\nk=" + std::string(9000, 'o') + "\nj=1\n", "k", "2", "[s]\nk=2\nj=1\n"},
      {longHeader + "k=1\n", "k", "2", longHeader + "k=2\n"},
      {"[s]\n" + crlf + "k=1\n", "k", "2", "[s]\n" + crlf + "k=2\n"},
      {"[s]\n" + crlf, "j", "2", "[s]\n" + crlf + "j=2\n"},
      // A last line of exactly one read without its line feed still ends.
      {"[s]\n" + std::string(8449, 'z'), "j", "2", "[s]\n" + std::string(8449, 'z') + "\nj=2\n"},
  };
  for (const Case& c : cases) {
    Spit(path(), c.before);
    EXPECT_EQ(Write("s", c.key, c.value, path()), SM_STATUS_SUCCESS) << c.before.substr(0, 20);
    const std::string got = Slurp(path());
    // The texts are too long to print: where they part is enough.
    const auto diff = std::mismatch(got.begin(), got.end(), c.after.begin(), c.after.end());
    // The offset counts from the start of the text found. If one text is merely the beginning of
    // the other, it equals the length of the shorter one.
    EXPECT_TRUE(got == c.after) << c.before.substr(0, 20) << ": sizes " << got.size() << " and "
                                << c.after.size() << ", first difference at "
                                << (diff.first - got.begin());
  }
  // Deleting a section: the rest of a long line is no header of its own.
  for (const char* rest : {"[t]\n", " [t]\n"}) {
    // The line "x=" plus 8447 characters fills one read of 8449 exactly, so the next piece starts
    // with "[t]" or " [t]" and looks like a header. The deletion must know that the line has not
    // ended yet and drop this piece too, up to [u]. Value readers differ: in
    // ReadersFindValuesAsTheFileSpellsThem they do accept a header that starts such a piece.
    Spit(path(), "[s]\nx=" + std::string(8447, 'a') + rest + "[u]\ny=1\n");
    EXPECT_EQ(Write("s", nullptr, nullptr, path()), SM_STATUS_SUCCESS) << rest;
    EXPECT_EQ(Slurp(path()), "[u]\ny=1\n") << rest;
  }
}

// A deletion has nothing to delete without a file, so it reports SM_STATUS_BAD_DATA_SIZE, as for a
// missing section, and must not create an empty file on the way. A write with a value would create
// it.
TEST_F(IniFormat, WritingToAMissingFileInAMissingFileDeletesNothing) {
  EXPECT_EQ(Write("s", "k", nullptr, path()), SM_STATUS_BAD_DATA_SIZE);
  EXPECT_EQ(Write("s", nullptr, nullptr, path()), SM_STATUS_BAD_DATA_SIZE);
  EXPECT_FALSE(Exists(path()));
}

TEST_F(IniFormat, ValuesRoundTripUpToTheirLimits) {
  // The longest line written here has 255 + 1 + 8192 + 1 = 8449 bytes, which is exactly what one
  // read takes.
  const std::string longest(8192, 'v');
  const std::string key(255, 'k');
  const std::string section(255, 's');
  ASSERT_EQ(Write(section.c_str(), key.c_str(), longest.c_str(), path()), SM_STATUS_SUCCESS);
  // The second write has to carry the longest line through a rewrite of the file, so the reads
  // below check that copy as well as the first write.
  ASSERT_EQ(Write(section.c_str(), "next", "1", path()), SM_STATUS_SUCCESS);
  // A capacity of 8193 is the smallest that holds the 8192 characters and the terminating null.
  ReadResult r = Read(section.c_str(), key.c_str(), path(), 8193);
  EXPECT_EQ(r.status, SM_STATUS_SUCCESS);
  EXPECT_EQ(r.text, longest);
  EXPECT_EQ(Read(section.c_str(), "next", path()).text, "1");

  const std::string tooLong(8193, 'v');
  EXPECT_EQ(Write("s", "k", tooLong.c_str(), path()), SM_STATUS_BAD_DATA_SIZE);
}

TEST_F(IniFormat, ManyWritesKeepEveryKey) {
  // New keys are added at the end of the section, so the file must list them in the order of the
  // writes.
  std::string expected = "[s]\n";
  for (int i = 0; i < 50; ++i) {
    const std::string key = "k" + std::to_string(i);
    ASSERT_EQ(Write("s", key.c_str(), "1", path()), SM_STATUS_SUCCESS);
    expected += key + "=1\n";
  }
  EXPECT_EQ(Slurp(path()), expected);
  // No temporary file or backup stays behind.
  EXPECT_EQ(Read(nullptr, nullptr, path()).status, SM_STATUS_SUCCESS);
  EXPECT_EQ(EntriesIn(box_.root()), 1);
}

// A list is a run of names, each ended by a null, with one more null at the end: "a" and "b" take
// 2 + 2 + 1 = 5 bytes. If the buffer is too small it receives the leading names that fit together
// with that last null, and the size tells what the full list needs.
TEST_F(IniFormat, SectionListsFitOrTellTheirSize) {
  // With [long] and [b] a capacity of 5 holds no name, since "long" needs 6 bytes with both nulls.
  // The shorter "b" is not put in its place, so the list is empty, and the size is 5 + 2 + 1 = 8.
  // On the other failures the size stays at the capacity passed in.
  struct Case {
    std::string file;
    uint32_t capacity;
    int32_t status;
    std::string list;
    uint32_t size;
  } cases[] = {
      {"[a]\nk=1\n[b]\n", 5, SM_STATUS_SUCCESS, std::string("a\0b\0\0", 5), 5},
      {"[a]\nk=1\n[b]\n", 4, SM_STATUS_BUFFER_TOO_SMALL, std::string("a\0\0", 3), 5},
      {"[a]\n[b]\n", 2, SM_STATUS_BUFFER_TOO_SMALL, std::string("\0\0", 2), 5},
      {"[long]\n[b]\n", 5, SM_STATUS_BUFFER_TOO_SMALL, std::string("\0\0", 2), 8},
      {"[a]\n[a]\n  [ c ]\n", 20, SM_STATUS_SUCCESS, std::string("a\0a\0 c \0\0", 9), 9},
      {"k=1\n", 20, SM_STATUS_END_OF_FILE, "", 20},
      {"", 20, SM_STATUS_END_OF_FILE, "", 20},
      {"[a]\n[bad\n[b]\n", 20, SM_STATUS_FILE_READ_FAILED, "", 20},
  };
  for (const std::string& pad : Paddings()) {
    SCOPED_TRACE(pad.empty() ? "read whole" : "read as a stream");
    for (const Case& c : cases) {
      Spit(path(), pad + c.file);
      const ReadResult r = Read(nullptr, nullptr, path(), c.capacity);
      EXPECT_EQ(r.status, c.status) << c.file << " capacity " << c.capacity;
      EXPECT_EQ(r.size, c.size) << c.file << " capacity " << c.capacity;
      // An empty expected list marks the failures that deliver none, so the buffer is not checked
      // for them. An empty list that was delivered is two nulls and does get compared.
      if (!c.list.empty()) {
        EXPECT_EQ(r.text, c.list) << c.file << " capacity " << c.capacity;
      }
    }
  }
  // Even an empty list takes two bytes, so a capacity of 1 is refused as an argument instead of
  // being reported as too small.
  EXPECT_EQ(Read(nullptr, nullptr, path(), 1).status, SM_STATUS_BAD_ARGUMENT);
}

TEST_F(IniFormat, KeyListsFollowTheReaders) {
  // In section s the lines ;c=2 and #d=3 are comments and "noeq" has no equals sign, so none of
  // them is listed. Blanks before j are dropped, and k appears twice although a value read would
  // return the first. Section e holds just a comment and therefore counts as found but without
  // keys.
  const std::string file = "[s]\nk=1\n;c=2\n#d=3\n \tj=3\nnoeq\nk=4\n[t]\nx=1\n[e]\n;c=1\n";
  struct Case {
    const char* section;
    uint32_t capacity;
    int32_t status;
    std::string list;
    uint32_t size;
  } cases[] = {
      {"s", 20, SM_STATUS_SUCCESS, std::string("k\0j\0k\0\0", 7), 7},
      {"s", 6, SM_STATUS_BUFFER_TOO_SMALL, std::string("k\0j\0\0", 5), 7},
      {"t", 20, SM_STATUS_SUCCESS, std::string("x\0\0", 3), 3},
      {"e", 20, SM_STATUS_KEY_NOT_FOUND, "", 20},
      {"missing", 20, SM_STATUS_END_OF_FILE, "", 20},
      {"s", 1, SM_STATUS_BAD_ARGUMENT, "", 1},
  };
  for (const std::string& pad : Paddings()) {
    SCOPED_TRACE(pad.empty() ? "read whole" : "read as a stream");
    // Reads leave the file alone, so one file per padding serves the whole table.
    Spit(path(), pad + file);
    for (const Case& c : cases) {
      const ReadResult r = Read(c.section, nullptr, path(), c.capacity);
      EXPECT_EQ(r.status, c.status) << c.section << " capacity " << c.capacity;
      EXPECT_EQ(r.size, c.size) << c.section << " capacity " << c.capacity;
      if (!c.list.empty()) {
        EXPECT_EQ(r.text, c.list) << c.section;
      }
    }
  }
}

// The default's size counts its null, and the copy is cut to the buffer: "abc" with size 4 and a
// capacity of 2 arrives as "a" with size 2. A null default or a default size of 0 gives an empty
// text and size 0, while the status still names the failure.
TEST_F(IniFormat, FailedReadsDeliverTheDefault) {
  Spit(path(), "[s]\nk=value\n");
  // In the last case the stored "value" needs 6 bytes with its null. The size reports those 6, so
  // a caller can try again with a larger buffer.
  struct Case {
    const char* section;
    const char* key;
    uint32_t capacity;
    const char* def;
    uint32_t defSize;
    int32_t status;
    std::string text;
    uint32_t size;
  } cases[] = {
      {"s", "missing", 10, "abc", 4, SM_STATUS_KEY_NOT_FOUND, "abc", 4},
      {"s", "missing", 2, "abc", 4, SM_STATUS_KEY_NOT_FOUND, "a", 2},
      {"missing", "k", 10, "abc", 4, SM_STATUS_END_OF_FILE, "abc", 4},
      {"s", "missing", 10, nullptr, 4, SM_STATUS_KEY_NOT_FOUND, "", 0},
      {"s", "missing", 10, "abc", 0, SM_STATUS_KEY_NOT_FOUND, "", 0},
      // Too small a buffer for the stored value is no reason for the default.
      {"s", "k", 3, "abc", 4, SM_STATUS_BUFFER_TOO_SMALL, "", 6},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(c.section, c.key, path(), c.capacity, c.def, c.defSize);
    EXPECT_EQ(r.status, c.status) << c.section << "/" << c.key << " capacity " << c.capacity;
    EXPECT_EQ(r.text, c.text) << c.section << "/" << c.key << " capacity " << c.capacity;
    EXPECT_EQ(r.size, c.size) << c.section << "/" << c.key << " capacity " << c.capacity;
  }
  // A malformed header ahead of the section is a failed read of a file that did open, so the
  // default is delivered here as well.
  Spit(path(), "[bad\n[s]\nk=1\n");
  const ReadResult r = Read("s", "k", path(), 10, "abc", 4);
  EXPECT_EQ(r.status, SM_STATUS_FILE_READ_FAILED);
  EXPECT_EQ(r.text, "abc");
}

}  // namespace
}  // namespace zkvqat_test
