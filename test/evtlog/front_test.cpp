// front_test.cpp - the log front end to end: the paths of the system's logs,
// one event to the logs of a mask, clearing, and the front while network
// identity is not attached.  The facilities are attached in the README's
// order (see log_fixture.hpp); the system log goes to a socket of the
// test's own in a private /dev.
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>

#include "evtlog/log_fixture.hpp"
#include "evtlog/xml_reader.hpp"
#include "support/private_dev.hpp"

namespace zkvqat_test {
namespace {

class LogFront : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UsePrivateDev()) << std::strerror(errno); }

  LogSandbox logs_;
};

TEST_F(LogFront, ThePathsOfTheLogs) {
  char buf[256];
  uint32_t size = sizeof buf;
  ASSERT_EQ(GetSMLogPathFileName(SM_LOG_TEXT, buf, &size), 0);
  EXPECT_EQ(buf, logs_.textLog());
  EXPECT_EQ(size, logs_.textLog().size() + 1);
  EXPECT_FALSE(FileExists(logs_.textLog()));
  // The XML query wins over the text one and starts the XML log.
  size = sizeof buf;
  ASSERT_EQ(GetSMLogPathFileName(SM_LOG_TEXT | SM_LOG_XML, buf, &size), 0);
  EXPECT_EQ(buf, logs_.xmlLog());
  EXPECT_EQ(size, logs_.xmlLog().size() + 1);
  XmlLog log = ReadXmlLog(Slurp(logs_.xmlLog()));
  ASSERT_TRUE(log.parsed) << log.error;
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text.at("Description"), "Log was cleared");
  EXPECT_EQ(log.entries[0].text.at("UserInfo"), "Local System");
  EXPECT_EQ(log.entries[0].text.at("Source"), "QORA");
  EXPECT_EQ(log.entries[0].text.at("Category"), "Ambrel");
  // Asked again, the log is left as it is.
  const std::string xml = Slurp(logs_.xmlLog());
  size = sizeof buf;
  ASSERT_EQ(GetSMLogPathFileName(SM_LOG_XML, buf, &size), 0);
  EXPECT_EQ(Slurp(logs_.xmlLog()), xml);

  size = sizeof buf;
  ASSERT_EQ(GetBackupSMLogPathFileName(SM_LOG_TEXT, buf, &size), 0);
  EXPECT_EQ(buf, logs_.logDir() + "/zksys32.lo_");
  EXPECT_FALSE(FileExists(buf));
  size = sizeof buf;
  ASSERT_EQ(GetBackupSMLogPathFileName(SM_LOG_XML, buf, &size), 0);
  EXPECT_EQ(buf, logs_.logDir() + "/zksys32.xm_");
  log = ReadXmlLog(Slurp(buf));
  ASSERT_TRUE(log.parsed) << log.error;
  EXPECT_EQ(log.entries.size(), 1u);

  // Bad masks and a buffer too small.
  size = sizeof buf;
  EXPECT_EQ(GetSMLogPathFileName(0, buf, &size), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_SYSTEM, buf, &size), SM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_SYSTEM | SM_LOG_TEXT, buf, &size), SM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(GetBackupSMLogPathFileName(0, buf, &size), SM_STATUS_BAD_ARGUMENT);
  // Masks that select no file log: the path query answers 0 and writes
  // nothing, so there is no path to make a backup name of.
  for (const uint8_t mask : {1, 16, 0x80}) {
    SCOPED_TRACE(mask);
    std::strcpy(buf, "untouched");
    size = sizeof buf;
    EXPECT_EQ(GetSMLogPathFileName(mask, buf, &size), 0);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(GetBackupSMLogPathFileName(mask, buf, &size), SM_STATUS_INVALID_PARAMETER);
    EXPECT_STREQ(buf, "untouched");
  }
  std::strcpy(buf, "untouched");
  size = 255;
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_TEXT, buf, &size), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 256u);
  EXPECT_STREQ(buf, "untouched");
  size = 20;
  EXPECT_EQ(GetBackupSMLogPathFileName(SM_LOG_TEXT, buf, &size), SM_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, logs_.textLog().size() + 1);
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_TEXT, nullptr, &size), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_TEXT, buf, nullptr), SM_STATUS_BAD_ARGUMENT);
}

