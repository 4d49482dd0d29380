// xmllog_test.cpp - the XML event log: its exact layout, the statuses of
// bad input, text values that an XML parser reads back as they were given,
// the closing tag after a full disk and after a cut append, the backup and
// clearing.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/xml_reader.hpp"

namespace zkvqat_test {
namespace {

const std::string kHeader =
    "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?>";

// The element of an event, with "<time>" where the time stamp and its ctime
// text go.
std::string Element(const std::string& type, const std::string& id, const std::string& user,
                    const std::string& source, const std::string& category,
                    const std::string& description, const std::string& data = "") {
  return "<LogEntry><TimeStamp><time></TimeStamp><DateTime><ctime></DateTime>"
         "<ComputerName>node1</ComputerName><Type>" +
         type + "</Type><ID>" + id + "</ID><UserInfo>" + user + "</UserInfo><Source>" + source +
         "</Source><Category>" + category + "</Category><Description>" + description +
         "</Description><Data>" + data + "</Data></LogEntry>";
}

std::string Document(const std::string& elements) {
  return kHeader + "<EventLog>" + elements + "</EventLog>";
}

class XmlLogTest : public ::testing::Test {
 protected:
  int32_t Append(const std::string& path, uint16_t type, uint16_t category, uint32_t id,
                 const char* user, const char* source, const char* description,
                 const void* data = nullptr, uint32_t length = 0, uint32_t maxSize = 0x100000) {
    first_ = first_ == 0 ? std::time(nullptr) : first_;
    const int32_t status = AppendToXMLLog(path.c_str(), type, category, id, user, source,
                                          description, data, length, maxSize);
    last_ = std::time(nullptr);
    return status;
  }
  // The file with each time stamp from first_ to last_ and its ctime text
  // replaced by the placeholders.
  std::string Masked(const std::string& path) const {
    std::string text = Slurp(path);
    for (time_t t = first_; t <= last_; ++t) {
      const std::string stamp =
          "<TimeStamp>" + std::to_string(t) + "</TimeStamp><DateTime>" + CTime(t) + "</DateTime>";
      for (size_t at = text.find(stamp); at != std::string::npos; at = text.find(stamp, at))
        text.replace(at, stamp.size(), "<TimeStamp><time></TimeStamp><DateTime><ctime></DateTime>");
    }
    return text;
  }

  LogSandbox logs_;
  const std::string file_ = logs_.path("x/events.xml");
  time_t first_ = 0, last_ = 0;
};

TEST_F(XmlLogTest, ANewLogIsOneDocumentWithTheElementInIt) {
  ASSERT_EQ(Append(file_, 4, 1, 0, "Local System", "QORA", "Log was cleared"), 0);
  const std::string first = Element("4", "0", "Local System", "QORA", "Ambrel", "Log was cleared");
  EXPECT_EQ(Masked(file_), Document(first));
  EXPECT_EQ(Slurp(file_).substr(0, 65), std::string(xmlLogFileHdr));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);

  // Appends go before the closing tag, in order; any type is its number.
  const unsigned char data[] = {0x00, 0x7F};
  ASSERT_EQ(Append(file_, 3, 6, 4294967295u, nullptr, nullptr, nullptr, data, 2), 0);
  ASSERT_EQ(Append(file_, 1, 2, 1001, "u", "s", "Fan stopped"), 0);
  const std::string all = first + Element("3", "4294967295", "", "", "Tarvish", "", "0x00,0x7F") +
                          Element("1", "1001", "u", "s", "Cordane", "Fan stopped");
  EXPECT_EQ(Masked(file_), Document(all));
  const XmlLog log = ReadXmlLog(Slurp(file_));
  ASSERT_TRUE(log.parsed) << log.error;
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(
      log.entries[0].names,
      (std::vector<std::string>{"LogEntry", "TimeStamp", "DateTime", "ComputerName", "Type", "ID",
                                "UserInfo", "Source", "Category", "Description", "Data"}));

