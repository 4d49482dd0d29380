// textlog_test.cpp - the UTF-16LE text event log: its exact bytes, the
// statuses of bad input, the backup at the maximum size, clearing, and what
// a record holds when a piece cannot be produced or the write falls short.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>

#include "evtlog/log_fixture.hpp"
#include "support/child.hpp"

namespace zkvqat_test {
namespace {

// The header, written out line by line.
std::string Header() {
  // The header is exactly 256 bytes: the two-byte mark and 127 units (34 + 28 + 28 + 35 + 2). The
  // space after the second row of dashes is one of them. ReadTextLog and the tests here that cut
  // or fill at 256 depend on this size.
  return std::string("\xFF\xFE", 2) +
         Utf16("#" + std::string(31, '-') + "\r\n" + "# Do not remove this block\r\n" +
               "# This data file is parsed\r\n" + "#" + std::string(31, '-') + " \r\n" + "\r\n");
}

// A record as the log holds it, with "<date>" for its date.
std::string Record(const std::string& id, const std::string& source, const std::string& category,
                   const std::string& type, const std::string& description,
                   const std::string& dump = "", const std::string& computer = "node1") {
  // A dump has to bring its own line breaks, since only the blank line that ends the record
  // follows it. The default computer is the host name that LogSandbox sets.
  return Utf16("EventID: " + id + "\r\nSource: " + source + "\r\nCategory: " + category +
               "\r\nType: " + type + "\r\nDate and Time: <date>\r\nComputer: " + computer +
               "\r\nDescription:\r\n" + description + "\r\nData: Bytes in Hex\r\n" + dump + "\r\n");
}

// Fixture that compares whole log files although their dates vary. Append notes the span of time
// in which records were written, and Masked replaces a date by "<date>" only if it falls within
// that span, so a wrong date stays visible and fails the comparison.
class TextLog : public ::testing::Test {
 protected:
  // Appends with the path given and masks the date of what the file holds.
  int32_t Append(const std::string& path, uint16_t type, uint16_t category, uint32_t id,
                 const char* source, const char* description, const void* data = nullptr,
                 uint32_t length = 0, uint32_t maxSize = 0x100000) {
    // Set by the first append only, while last_ moves with every one, so the span covers all
    // records a test appends.
    first_ = first_ == 0 ? std::time(nullptr) : first_;
    const int32_t status = AppendToUNITXTLog(path.c_str(), type, category, id, source, description,
                                             data, length, maxSize);
    last_ = std::time(nullptr);
    return status;
  }
  std::string Masked(const std::string& path) const {
    return MaskTextDate(Slurp(path), first_, last_);
  }

  LogSandbox logs_;
  // The directory "t" does not exist yet, so the first append has to make it. This member must
  // stay below logs_, because members are initialized in the order of their declaration and this
  // one uses logs_.
  const std::string file_ = logs_.path("t/events.log");
  time_t first_ = 0, last_ = 0;
};

TEST_F(TextLog, ANewLogIsTheHeaderAndTheRecordByteForByte) {
  // The directory is made by the append; the data shows one full and one
  // short line, the type and category labels their names.
  std::string data;
  // 20 letters, A to T: 16 fill the first line of the dump and 4 are left for the second.
  for (char c = 'A'; c <= 'T'; ++c) data += c;
  ASSERT_EQ(Append(file_, 1, 2, 1001, "QORA", "Fan stopped", data.data(), 20), 0);
  EXPECT_EQ(Slurp(file_).substr(0, 256), Header());
  const std::string dump =
      "0x00000000: 41 42 43 44:45 46 47 48:49 4A 4B 4C:4D 4E 4F 50   ABCDEFGHIJKLMNOP \r\n"
      "0x00000010: 51 52 53 54                                       QRST             \r\n";
  // Compared as ASCII first for a readable message. The raw comparison after it is the strict one,
  // as Narrow shows every unit above 0x7F as '?'.
  EXPECT_EQ(Narrow(Masked(file_)),
            Narrow(Header() + Record("1001", "QORA", "Cordane", "Error", "Fan stopped", dump)));
  EXPECT_EQ(Masked(file_),
            Header() + Record("1001", "QORA", "Cordane", "Error", "Fan stopped", dump));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);