TEST_F(LogFront, WithoutALogPathNothingIsWritten) {
  Sandbox::WriteRegistry("plovik.vardatapath=" + logs_.box().root() + "\n");
  InstallPathCacheDetach();
  InstallPathCacheAttach();
  char buf[256];
  uint32_t size = sizeof buf;
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_TEXT, buf, &size), SM_STATUS_NOT_FOUND);
  EXPECT_EQ(AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 1, "s", "d", nullptr, 0),
            SM_STATUS_NOT_FOUND);
  EXPECT_EQ(ClearSMLog(SM_LOG_XML, 1, "s"), SM_STATUS_NOT_FOUND);
  EXPECT_FALSE(FileExists(logs_.logDir()));
}

TEST_F(LogFront, OneEventToEveryLogOfTheMask) {
  LogSocket syslog;
  ASSERT_TRUE(syslog.ok());
  const time_t first = std::time(nullptr);
  ASSERT_EQ(AppendToSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, 1, 2, 1001, "QORA",
                          "Fan stopped", nullptr, 0),
            0);
  const time_t last = std::time(nullptr);
  const std::string datagram = syslog.Receive();
  EXPECT_NE(datagram.find("<27>"), std::string::npos) << datagram;
  EXPECT_NE(datagram.find(" QORA: Cordane EventID: 1001  Fan stopped"), std::string::npos)
      << datagram;
  const std::string text = Narrow(MaskTextDate(Slurp(logs_.textLog()), first, last));
  EXPECT_NE(text.find("EventID: 1001\r\nSource: QORA\r\nCategory: Cordane\r\nType: Error\r\n"
                      "Date and Time: <date>\r\nComputer: node1\r\nDescription:\r\nFan stopped"
                      "\r\nData: Bytes in Hex\r\n\r\n"),
            std::string::npos)
      << text;
  XmlLog xml = ReadXmlLog(Slurp(logs_.xmlLog()));
  ASSERT_TRUE(xml.parsed) << xml.error;
  // The query started the log; the event follows with no user.
  ASSERT_EQ(xml.entries.size(), 2u);
  EXPECT_EQ(xml.entries[1].text.at("Description"), "Fan stopped");
  EXPECT_EQ(xml.entries[1].text.at("UserInfo"), "");
  EXPECT_EQ(xml.entries[1].text.at("ID"), "1001");

  // The system log alone: 0 even for a category it refuses (nothing sent).
  EXPECT_EQ(AppendToSMLog(SM_LOG_SYSTEM, 1, 9, 1, "s", "d", nullptr, 0), 0);
  EXPECT_TRUE(syslog.Empty());
  // The text log alone: 0 even when its append fails.
  const std::string before = Slurp(logs_.textLog());
  EXPECT_EQ(AppendToSMLog(SM_LOG_TEXT, 1, 9, 1, "s", "d", nullptr, 0), 0);
  EXPECT_EQ(Slurp(logs_.textLog()), before);
  // The XML log's status is the result.
  EXPECT_EQ(AppendToSMLog(SM_LOG_XML, 1, 9, 1, "s", "d", nullptr, 0), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(AppendToSMLog(0, 1, 1, 1, "s", "d", nullptr, 0), SM_STATUS_BAD_ARGUMENT);
  // Each log's maximum comes from the table.
  ASSERT_EQ(SetSMLogMaxSize(logs_.xmlLog().c_str(), 0x100000, 1), 0);
  uint32_t max = 0;
  ASSERT_EQ(GetSMLogMaxSize(logs_.textLog().c_str(), &max), 0);
  EXPECT_EQ(max, 0x100000u);
}