  // A line feed after the closing tag: the tag is found one byte before and
  // the line feed overwritten.
  Spit(file_, Slurp(file_) + "\n");
  ASSERT_EQ(Append(file_, 4, 1, 5, nullptr, "s", "d"), 0);
  EXPECT_EQ(Masked(file_), Document(all + Element("4", "5", "", "s", "Ambrel", "d")));
}

TEST_F(XmlLogTest, BadInputGetsItsStatusAndWritesNothing) {
  const std::string name512(512, 'n'), desc8192(8192, 'd');
  const unsigned char byte = 1;
  const struct {
    const char* what;
    const char* path;
    uint16_t category;
    const char* user;
    const char* source;
    const char* description;
    const void* data;
    uint32_t length;
    int32_t status;
  } kCases[] = {
      {"null path", nullptr, 1, "u", "s", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"length without data", file_.c_str(), 1, "u", "s", "d", nullptr, 3, SM_STATUS_BAD_ARGUMENT},
      {"data too long", file_.c_str(), 1, "u", "s", "d", &byte, 32769, SM_STATUS_BAD_ARGUMENT},
      {"empty user", file_.c_str(), 1, "", "s", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"user of 512", file_.c_str(), 1, name512.c_str(), "s", "d", nullptr, 0,
       SM_STATUS_BAD_ARGUMENT},
      {"empty source", file_.c_str(), 1, "u", "", "d", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"source of 512", file_.c_str(), 1, "u", name512.c_str(), "d", nullptr, 0,
       SM_STATUS_BAD_ARGUMENT},
      {"empty description", file_.c_str(), 1, "u", "s", "", nullptr, 0, SM_STATUS_BAD_ARGUMENT},
      {"description of 8192", file_.c_str(), 1, "u", "s", desc8192.c_str(), nullptr, 0,
       SM_STATUS_BAD_ARGUMENT},
      {"category 0", file_.c_str(), 0, "u", "s", "d", nullptr, 0, SM_STATUS_UNSUCCESSFUL},
      {"category 7", file_.c_str(), 7, "u", "s", "d", nullptr, 0, SM_STATUS_UNSUCCESSFUL},
      {"data of length 0", file_.c_str(), 1, "u", "s", "d", &byte, 0, SM_STATUS_UNSUCCESSFUL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AppendToXMLLog(c.path, 4, c.category, 1, c.user, c.source, c.description, c.data,
                             c.length, 0x100000),
              c.status);
    EXPECT_FALSE(FileExists(file_));
  }
  // The limits themselves are accepted.
  const std::string name511(511, 'n'), desc8191(8191, 'd'), data(32768, 'q');
  EXPECT_EQ(Append(file_, 4, 1, 1, name511.c_str(), name511.c_str(), desc8191.c_str(), data.data(),
                   32768),
            0);
  const XmlLog log = ReadXmlLog(Slurp(file_));
  ASSERT_TRUE(log.parsed) << log.error;
  EXPECT_EQ(log.entries.at(0).text.at("Description"), desc8191);
  EXPECT_EQ(log.entries.at(0).text.at("Data").size(), 32768u * 5 - 1);

  // Without network identity there is no host name: 17, nothing written.
  IPSuptDetach();
  EXPECT_EQ(Append(logs_.path("y.xml"), 4, 1, 1, "u", "s", "d"), SM_STATUS_NOT_READY);
  EXPECT_FALSE(FileExists(logs_.path("y.xml")));
  IPSuptAttach();
  // A log directory that cannot be made.
  Spit(logs_.path("plain"), "x");
  EXPECT_EQ(Append(logs_.path("plain/sub/e.xml"), 4, 1, 1, "u", "s", "d"), SM_STATUS_UNSUCCESSFUL);
}

TEST_F(XmlLogTest, TextValuesReadBackAsTheyWereGiven) {
  // Markup characters, a carriage return, multi-byte characters, and an
  // attempt to close the element and forge another.
  const std::string forged = "a<b & c>d\r\nline</Description></LogEntry><LogEntry><Description>x";
  const std::string wide = "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD";
  ASSERT_EQ(Append(file_, 1, 1, 1, "ops & <admins>", wide.c_str(), forged.c_str()), 0);
  ASSERT_EQ(sethostname("a&b<c", 5), 0);
  // Bytes that are not UTF-8 and characters XML cannot hold become U+FFFD.
  ASSERT_EQ(Append(file_, 1, 1, 2, "\x01tab\tok", "\xFF\xC3", "\xED\xA0\x80|\xEF\xBF\xBE|\x7F"), 0);
  const XmlLog log = ReadXmlLog(Slurp(file_));
  ASSERT_TRUE(log.parsed) << log.error;
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].text.at("Description"), forged);
  EXPECT_EQ(log.entries[0].text.at("UserInfo"), "ops & <admins>");
  EXPECT_EQ(log.entries[0].text.at("Source"), wide);
  EXPECT_EQ(log.entries[0].text.at("ComputerName"), "node1");
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(log.entries[1].text.at("ComputerName"), "a&b<c");
  EXPECT_EQ(log.entries[1].text.at("UserInfo"), r + "tab\tok");
  EXPECT_EQ(log.entries[1].text.at("Source"), r + r);
  EXPECT_EQ(log.entries[1].text.at("Description"), r + r + r + "|" + r + r + r + "|\x7F");
  // Multi-byte characters are kept as they are, not one reference per byte.
  EXPECT_NE(Slurp(file_).find("<Source>" + wide + "</Source>"), std::string::npos);
}