  // The second record follows without a header; every label of the types.
  const struct {
    uint16_t type;
    const char* label;
  } kTypes[] = {
      {0, "None"}, {2, "Warning"}, {4, "Information"}, {8, "Audit Success"}, {16, "Audit Failure"}};
  std::string want = Header() + Record("1001", "QORA", "Cordane", "Error", "Fan stopped", dump);
  const char* const kCategories[] = {"Ambrel", "Cordane",  "Fennick",
                                     "Orbisk", "Pelloran", "Tarvish"};
  // Categories count from 1, hence the index category - 1. The five types use 1 to 5, and the
  // append after the loop uses 6.
  uint16_t category = 1;
  for (const auto& t : kTypes) {
    // The bare line feed must reach the log as it is, without a carriage return added.
    ASSERT_EQ(Append(file_, t.type, category, 7, "src", "two\nlines"), 0);
    want += Record("7", "src", kCategories[category - 1], t.label, "two\nlines");
    ++category;
  }
  ASSERT_EQ(Append(file_, 4, 6, 4294967295u, "src", "big ID"), 0);
  // The ID is printed as a signed 32-bit number, so 4294967295 appears as -1.
  want += Record("-1", "src", "Tarvish", "Information", "big ID");
  EXPECT_EQ(Narrow(Masked(file_)), Narrow(want));
  EXPECT_EQ(Masked(file_), want);
}

TEST_F(TextLog, DumpColumnsAndNonAsciiTexts) {
  // Values around the edge of what the text column shows: 'z' (0x7A) and the space appear as
  // themselves, while 0x7B, 0x7F and the two control bytes become dots.
  const unsigned char data[] = {0x00, 0x7F, 0x7A, 0x7B, 0x20, 0x1F};
  ASSERT_EQ(Append(file_, 4, 3, 1, "Z\xC3\xBCrich", "\xF0\x9F\x98\x80!", data, sizeof data), 0);
  const std::string file = Masked(file_);
  // U+00FC is one unit, U+1F600 the pair D83D DE00.
  EXPECT_NE(file.find(Utf16("Source: Z") + std::string("\xFC\x00", 2) + Utf16("rich\r\n")),
            std::string::npos);
  // 0x1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00, each
  // stored low byte first. The explicit length 4 is needed because the bytes include a zero.
  EXPECT_NE(
      file.find(Utf16("Description:\r\n") + std::string("\x3D\xD8\x00\xDE", 4) + Utf16("!\r\n")),
      std::string::npos);
  // Six bytes take 17 columns where sixteen take 47, so 30 columns of padding and the usual 3 make
  // 33 spaces. The text column is 16 wide with a space after it: 6 characters and 11 spaces.
  EXPECT_NE(file.find(Utf16("Data: Bytes in Hex\r\n0x00000000: 00 7F 7A 7B:20 1F" +
                            std::string(33, ' ') + "..z. ." + std::string(11, ' ') + "\r\n\r\n")),
            std::string::npos);
}

TEST_F(TextLog, AFileOfAtLeast256BytesGetsNoHeader) {
  const struct {
    size_t size;
    bool header;
  } kCases[] = {{0, true}, {100, true}, {255, true}, {256, false}, {300, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::string before(c.size, 'x');
    // Spit truncates, so no turn sees the records of the one before.
    Spit(logs_.path("pre.log"), before);
    ASSERT_EQ(Append(logs_.path("pre.log"), 4, 1, 5, "s", "d"), 0);
    // The header goes behind the bytes already there, even at 255; it does not replace them.
    const std::string want =
        before + (c.header ? Header() : "") + Record("5", "s", "Ambrel", "Information", "d");
    EXPECT_EQ(Masked(logs_.path("pre.log")), want);
  }
}

TEST_F(TextLog, BadInputGetsItsStatusAndWritesNothing) {
  // With a terminating unit 1024 units need 2050 bytes; 1023 need exactly 2048 and are accepted
  // further down.
  const std::string tooLong(1024, 'a');  // 1024 units do not fit 2048 bytes
  // A single byte is behind the length 32769, so that case counts on the length being refused
  // before the data is read.
  const char byte = 0;
  const struct {
    const char* what;
    const char* path;
    uint16_t type, category;
    const char* source;
    const char* description;
    const void* data;
    uint32_t length;
    int32_t status;
  } kCases[] = {
      {"null path", nullptr, 4, 1, "s", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"null source", file_.c_str(), 4, 1, nullptr, "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"length without data", file_.c_str(), 4, 1, "s", "d", nullptr, 1, SM_STATUS_BAD_ARGUMENT},
      {"data too long", file_.c_str(), 4, 1, "s", "d", &byte, 32769, SM_STATUS_BAD_ARGUMENT},
      {"empty source", file_.c_str(), 4, 1, "", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"empty description", file_.c_str(), 4, 1, "s", "", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"null description", file_.c_str(), 4, 1, "s", nullptr, nullptr, 0,
       SM_STATUS_INVALID_PARAMETER},
      {"source too long", file_.c_str(), 4, 1, tooLong.c_str(), "d", nullptr, 0,
       SM_STATUS_BUFFER_TOO_SMALL},
      {"description too long", file_.c_str(), 4, 1, "s", tooLong.c_str(), nullptr, 0,
       SM_STATUS_BUFFER_TOO_SMALL},
      {"malformed source", file_.c_str(), 4, 1, "\xC3", "d", nullptr, 0, SM_STATUS_BAD_OBJECT},
      {"category 0", file_.c_str(), 4, 0, "s", "d", nullptr, 0, SM_STATUS_UNSUCCESSFUL},
      {"category 7", file_.c_str(), 4, 7, "s", "d", nullptr, 0, SM_STATUS_UNSUCCESSFUL},
      {"type 3", file_.c_str(), 3, 1, "s", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"type 32", file_.c_str(), 32, 1, "s", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AppendToUNITXTLog(c.path, c.type, c.category, 1, c.source, c.description, c.data,
                                c.length, 0x100000),
              c.status);
    // Checked after every case, so a file made by mistake is reported under the case that made it.
    EXPECT_FALSE(FileExists(file_));
  }
  // The limits themselves are accepted.
  const std::string data(32768, 'q');
  const std::string longest(1023, 'a');
  EXPECT_EQ(Append(file_, 4, 1, 1, longest.c_str(), longest.c_str(), data.data(), 32768), 0);
  // 32768 bytes at 16 a line are 2048 lines. Their offsets run from 0x00000000 to 0x00007FF0, so
  // all of them begin with the text searched for.
  EXPECT_EQ(Count(Narrow(Slurp(file_)), "\r\n0x0000"), 2048u);
  // A log directory that cannot be made: its parent is a file.
  Spit(logs_.path("plain"), "x");
  EXPECT_EQ(Append(logs_.path("plain/sub/e.log"), 4, 1, 1, "s", "d"), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(TextLog, AFullLogMovesToItsBackupAndTheNoticeComesFirst) {
  const std::string log = logs_.path("full/zksys32.log");
  const std::string backup = logs_.path("full/zksys32.lo_");
  ASSERT_EQ(Append(log, 4, 1, 10, "s", "first"), 0);
  // Grow the log to exactly its maximum: the next append moves it.
  std::string old = Slurp(log);
  // Keeps the real header and record in front and fills up with 'z', so the backup can be compared
  // with the complete old log.
  old.resize(0x100000, 'z');
  Spit(log, old);
  Spit(backup, "older backup");
  // The earlier backup is replaced, and the new log opens with a header and a notice. The notice
  // takes its source from this call ("src"), not from the records that were moved, but has its own
  // ID, type and category.
  ASSERT_EQ(Append(log, 2, 5, 11, "src", "second"), 0);
  EXPECT_EQ(Slurp(backup), old);
  EXPECT_EQ(Masked(log), Header() +
                             Record("1", "src", "Ambrel", "Information", "Log backup created") +
                             Record("11", "src", "Pelloran", "Warning", "second"));

  // The size test counts the record about to be written, 2214 bytes and
  // two for each unit of source and description: 2222 here.
  const struct {
    uint32_t maxSize;
    bool moved;
  } kCases[] = {{1048000 + 2223, false}, {1048000 + 2222, true}};
  // Three units of source and one of description add 8 to 2214. With the log at 1048000 bytes, a
  // maximum one byte above the sum leaves it in place, and a maximum equal to the sum moves it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.maxSize);
    // Exactly 1048000 bytes with the header included, so the append adds no header that would
    // upset the sum.
    Spit(log, Header() + std::string(1048000 - 256, 'y'));
    std::remove(backup.c_str());
    ASSERT_EQ(Append(log, 4, 1, 12, "src", "d", nullptr, 0, c.maxSize), 0);
    EXPECT_EQ(FileExists(backup), c.moved);
  }
}

TEST_F(TextLog, AnInvalidTypeIsRefusedBeforeAnyBackup) {
  const std::string log = logs_.path("zksys32.log");
  const std::string backup = logs_.path("zksys32.lo_");
  const std::string full(0x100000, 'f');
  // The log is at its maximum, so a valid append would move it and overwrite the backup. Both
  // files staying as they were shows that the type is checked first.
  Spit(log, full);
  Spit(backup, "kept");
  EXPECT_EQ(Append(log, 3, 1, 1, "s", "d"), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Slurp(log), full);
  EXPECT_EQ(Slurp(backup), "kept");
}

TEST_F(TextLog, ClearingLeavesOneRecordOrNothing) {
  ASSERT_EQ(Append(file_, 1, 2, 3, "s", "old event"), 0);
  const std::string before = Slurp(file_);
  // Arguments the append would refuse leave the log as it was.
  EXPECT_EQ(ClearUNITXTLog(file_.c_str(), 0, "QORA"), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ClearUNITXTLog(file_.c_str(), 7, "QORA"), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ClearUNITXTLog(file_.c_str(), 1, nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ClearUNITXTLog(file_.c_str(), 1, ""), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ClearUNITXTLog(nullptr, 1, "QORA"), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Slurp(file_), before);

  // The clearing does not go through Append, so the span for masking the date is set by hand
  // around the call.
  first_ = std::time(nullptr);
  ASSERT_EQ(ClearUNITXTLog(file_.c_str(), 3, "QORA"), 0);
  last_ = std::time(nullptr);
  // Category and source of the remaining record come from the caller; the ID 0, the type and the
  // text are fixed.
  EXPECT_EQ(Masked(file_),
            Header() + Record("0", "QORA", "Fennick", "Information", "Log was cleared"));
  // A missing log: -1, and nothing is made.
  EXPECT_EQ(ClearUNITXTLog(logs_.path("none.log").c_str(), 1, "QORA"), SM_STATUS_UNSUCCESSFUL);
  EXPECT_FALSE(FileExists(logs_.path("none.log")));
}

TEST_F(TextLog, WithoutTheHostNameTheRecordIsWholeAndTheCallAnswersMinusOne) {
  // Takes away the source of the host name. The record is still written, with nothing after
  // "Computer: ", so this failure status does not mean that the event was lost.
  IPSuptDetach();
  EXPECT_EQ(Append(file_, 4, 1, 1, "s", "no host"), SM_STATUS_UNSUCCESSFUL);
  // Needed for the next append to show "node1" again.
  IPSuptAttach();
  EXPECT_EQ(Append(file_, 4, 1, 2, "s", "with host"), 0);
  EXPECT_EQ(Masked(file_), Header() + Record("1", "s", "Ambrel", "Information", "no host", "", "") +
                               Record("2", "s", "Ambrel", "Information", "with host"));
  // A host name of 64 bytes cannot be shown either.
  const std::string name(64, 'h');
  // 64 bytes is the longest host name Linux accepts. The next LogSandbox sets "node1" again, so
  // the change does not reach later tests.
  ASSERT_EQ(sethostname(name.c_str(), name.size()), 0);
  EXPECT_EQ(Append(file_, 4, 1, 3, "s", "long host"), SM_STATUS_UNSUCCESSFUL);
  const std::string all = Masked(file_);
  const std::string last = Record("3", "s", "Ambrel", "Information", "long host", "", "");
  // Must stop the test here: with a shorter file the unsigned subtraction below would wrap round
  // to a huge offset.
  ASSERT_GE(all.size(), last.size());
  EXPECT_EQ(all.substr(all.size() - last.size()), last);
}

TEST_F(TextLog, AShortWriteLeavesTheFileAsItWas) {
  ASSERT_EQ(Append(file_, 4, 1, 1, "s", "before"), 0);
  const std::string before = Slurp(file_);
  // A file size limit just above the log: the next record cannot be whole.
  const int status = RunInChild([&] {
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails instead and the append can report it.
    signal(SIGXFSZ, SIG_IGN);
    // 100 bytes hold 50 units, fewer than the first four lines of this record take, so some of it
    // may fit but not the whole. The limit is set in the child, which leaves the test itself free
    // to append afterwards.
    const rlimit limit{before.size() + 100, before.size() + 100};
    CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    CHILD_CHECK(AppendToUNITXTLog(file_.c_str(), 4, 1, 2, "s", "cut", nullptr, 0, 0x100000) ==
                SM_STATUS_FILE_WRITE_FAILED);
    return 0;
  });
  EXPECT_TRUE(ExitedCleanly(status));
  // Bytes that did fit under the limit must be gone again; otherwise the next record would follow
  // a torn one.
  EXPECT_EQ(Slurp(file_), before);
  ASSERT_EQ(Append(file_, 4, 1, 3, "s", "after"), 0);
  EXPECT_EQ(Masked(file_), Header() + Record("1", "s", "Ambrel", "Information", "before") +
                               Record("3", "s", "Ambrel", "Information", "after"));
}

TEST_F(TextLog, PiecesWrittenToAnOpenFile) {
  std::FILE* fp = std::fopen(logs_.path("pieces").c_str(), "w+b");
  ASSERT_NE(fp, nullptr);
  // 1000000000 seconds is 01:46:40 on 9 September 2001 in UTC. The time zone set by LogSandbox
  // makes this text fixed, so no masking is needed.
  const time_t when = 1000000000;
  const unsigned char data[] = {'A', 'B'};
  EXPECT_EQ(UniAppendHdr(fp), 0);
  EXPECT_EQ(UniAppendHdr(fp), 0);  // 256 bytes now: nothing more
  EXPECT_EQ(UniAppendUStr(fp, uniEventID_en_US), 0);
  EXPECT_EQ(UniAppendWhiteSpace(fp, 2), 0);
  // 2147483648 is one above the largest signed 32-bit value and is printed as -2147483648.
  EXPECT_EQ(UniAppendUnSigned32Int(fp, 2147483648u), 0);
  EXPECT_EQ(UniAppendTab(fp, 1), 0);
  EXPECT_EQ(UniAppendDateTime(fp, &when), 0);
  EXPECT_EQ(UniAppendCRLF(fp, 2), 0);
  EXPECT_EQ(UniAppendHostName(fp), 0);
  EXPECT_EQ(UniAppendBufferDump(fp, nullptr, data, 2), 0);
  // No data and length 0 is valid and writes nothing, unlike the zero counts below, which are
  // refused.
  EXPECT_EQ(UniAppendBufferDump(fp, nullptr, nullptr, 0), 0);
  for (auto* append : {UniAppendWhiteSpace, UniAppendCRLF, UniAppendTab})
    EXPECT_EQ(append(fp, 0), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(UniAppendUStr(fp, nullptr), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(UniAppendHdr(nullptr), SM_STATUS_BAD_ARGUMENT);
  IPSuptDetach();
  EXPECT_EQ(UniAppendHostName(fp), SM_STATUS_UNSUCCESSFUL);
  // Closing flushes the buffered pieces; the file is read by its path only after that.
  std::fclose(fp);
  // The pieces stand in the order of the calls, and the refused or failed ones have left no bytes.
  // Two dumped bytes take 5 of the 50 columns before the text, hence 45 spaces.
  EXPECT_EQ(Slurp(logs_.path("pieces")),
            Header() + Utf16("EventID:  -2147483648\tSun Sep  9 01:46:40 2001\r\n\r\nnode1"
                             "0x00000000: 41 42" +
                             std::string(45, ' ') + "AB" + std::string(15, ' ') + "\r\n"));
}

}  // namespace
}  // namespace zkvqat_test