TEST_F(LogFront, ClearingTheFileLogs) {
  ASSERT_EQ(AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 5, "svc", "event", nullptr, 0), 0);
  const std::string text = Slurp(logs_.textLog());
  const std::string xml = Slurp(logs_.xmlLog());
  // With the system log in the mask nothing is cleared.
  EXPECT_EQ(ClearSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT, 1, "svc"), SM_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(ClearSMLog(0, 1, "svc"), SM_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Slurp(logs_.textLog()), text);
  EXPECT_EQ(Slurp(logs_.xmlLog()), xml);
  // The XML log alone; its element names the default user.
  ASSERT_EQ(ClearSMLog(SM_LOG_XML, 3, "svc"), 0);
  EXPECT_EQ(Slurp(logs_.textLog()), text);
  XmlLog log = ReadXmlLog(Slurp(logs_.xmlLog()));
  ASSERT_TRUE(log.parsed) << log.error;
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text.at("UserInfo"), "Local System");
  EXPECT_EQ(log.entries[0].text.at("Source"), "svc");
  EXPECT_EQ(log.entries[0].text.at("Category"), "Fennick");
  // A missing text log stops the clearing before the XML log.
  std::remove(logs_.textLog().c_str());
  const std::string cleared = Slurp(logs_.xmlLog());
  EXPECT_EQ(ClearSMLog(SM_LOG_TEXT | SM_LOG_XML, 1, "svc"), SM_STATUS_UNSUCCESSFUL);
  EXPECT_EQ(Slurp(logs_.xmlLog()), cleared);
  // Both.
  ASSERT_EQ(AppendToSMLog(SM_LOG_TEXT, 4, 1, 5, "svc", "event", nullptr, 0), 0);
  ASSERT_EQ(ClearSMLog(SM_LOG_TEXT | SM_LOG_XML, 2, "svc"), 0);
  EXPECT_EQ(Count(Narrow(Slurp(logs_.textLog())), "EventID: "), 1u);
  EXPECT_NE(Narrow(Slurp(logs_.textLog())).find("Category: Cordane"), std::string::npos);
  log = ReadXmlLog(Slurp(logs_.xmlLog()));
  ASSERT_TRUE(log.parsed) << log.error;
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(LogFront, WhileNetworkIdentityIsNotAttached) {
  IPSuptDetach();
  LogSocket syslog;
  ASSERT_TRUE(syslog.ok());
  char buf[256];
  uint32_t size = sizeof buf;
  // Starting the XML log needs the host name.
  EXPECT_EQ(GetSMLogPathFileName(SM_LOG_XML, buf, &size), SM_STATUS_NOT_READY);
  EXPECT_FALSE(FileExists(logs_.xmlLog()));
  EXPECT_EQ(AppendToSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, 2, 1, 3, "s", "no network",
                          nullptr, 0),
            SM_STATUS_NOT_READY);
  // The system log and the text log still have the event; the text record
  // is whole, with no computer name.
  EXPECT_NE(syslog.Receive().find("s: Ambrel EventID: 3  no network"), std::string::npos);
  const std::string text = Narrow(Slurp(logs_.textLog()));
  EXPECT_NE(text.find("\r\nComputer: \r\nDescription:\r\nno network\r\nData: Bytes in Hex\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_FALSE(FileExists(logs_.xmlLog()));
  // Attached again, everything goes through.
  IPSuptAttach();
  EXPECT_EQ(AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 2, 1, 4, "s", "network", nullptr, 0), 0);
  const XmlLog log = ReadXmlLog(Slurp(logs_.xmlLog()));
  ASSERT_TRUE(log.parsed) << log.error;
  EXPECT_EQ(log.entries.size(), 2u);
}

}  // namespace
}  // namespace zkvqat_test
