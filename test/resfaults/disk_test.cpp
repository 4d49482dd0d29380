// disk_test.cpp - every writer of the library on a file system that is full
// (a small tmpfs filled up, in the test's own mount namespace) and on one
// that is read-only (a read-only bind mount).  Each call must answer with a
// failure and leave every file as it was: the old contents, no temporary
// file, no file made half; and the same call must succeed once there is
// room again, or the mount writable.  Writers that only remove or rename
// files need no room and succeed on the full file system.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/pstore.h>

#include "cli/run_tool.hpp"
#include "evtlog/log_fixture.hpp"
#include "evtlog/text_reader.hpp"
#include "evtlog/xml_reader.hpp"
#include "resfaults/installation.hpp"

namespace zkvqat_test {
namespace {

// Runs a table of file-changing library calls one after the other against an installation whose
// file system is full or partly read-only. Writers() builds the table; for each entry a test calls
// prepare, takes away the room or the write permission, takes snapshots around run, gives back
// what it took and calls check. An entry that failed is run a second time before check, so run
// must be repeatable after a failure. The entries of one test share one Installation and the
// static variables in Writers(), so their order counts: typed.ini and the logs of the front carry
// over from entry to entry. A last test appends through symbolic links whose targets do not exist
// yet.
struct Writer {
  const char* name;
  // Below the installation's top: the directory the writer changes, which
  // the read-only case mounts read-only.
  const char* dir;
  // It only removes or renames files: it needs no room.
  bool needsNoRoom;
  // Returns void because the ASSERT macros need that; a failed ASSERT ends prepare alone, not the
  // test that called it.
  std::function<void()> prepare;  // with room, before the call
  // Any other value is a failure; -2 is kept for a tool run that failed without giving a reason,
  // which the tests report separately.
  std::function<int32_t()> run;   // 0 for success
  std::function<void()> check;    // after the call succeeded
};

int32_t Write(const char* section, const char* key, const char* value, const std::string& path) {
  // The size counts the closing NUL, so "new" is passed with 4. A null value goes with size 0; the
  // deleting writers use this, with a null key as well to drop a whole section.
  const uint32_t size = value != nullptr ? static_cast<uint32_t>(std::strlen(value) + 1) : 0;
  return WriteINIFileValue_astring(section, key, value, size, path.c_str(), 1);
}

// The text of a value, or "status N" when it cannot be read.
std::string Read(const char* section, const char* key, const std::string& path) {
  // Must hold the longest value the tests read back: the 8000 bytes of kBig and the closing NUL.
  std::string buf(9000, '\0');
  uint32_t size = static_cast<uint32_t>(buf.size());
  const int32_t st =
      ReadINIFileValue_astring(section, key, buf.data(), &size, nullptr, 0, path.c_str(), 1);
  // c_str() cuts the result at the first NUL; without it the string would keep all 9000 bytes and
  // equal no expected text.
  return st == SM_STATUS_SUCCESS ? std::string(buf.c_str()) : "status " + std::to_string(st);
}

// A block of data that makes a record larger than a page, so that no
// append fits into the room left in the last page of a file.
const std::vector<unsigned char>& Data() {
  static const std::vector<unsigned char> data(4096, 0x5A);
  return data;
}

// Passes the smallest maximum size as the log's limit. FillTextLog() pads against the same
// constant, so the two must change together.
int32_t AppendText(const std::string& path, uint32_t id) {
  return AppendToUNITXTLog(path.c_str(), 4, 1, id, "disk", "an event", Data().data(),
                           static_cast<uint32_t>(Data().size()), SM_LOG_MAX_SIZE_MIN);
}

int32_t AppendXml(const std::string& path, uint32_t id) {
  return AppendToXMLLog(path.c_str(), 4, 1, id, nullptr, "disk", "an event", Data().data(),
                        static_cast<uint32_t>(Data().size()), SM_LOG_MAX_SIZE_MIN);
}

std::vector<std::string> TextIds(const std::string& path) {
  std::vector<std::string> ids;
  // A record written only in part shows up as "cut", so a comparison with the expected IDs fails
  // instead of passing on a half record.
  for (const TextRecord& r : ReadTextLog(Slurp(path))) ids.push_back(r.whole ? r.id : "cut");
  return ids;
}

std::vector<std::string> TextDescriptions(const std::string& path) {
  std::vector<std::string> texts;
  for (const TextRecord& r : ReadTextLog(Slurp(path))) texts.push_back(r.description);
  return texts;
}

// The IDs of the entries of an XML log, or "unparsable".
std::vector<std::string> XmlIds(const std::string& path) {
  const XmlLog log = ReadXmlLog(Slurp(path));
  // A one-element answer that equals no list of IDs, so a broken log fails the comparison with a
  // readable message.
  if (!log.parsed) return {"unparsable"};
  std::vector<std::string> ids;
  for (const XmlEntry& e : log.entries) ids.push_back(e.text.at("ID"));
  return ids;
}

std::vector<std::string> XmlDescriptions(const std::string& path) {
  const XmlLog log = ReadXmlLog(Slurp(path));
  std::vector<std::string> texts;
  for (const XmlEntry& e : log.entries) texts.push_back(e.text.at("Description"));
  return texts;
}

using Texts = std::vector<std::string>;

// Brings a log close to its maximum of 1 MiB with padding the readers skip:
// blanks at the end of the text log, before the closing tag of the XML log.
void FillTextLog(const std::string& path) {
  std::string old = Slurp(path);
  // Counts pairs of bytes, hence the division by 2. A log of 5000 bytes gets (1048576 - 1000 -
  // 5000) / 2 = 521288 pairs and ends at 1047576 bytes, 1000 below the maximum. The log must be
  // smaller than that beforehand, or the unsigned subtraction wraps around.
  const size_t pad = (SM_LOG_MAX_SIZE_MIN - 1000 - old.size()) / 2;
  // The length 2 is needed: built from the literal alone, the string would stop at the NUL and add
  // one byte per round.
  for (size_t i = 0; i < pad; ++i) old += std::string(" \0", 2);
  Spit(path, old);
}
void FillXmlLog(const std::string& path) {
  std::string old = Slurp(path);
  // The padding goes in front of the last 11 bytes, which hold the closing tag, so the log still
  // parses. Both sizes are taken before the insertion, so the file ends up exactly 1000 bytes
  // below the maximum.
  old.insert(old.size() - 11, std::string(SM_LOG_MAX_SIZE_MIN - 1000 - old.size(), ' '));
  Spit(path, old);
}

// A writer of a typed value: written by write(), read back as text.
Writer Typed(const char* name, const Installation& at, std::function<int32_t(const char*)> write,
             std::string text) {
  // Copied into the lambdas, which run long after this function has returned. The name doubles as
  // the key that is read back, so each write function has to use section "s" and a key equal to
  // its name. All typed writers share this one file, and each adds its key to it.
  const std::string path = at.ini("typed.ini");
  return {name,
          "data/ini",
          false,
          [path] { ASSERT_EQ(Write("s", "first", "1", path), 0); },
          [write, path] { return write(path.c_str()); },
          [name, path, text] { EXPECT_EQ(Read("s", name, path), text); }};
}

std::vector<Writer> Writers(const Installation& at, const std::string& scratch) {
  // Larger than a page of 4096 bytes, so the value cannot fit into the room left in a file's last
  // page.
  static const std::string kBig(8000, 'b');
  // Static variables are not copied by [=]: run sets key and check sees the new value. A captured
  // local would be a separate copy in each lambda.
  static int32_t key = 0;
  // Written by prepare and compared in check of the same entry. Several entries use it in turn,
  // which works only because an entry is finished before the next one is prepared.
  static std::string oldLog;
  const std::string update = at.ini("update.ini");
  const std::string addKey = at.ini("addkey.ini");
  const std::string addSection = at.ini("addsection.ini");
  const std::string fresh = at.ini("new.ini");
  const std::string delKey = at.ini("delkey.ini");
  const std::string delSection = at.ini("delsection.ini");
  const std::string large = at.ini("large.ini");
  const std::string tool = at.ini("tool.ini");
  const std::string product = at.productIni("product.ini");
  const std::string text = at.log("app.log");
  const std::string textFull = at.log("full.log");
  const std::string xml = at.log("app.xml");
  const std::string xmlFull = at.log("full.xml");
  const std::string textCleared = at.log("cleared.log");
  const std::string xmlCleared = at.log("cleared.xml");
  const std::string xmlStarted = at.log("started.xml");
  const std::string textMade = at.log("made.log");
  const std::string backedUp = at.log("backedup.log");
  const std::string checked = at.log("checked.log");
  const std::string deleted = at.log("deleted.log");
  const std::string registry = at.registry();
  const std::string textLog = at.textLog();
  const std::string xmlLog = at.xmlLog();
  // The backup's name is the log's name with the last character replaced by an underscore:
  // full.log becomes full.lo_, full.xml becomes full.xm_.
  auto backupOf = [](const std::string& log) { return log.substr(0, log.size() - 1) + "_"; };

  std::vector<Writer> writers = {
      {"INI update of a key", "data/ini", false,
       [=] { ASSERT_EQ(Write("s", "k", "old", update), 0); },
       [=] { return Write("s", "k", "new", update); },
       [=] { EXPECT_EQ(Read("s", "k", update), "new"); }},
      {"INI key added to a section", "data/ini", false,
       [=] { ASSERT_EQ(Write("s", "k", "v", addKey), 0); },
       [=] { return Write("s", "j", kBig.c_str(), addKey); },
       [=] { EXPECT_EQ(Read("s", "j", addKey), kBig); }},
      {"INI section appended", "data/ini", false,
       [=] { ASSERT_EQ(Write("s", "k", "v", addSection), 0); },
       [=] { return Write("t", "k", kBig.c_str(), addSection); },
       [=] { EXPECT_EQ(Slurp(addSection), "[s]\nk=v\n\n[t]\nk=" + kBig + "\n"); }},
      {"INI file made", "data/ini", false, [] {},
       [=] { return Write("s", "k", kBig.c_str(), fresh); },
       [=] { EXPECT_EQ(Slurp(fresh), "[s]\nk=" + kBig + "\n"); }},
      {"INI key deleted", "data/ini", false,
       [=] {
         // Two keys, so that the section outlives the deletion of "k". The result is shorter than
         // the file before, yet the entry counts as one that needs room: the call must fail when
         // the disk is full.
         ASSERT_EQ(Write("s", "k", "v", delKey), 0);
         ASSERT_EQ(Write("s", "j", "w", delKey), 0);
       },
       [=] { return Write("s", "k", nullptr, delKey); },
       [=] { EXPECT_EQ(Slurp(delKey), "[s]\nj=w\n"); }},
      {"INI section deleted", "data/ini", false,
       [=] {
         // The second section is the one deleted; the blank line that separated the two stays
         // behind in the expected text.
         ASSERT_EQ(Write("s", "k", "v", delSection), 0);
         ASSERT_EQ(Write("t", "k", "v", delSection), 0);
       },
       [=] { return Write("t", nullptr, nullptr, delSection); },
       [=] { EXPECT_EQ(Slurp(delSection), "[s]\nk=v\n\n"); }},
      {"INI update of a file read as a stream (over 1 MiB)", "data/ini", false,
       [=] {
         std::string body = "[s]\n";
         // 3 << 19 is 1572864 bytes, or 1.5 MiB, which puts the file over the 1 MiB in the entry's
         // name. The changed key k7 lies near the front and its value grows from 1 to 7
         // characters, so nearly the whole file has to move.
         for (int i = 0; body.size() < (3u << 19); ++i) body += "k" + std::to_string(i) + "=v\n";
         Spit(large, body);
       },
       [=] { return Write("s", "k7", "changed", large); },
       [=] { EXPECT_EQ(Read("s", "k7", large), "changed"); }},
      Typed(
          "u32", at,
          [](const char* p) {
            // Above the largest signed 32-bit number, so a signed conversion would show up as
            // -294967296.
            const uint32_t v = 4000000000u;
            return WriteINIFileValue_u32("s", "u32", &v, 4, p, 1);
          },
          "4000000000"),
      Typed(
          "s32", at,
          [](const char* p) {
            const int32_t v = -7;
            return WriteINIFileValue_s32("s", "s32", &v, 4, p, 1);
          },
          "-7"),
      Typed(
          "u64", at,
          [](const char* p) {
            // The largest 64-bit value; taken as signed it would read back as -1.
            const uint64_t v = 18446744073709551615u;
            return WriteINIFileValue_u64("s", "u64", &v, 8, p, 1);
          },
          "18446744073709551615"),
      Typed(
          "s64", at,
          [](const char* p) {
            // Does not fit into 32 bits: cut down to them it would read back as -410065408.
            const int64_t v = -9000000000;
            return WriteINIFileValue_s64("s", "s64", &v, 8, p, 1);
          },
          "-9000000000"),
      Typed(
          "d64", at,
          [](const char* p) {
            // Exact in binary, so the eight decimals expected below carry no rounding error.
            const double v = 2.5;
            return WriteINIFileValue_d64("s", "d64", &v, 8, p, 1);
          },
          "2.50000000"),
      Typed(
          "booln", at,
          [](const char* p) {
            const uint16_t v = 1;
            return WriteINIFileValue_booln("s", "booln", &v, 2, p, 1);
          },
          "TRUE"),
      Typed(
          "binary", at,
          [](const char* p) {
            const unsigned char v[] = {0x01, 0xAB};
            return WriteINIFileValue_binary("s", "binary", v, 2, p, 1);
          },
          "0x01,0xAB"),
      Typed(
          "ustring", at,
          [](const char* p) {
            // The size 4 covers the letter and the terminator, two bytes each. The value is stored
            // byte by byte with the low byte first, so 'A' reads back as 0x41,0x00 and the
            // terminator as two more zeros.
            const uint16_t v[] = {'A', 0};
            return WriteINIFileValue_ustring("s", "ustring", v, 4, p, 1);
          },
          "0x41,0x00,0x00,0x00"),
      Typed(
          "dispatcher", at,
          [](const char* p) {
            // The type tag and the size 8 must match this variable's type, since the call gets the
            // value only through an untyped interface.
            const int64_t v = 42;
            return WriteINIPathFileValue("s", "dispatcher", INI_VALUE_TYPE_S64, &v, 8, p, 1);
          },
          "42"),
      {"product INI file", "data/plovik/ini", false,
       [=] { ASSERT_EQ(Write("s", "k", "old", product), 0); },
       [=] {
         // Only the bare file name is passed: product 45 leads to the directory through its
         // install path in the registry. The check reads the same file by its full path.
         return WriteINIPIDFileValue("s", "k", INI_VALUE_TYPE_ASTRING, "new", 4, kPlovik,
                                     "product.ini", 1);
       },
       [=] { EXPECT_EQ(Read("s", "k", product), "new"); }},
      {"key registry", "var/.ipc", false,
       [] { ASSERT_EQ(GetUniqueKeyFromStr("zksupsmpFIRST"), 300001); },
       [] {
         // The answer 0 means that no key could be given, so it is turned into a failure here.
         key = GetUniqueKeyFromStr("zksupsmpSECOND");
         return key != 0 ? 0 : -1;
       },
       [=] {
         // The failed try must not use up a number: the second name still gets the one right after
         // 300001. Both figures hold only while no earlier entry asks this installation for a key.
         EXPECT_EQ(key, 300002);
         EXPECT_EQ(GetUniqueKeyFromStr("zksupsmpSECOND"), 300002);
         EXPECT_EQ(Read("Unique Numeric Value Key Section", "300002", registry), "zksupsmpSECOND");
       }},
      {"zkvqat ini set", "data/ini", false, [=] { ASSERT_EQ(Write("s", "k", "old", tool), 0); },
       [=] {
         const Result r = RunTool(scratch, {"ini", "set", tool, "s", "k", "new"});
         // Exit code 1 with a message on the error output is the one accepted way to fail. Any
         // other code, or silence, becomes -2, which the tests reject even where a failure is
         // expected.
         if (r.exit != 0 && (r.exit != 1 || r.err.empty())) return -2;  // no reason given
         return r.exit == 0 ? 0 : -1;
       },
       [=] { EXPECT_EQ(Read("s", "k", tool), "new"); }},
      {"text log append", "data/logs", false, [=] { ASSERT_EQ(AppendText(text, 1), 0); },
       [=] { return AppendText(text, 2); },
       [=] {
         EXPECT_EQ(TextIds(text), (Texts{"1", "2"}));
       }},
      {"text log append that moves the log to its backup", "data/logs", false,
       [=] {
         ASSERT_EQ(AppendText(textFull, 1), 0);
         FillTextLog(textFull);
         // Taken after the padding, because the backup is compared with it byte for byte.
         oldLog = Slurp(textFull);
       },
       [=] { return AppendText(textFull, 2); },
       [=] {
         EXPECT_EQ(Slurp(backupOf(textFull)), oldLog);
         EXPECT_EQ(TextDescriptions(textFull), (Texts{"Log backup created", "an event"}));
         // ID 1 is not the event that prepare wrote, which went into the backup. It belongs to the
         // "Log backup created" record that opens the new log.
         EXPECT_EQ(TextIds(textFull), (Texts{"1", "2"}));
       }},
      {"XML log append", "data/logs", false, [=] { ASSERT_EQ(AppendXml(xml, 1), 0); },
       [=] { return AppendXml(xml, 2); },
       [=] {
         EXPECT_EQ(XmlIds(xml), (Texts{"1", "2"}));
       }},
      {"XML log append that moves the log to its backup", "data/logs", false,
       [=] {
         ASSERT_EQ(AppendXml(xmlFull, 1), 0);
         // Leaves 1000 bytes, less than the 4096 bytes of data in the next record, so that append
         // has to move the log away first.
         FillXmlLog(xmlFull);
         oldLog = Slurp(xmlFull);
       },
       [=] { return AppendXml(xmlFull, 2); },
       [=] {
         EXPECT_EQ(Slurp(backupOf(xmlFull)), oldLog);
         EXPECT_EQ(XmlDescriptions(xmlFull), (Texts{"Log backup created", "an event"}));
         EXPECT_EQ(XmlIds(xmlFull), (Texts{"1", "2"}));
       }},
      {"XML log started", "data/logs", false, [] {},
       [=] { return ForceXMLLogExists(xmlStarted.c_str(), 1, "Local System", "QORA"); },
       [=] { EXPECT_EQ(XmlDescriptions(xmlStarted), (Texts{"Log was cleared"})); }},
      {"text log made", "data/logs", false, [] {}, [=] { return AppendText(textMade, 1); },
       [=] { EXPECT_EQ(TextIds(textMade), (Texts{"1"})); }},
      {"log front", "data/hv/log", false,
       [] {
         // Neither log of the front exists before this call, so it makes both.
         ASSERT_EQ(AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 1, "disk", "first", nullptr, 0),
                   0);
       },
       [] {
         return AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 2, "disk", "an event", Data().data(),
                              static_cast<uint32_t>(Data().size()));
       },
       [=] {
         // These lists need fresh logs, so this entry has to stay ahead of the one that clears the
         // logs of the front, which would leave a record of its own in them.
         EXPECT_EQ(TextIds(textLog), (Texts{"1", "2"}));
         // The front opens a new XML log with a "Log was cleared" entry. AppendToXMLLog() by
         // itself adds none, as the two IDs expected in "XML log append" show.
         EXPECT_EQ(XmlDescriptions(xmlLog), (Texts{"Log was cleared", "first", "an event"}));
       }},
      {"text log cleared", "data/logs", true, [=] { ASSERT_EQ(AppendText(textCleared, 1), 0); },
       [=] { return ClearUNITXTLog(textCleared.c_str(), 1, "disk"); },
       [=] { EXPECT_EQ(TextDescriptions(textCleared), (Texts{"Log was cleared"})); }},
      {"XML log cleared", "data/logs", true, [=] { ASSERT_EQ(AppendXml(xmlCleared, 1), 0); },
       [=] { return ClearXMLLog(xmlCleared.c_str(), 1, "Local System", "disk"); },
       [=] { EXPECT_EQ(XmlDescriptions(xmlCleared), (Texts{"Log was cleared"})); }},
      {"logs of the front cleared", "data/hv/log", true,
       [] {
         ASSERT_EQ(AppendToSMLog(SM_LOG_TEXT | SM_LOG_XML, 4, 1, 1, "disk", "x", nullptr, 0), 0);
       },
       [] { return ClearSMLog(SM_LOG_TEXT | SM_LOG_XML, 1, "disk"); },
       [=] {
         EXPECT_EQ(TextDescriptions(textLog), (Texts{"Log was cleared"}));
         EXPECT_EQ(XmlDescriptions(xmlLog), (Texts{"Log was cleared"}));
       }},
      {"log moved to its backup", "data/logs", true,
       [=] {
         ASSERT_EQ(AppendText(backedUp, 1), 0);
         oldLog = Slurp(backedUp);
       },
       [=] { return BackupLogFile(backedUp.c_str()); },
       [=] {
         EXPECT_FALSE(FileExists(backedUp));
         EXPECT_EQ(Slurp(backupOf(backedUp)), oldLog);
       }},
      {"log size checked", "data/logs", true,
       [=] {
         ASSERT_EQ(AppendText(checked, 1), 0);
         oldLog = Slurp(checked);
       },
       [=] {
         // The outcome is read from this flag, not from the call's return. It starts at 0, so a
         // call that leaves it alone counts as a failure.
         uint16_t moved = 0;
         CheckBackupLogFile(checked.c_str(), SM_LOG_MAX_SIZE_MIN, SM_LOG_MAX_SIZE_MIN, &moved);
         // One record is far below the maximum, but the same size is passed for both arguments and
         // the log is expected to move.
         return moved == 1 ? 0 : -1;
       },
       [=] { EXPECT_EQ(Slurp(backupOf(checked)), oldLog); }},
      {"log deleted", "data/logs", true, [=] { ASSERT_EQ(AppendText(deleted, 1), 0); },
       [=] { return DeleteLogFile(deleted.c_str()); }, [=] { EXPECT_FALSE(FileExists(deleted)); }},
  };
  return writers;
}