TEST_F(XmlLogTest, AFileThatIsNotAnEventLogGives257AndStaysUnchanged) {
  const std::string start = kHeader + "<EventLog>";
  const std::string whole = Element("4", "1", "", "s", "Ambrel", "d");
  const struct {
    const char* what;
    std::string content;
  } kCases[] = {
      {"100 bytes of text", std::string(100, 'a')},
      {"an entry after a foreign start", "<?xml version=\"1.0\"?><EventLog>" + whole},
      {"text after the last entry", start + whole + "hello"},
      {"a cut entry of another element", start + whole + "<Other>"},
      {"a closing tag at byte 60", std::string(60, ' ') + "</EventLog>" + std::string(30, ' ')},
  };
  logs_.box().makeDir("x");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Spit(file_, c.content);
    EXPECT_EQ(Append(file_, 4, 1, 1, nullptr, "s", "d"), SM_STATUS_BAD_OBJECT);
    EXPECT_EQ(Slurp(file_), c.content);
  }
  // A file of at most 64 bytes counts as empty.
  Spit(file_, std::string(64, 'e'));
  ASSERT_EQ(Append(file_, 4, 1, 1, nullptr, "s", "d"), 0);
  EXPECT_EQ(Masked(file_), Document(whole));
}

TEST_F(XmlLogTest, AnAppendCutAtAnyByteIsCutBackAndTheLogGoesOn) {
  // The bytes of a log before and after one append; the append wrote its
  // element and closing tag over the old closing tag.
  ASSERT_EQ(Append(file_, 4, 1, 1, nullptr, "s", "first"), 0);
  const std::string before = Slurp(file_);
  ASSERT_EQ(Append(file_, 4, 1, 2, nullptr, "s", "second"), 0);
  const std::string after = Slurp(file_);
  const size_t at = before.size() - 11;
  const std::string written = after.substr(at);
  // And a new log cut while its first line was written.
  std::remove(file_.c_str());
  ASSERT_EQ(Append(file_, 4, 1, 1, nullptr, "s", "first"), 0);
  const std::string fresh = Slurp(file_);

  // Each cut with whether the second element was whole in it.
  std::vector<std::pair<std::string, bool>> cuts;
  for (size_t n = 0; n < written.size(); ++n) {
    std::string cut = before.substr(0, at) + written.substr(0, n);
    if (at + n < before.size()) cut += before.substr(at + n);
    cuts.emplace_back(cut, n >= written.size() - 11);
  }
  for (size_t n = 65; n < fresh.size(); ++n) cuts.emplace_back(fresh.substr(0, n), false);
  for (size_t i = 0; i < cuts.size(); ++i) {
    const std::string& cut = cuts[i].first;
    SCOPED_TRACE("cut " + std::to_string(i) + ": ..." +
                 cut.substr(cut.size() > 40 ? cut.size() - 40 : 0));
    Spit(file_, cut);
    ASSERT_EQ(Append(file_, 4, 1, 3, nullptr, "s", "third"), 0);
    const XmlLog log = ReadXmlLog(Slurp(file_));
    ASSERT_TRUE(log.parsed) << log.error;
    std::vector<std::string> shown;
    for (const XmlEntry& e : log.entries) shown.push_back(e.text.at("Description"));
    if (i >= written.size())
      EXPECT_EQ(shown.back(), "third");
    else if (cuts[i].second)
      EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
    else
      EXPECT_EQ(shown, (std::vector<std::string>{"first", "third"}));
  }
}