// Fills the file system of dir: afterwards no file on it can grow beyond
// the room left in its last page.
void Fill(const std::string& dir) {
  // An ASSERT here leaves only Fill(), so the calling test goes on with a disk that is not full
  // and reports failures of its own.
  std::FILE* filler = std::fopen((dir + "/filler").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  // Without a buffer each fwrite() reaches the file system at once. With one, writes would seem to
  // succeed until the buffer was flushed, and the loops would not stop at the point where the room
  // ends.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string page(4096, 'f');
  while (std::fwrite(page.data(), 1, page.size(), filler) == page.size()) {
  }
  // A whole page no longer fits, but single bytes may still go into space already set aside for
  // the filler.
  while (std::fwrite("f", 1, 1, filler) == 1) {
  }
  std::fclose(filler);
}

class Disk : public ::testing::Test {
 protected:
  void SetUp() override { top_ = box_.makeDir("top"); }
  Sandbox box_;
  std::string top_;
};

TEST_F(Disk, EveryWriterOnAFullFileSystem) {
  // The mount hides the directory made by SetUp(), so the installation must be laid out after it.
  // 16 MiB leave prepare enough room for the INI file of 1.5 MiB and the logs of nearly 1 MiB.
  ASSERT_EQ(mount("zkvqat-full", top_.c_str(), "tmpfs", 0, "size=16m"), 0) << std::strerror(errno);
  {
    // The inner block makes the destructor detach the library before the file system below it is
    // unmounted.
    Installation at(top_);
    for (const Writer& w : Writers(at, box_.root())) {
      SCOPED_TRACE(w.name);
      w.prepare();
      Fill(top_);
      // Taken after prepare, whose changes are wanted. The filler is left out: it is nearly as
      // large as the whole file system and says nothing about the writer.
      const auto before = Snapshot(top_, "filler");
      const int32_t rc = w.run();
      // These writers have done their work at this point, so the files are meant to differ and no
      // snapshot is compared.
      if (w.needsNoRoom) {
        EXPECT_EQ(rc, 0);
      } else {
        EXPECT_NE(rc, 0);
        EXPECT_NE(rc, -2) << "the tool gave no reason";
        const auto after = Snapshot(top_, "filler");
        EXPECT_TRUE(before == after) << Differences(before, after);
      }
      // Gives the room back. The second run and the next entry's prepare both depend on it, so the
      // test stops if it fails.
      ASSERT_EQ(std::remove((top_ + "/filler").c_str()), 0);
      // The others succeeded the first time and are not repeated: the log they deleted or moved is
      // no longer there.
      if (!w.needsNoRoom) {
        EXPECT_EQ(w.run(), 0) << "with room again";
      }
      w.check();
    }
  }
  umount2(top_.c_str(), MNT_DETACH);
}

TEST_F(Disk, EveryWriterOnAReadOnlyFileSystem) {
  Installation at(top_);
  for (const Writer& w : Writers(at, box_.root())) {
    SCOPED_TRACE(w.name);
    w.prepare();
    const std::string dir = top_ + "/" + w.dir;
    // Binds the directory onto itself, so that it becomes a mount of its own and can be made
    // read-only without touching the rest of the installation.
    ASSERT_EQ(mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0);
    // A second call is needed because Linux ignores the read-only flag when a bind mount is first
    // made; it takes effect only on a remount.
    ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    // Covers the whole installation and not only the read-only part, so a file left behind in
    // another directory is noticed too.
    const auto before = Snapshot(top_);
    const int32_t rc = w.run();
    // No exception for needsNoRoom here: removing or renaming a file changes its directory, which
    // a read-only mount forbids.
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, -2) << "the tool gave no reason";
    const auto after = Snapshot(top_);
    EXPECT_TRUE(before == after) << Differences(before, after);
    // Without MNT_DETACH the unmount fails with EBUSY while a file below the mount is open, so a
    // descriptor left behind by the failed call shows up here.
    ASSERT_EQ(umount2(dir.c_str(), 0), 0) << std::strerror(errno);
    // Every entry runs again, those that need no room included, since none could do its work
    // before.
    EXPECT_EQ(w.run(), 0) << "writable again";
    w.check();
  }
}

// A log may be a symbolic link to a file still to be made (elsewhere, on a
// disk of its own): the first append makes the file behind it.
TEST_F(Disk, ALogBehindALinkToAFileStillToBeMade) {
  Installation at(top_);
  const std::string target = box_.makeDir("elsewhere");
  // symlink() does not ask for its target to exist, so both links dangle until the first append.
  ASSERT_EQ(symlink((target + "/app.log").c_str(), at.log("app.log").c_str()), 0);
  ASSERT_EQ(symlink((target + "/app.xml").c_str(), at.log("app.xml").c_str()), 0);
  EXPECT_EQ(AppendText(at.log("app.log"), 1), 0);
  EXPECT_EQ(AppendXml(at.log("app.xml"), 1), 0);
  // Read by the target's own path: a log made in place of the link would leave this file missing.
  EXPECT_EQ(TextIds(target + "/app.log"), (Texts{"1"}));
  EXPECT_EQ(XmlIds(target + "/app.xml"), (Texts{"1"}));
}

}  // namespace
}  // namespace zkvqat_test