TEST_F(XmlLogTest, AFullDiskLeavesTheClosingTagInPlace) {
  // A file system of four pages in the test's own mount namespace.
  const std::string small = logs_.box().makeDir("small");
  ASSERT_EQ(mount("zkvqat-small", small.c_str(), "tmpfs", 0, "size=16k"), 0) << errno;
  const std::string log = small + "/events.xml";
  ASSERT_EQ(Append(log, 4, 1, 1, nullptr, "s", "first"), 0);
  // Fill every page but the log's own.
  {
    std::FILE* filler = std::fopen((small + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string page(4096, 'f');
    while (std::fwrite(page.data(), 1, page.size(), filler) == page.size()) {
    }
    std::fclose(filler);
  }
  const std::string big(8000, 'b');
  EXPECT_EQ(Append(log, 4, 1, 2, nullptr, "s", big.c_str()), SM_STATUS_FILE_WRITE_FAILED);
  XmlLog read = ReadXmlLog(Slurp(log));
  ASSERT_TRUE(read.parsed) << read.error;
  EXPECT_EQ(read.entries.size(), 1u);
  // With room again the log takes the next event.
  ASSERT_EQ(std::remove((small + "/filler").c_str()), 0);
  ASSERT_EQ(Append(log, 4, 1, 3, nullptr, "s", big.c_str()), 0);
  read = ReadXmlLog(Slurp(log));
  ASSERT_TRUE(read.parsed) << read.error;
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[1].text.at("ID"), "3");
  umount2(small.c_str(), MNT_DETACH);
}

TEST_F(XmlLogTest, AFullLogMovesToItsBackupAndTheNoticeComesFirst) {
  const std::string log = logs_.path("full/zksys32.xml");
  const std::string backup = logs_.path("full/zksys32.xm_");
  ASSERT_EQ(Append(log, 4, 1, 1, "u", "s", "first"), 0);
  std::string old = Slurp(log);
  old.insert(old.size() - 11, std::string(0x100000 - old.size(), ' '));
  Spit(log, old);
  ASSERT_EQ(Append(log, 2, 4, 9, "u", "s", "second"), 0);
  EXPECT_EQ(Slurp(backup), old);
  EXPECT_EQ(Masked(log), Document(Element("4", "1", "u", "s", "Ambrel", "Log backup created") +
                                  Element("2", "9", "u", "s", "Orbisk", "second")));
}

TEST_F(XmlLogTest, ClearingAndStartingTheLog) {
  ASSERT_EQ(Append(file_, 1, 1, 1, nullptr, "s", "old"), 0);
  const std::string before = Slurp(file_);
  // Arguments the append would refuse leave the log as it was.
  EXPECT_EQ(ClearXMLLog(file_.c_str(), 9, "Local System", "QORA"), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(ClearXMLLog(file_.c_str(), 1, "", "QORA"), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(ClearXMLLog(nullptr, 1, "Local System", "QORA"), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Slurp(file_), before);

  ASSERT_EQ(ClearXMLLog(file_.c_str(), 2, "Local System", "QORA"), 0);
  const std::string cleared =
      Document(Element("4", "0", "Local System", "QORA", "Cordane", "Log was cleared"));
  EXPECT_EQ(Masked(file_), cleared);
  EXPECT_EQ(ClearXMLLog(logs_.path("none.xml").c_str(), 1, "Local System", "QORA"),
            SM_STATUS_UNSUCCESSFUL);
  EXPECT_FALSE(FileExists(logs_.path("none.xml")));

  // Started when missing or at most 64 bytes long; otherwise left alone.
  const std::string started = logs_.path("started.xml");
  for (const std::string& content : {std::string(), std::string(64, ' ')}) {
    if (content.empty())
      std::remove(started.c_str());
    else
      Spit(started, content);
    first_ = std::time(nullptr);
    ASSERT_EQ(ForceXMLLogExists(started.c_str(), 1, "Local System", "QORA"), 0);
    last_ = std::time(nullptr);
    EXPECT_EQ(Masked(started),
              Document(Element("4", "0", "Local System", "QORA", "Ambrel", "Log was cleared")));
  }
  Spit(started, std::string(65, ' '));
  EXPECT_EQ(ForceXMLLogExists(started.c_str(), 1, "Local System", "QORA"), 0);
  EXPECT_EQ(Slurp(started), std::string(65, ' '));
}

}  // namespace
}  // namespace zkvqat_test
