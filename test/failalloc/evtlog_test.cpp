// evtlog_test.cpp - the event logs with each of their allocations failing:
// appends to new, existing and full text and XML logs (with the backup and
// its notice), a cut XML log, clearing, the log front, the log files and
// the size table, the record pieces written to a caller's file, and the
// system log.  Every run must leave each log and each backup as it was or as
// the undisturbed call left it.
#include <zkvqat/evtlog.h>
#include <zkvqat/lxsupt.h>
#include <zkvqat/ossuptexports.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/installation.hpp"

namespace zkvqat_test {
namespace {

// Running out of memory: 272 or -1 (see evtlog.h); inside the C library
// (opening a file, say) -1.
constexpr std::initializer_list<int64_t> kMemory = {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL};

const uint8_t kData[] = {0x01, 0x02, 0x41, 0x42, 0x7F, 0x80, 0xFF, 0x00, 0x10, 0x20,
                         0x30, 0x40, 0x50, 0x60, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75};

struct LogCase {
  const char* name;
  std::function<void(AllocTry&, const Installation&)> body;
  // Run once before the runs: the logs the call finds (they are saved and
  // put back before every run).
  std::function<void(const Installation&)> setup = {};
  // Further files and directories of every run.
  Files files = {};
};

void PrintTo(const LogCase& c, std::ostream* os) {
  *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<LogCase>& info) {
  return info.param.name;
}

std::string TextLog(const Installation& inst) {
  return inst.logDir() + "/zksys32.log";
}
std::string XmlLog(const Installation& inst) {
  return inst.logDir() + "/zksys32.xml";
}

// One event in each file log, as the logs of a running system hold.
void BothLogs(const Installation& inst) {
  AppendToUNITXTLog(TextLog(inst).c_str(), SM_EVENT_TYPE_WARNING, 2, 7, "setup", "first event",
                    nullptr, 0, SM_LOG_MAX_SIZE_MIN);
  AppendToXMLLog(XmlLog(inst).c_str(), SM_EVENT_TYPE_WARNING, 2, 7, "user", "setup", "first event",
                 nullptr, 0, SM_LOG_MAX_SIZE_MIN);
}

// The same, with the file locks the appends kept let go: calls that take a
// log's lock then make it.
void BothLogsLocksLetGo(const Installation& inst) {
  BothLogs(inst);
  OSFileLogMaxSizeRBTDetach();
  OSFileLogMaxSizeRBTAttach();
}

// A log over this size is moved to its backup by the next append.
constexpr uint32_t kSmallMaximum = 600;

template <typename Call>
void Status(AllocTry& t, Call call) {
  t.Status(t.Armed(call), kMemory, {SM_STATUS_UNSUCCESSFUL});
}

int32_t TextAppend(const std::string& path, uint32_t maxSize) {
  return AppendToUNITXTLog(path.c_str(), SM_EVENT_TYPE_ERROR, 3, 42, "failalloc",
                           "an event with data", kData, sizeof kData, maxSize);
}

int32_t XmlAppend(const std::string& path, uint32_t maxSize) {
  return AppendToXMLLog(path.c_str(), SM_EVENT_TYPE_ERROR, 3, 42, "user", "failalloc",
                        "an event <with> data & more", kData, sizeof kData, maxSize);
}

// A record piece written to a file of the caller's: its status and the bytes
// it wrote.
template <typename Write>
void Piece(AllocTry& t, Write write) {
  FILE* f = std::tmpfile();
  const int32_t st = t.Armed([&] { return write(f); });
  std::fflush(f);
  const long n = std::ftell(f);
  if (t.Status(st, {SM_STATUS_UNSUCCESSFUL})) t.Output(std::to_string(n) + " bytes");
  std::fclose(f);
}

const uint16_t kUnits[] = {'w', 'i', 'd', 'e', 0xE9, 0};

const LogCase kCases[] = {
    // The text log.
    {"AppendToUNITXTLog_new_log",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return TextAppend(path, SM_LOG_MAX_SIZE_MIN); });
     }},
    {"AppendToUNITXTLog",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return TextAppend(path, SM_LOG_MAX_SIZE_MIN); });
     },
     BothLogs},
    {"AppendToUNITXTLog_backup",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return TextAppend(path, kSmallMaximum); });
     },
     BothLogs},
    {"ClearUNITXTLog",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return ClearUNITXTLog(path.c_str(), 1, "failalloc"); });
     },
     BothLogs},

    // The XML log.
    {"AppendToXMLLog_new_log",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return XmlAppend(path, SM_LOG_MAX_SIZE_MIN); });
     }},
    {"AppendToXMLLog",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return XmlAppend(path, SM_LOG_MAX_SIZE_MIN); });
     },
     BothLogs},
    {"AppendToXMLLog_backup",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return XmlAppend(path, kSmallMaximum); });
     },
     BothLogs},
    // A log whose last append was cut short: the append cuts it back to its
    // last whole entry first.
    {"AppendToXMLLog_cut_log",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return XmlAppend(path, SM_LOG_MAX_SIZE_MIN); });
     },
     [](const Installation& inst) {
       BothLogs(inst);
       std::string text = Slurp(XmlLog(inst));
       text.resize(text.size() - std::strlen("</EventLog>"));
       std::FILE* f = std::fopen(XmlLog(inst).c_str(), "wb");
       std::fputs((text + "<LogEntry><TimeSt").c_str(), f);
       std::fclose(f);
     }},
    {"ClearXMLLog",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return ClearXMLLog(path.c_str(), 1, "user", "failalloc"); });
     },
     BothLogs},
    {"ForceXMLLogExists",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = XmlLog(inst);
       Status(t, [&] { return ForceXMLLogExists(path.c_str(), 1, "user", "failalloc"); });
     }},

    // The log front, on the logs of product 35.
    {"AppendToSMLog",
     [](AllocTry& t, const Installation&) {
       Status(t, [] {
         return AppendToSMLog(SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, SM_EVENT_TYPE_ERROR, 3, 42,
                              "failalloc", "through the front", kData, sizeof kData);
       });
     },
     BothLogs},
    {"ClearSMLog",
     [](AllocTry& t, const Installation&) {
       Status(t, [] { return ClearSMLog(SM_LOG_TEXT | SM_LOG_XML, 1, "failalloc"); });
     },
     BothLogs},
    {"GetSMLogPathFileName",
     [](AllocTry& t, const Installation&) {
       char path[256];
       uint32_t size = sizeof path;
       const int32_t st = t.Armed([&] { return GetSMLogPathFileName(SM_LOG_XML, path, &size); });
       if (t.Status(st, kMemory, {SM_STATUS_UNSUCCESSFUL})) t.Output(path);
     }},
    {"GetBackupSMLogPathFileName",
     [](AllocTry& t, const Installation&) {
       char path[256];
       uint32_t size = sizeof path;
       const int32_t st =
           t.Armed([&] { return GetBackupSMLogPathFileName(SM_LOG_XML, path, &size); });
       if (t.Status(st, kMemory, {SM_STATUS_UNSUCCESSFUL})) t.Output(path);
     },
     BothLogs},

    // Log files and the size table.
    {"BackupLogFile",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return BackupLogFile(path.c_str()); });
     },
     BothLogsLocksLetGo},
    {"CheckBackupLogFile",
     [](AllocTry& t, const Installation& inst) {
       uint16_t backedUp = 9;
       const std::string path = TextLog(inst);
       t.Armed([&] { CheckBackupLogFile(path.c_str(), kSmallMaximum, 400, &backedUp); });
       if (t.Ok(backedUp == 1)) t.Output("backed up");
     },
     BothLogsLocksLetGo},
    {"DeleteLogFile",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = TextLog(inst);
       Status(t, [&] { return DeleteLogFile(path.c_str()); });
     },
     BothLogsLocksLetGo},
    {"CreateLogDir_long_path",
     [](AllocTry& t, const Installation& inst) {
       const std::string path =
           inst.path(std::string(150, 'a') + "/" + std::string(150, 'b') + "/zksys32.log");
       Status(t, [&] { return CreateLogDir(path.c_str()); });
     },
     {},
     {{std::string(150, 'a') + "/", ""}}},
    {"SetSMLogMaxSize",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("other.log");
       const int32_t st =
           t.Armed([&] { return SetSMLogMaxSize(path.c_str(), SM_LOG_MAX_SIZE_MAX, 1); });
       if (t.Status(st, {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL})) {
         uint32_t size = 0;
         GetSMLogMaxSize(path.c_str(), &size);
         t.Output(std::to_string(size));
       }
       OSFileLogMaxSizeRBTDetach();
       OSFileLogMaxSizeRBTAttach();
     }},
    // A path the table does not hold yet is entered with the smallest
    // maximum; without memory for that entry it is still the answer.
    {"GetSMLogMaxSize",
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("other.log");
       uint32_t size = 0;
       const int32_t st = t.Armed([&] { return GetSMLogMaxSize(path.c_str(), &size); });
       if (t.Status(st, {})) t.Output(std::to_string(size));
       OSFileLogMaxSizeRBTDetach();
       OSFileLogMaxSizeRBTAttach();
     }},
    {"OSFileLogMaxSizeRBTAttach",
     [](AllocTry& t, const Installation&) {
       OSFileLogMaxSizeRBTDetach();
       const int32_t st = t.Armed([] { return OSFileLogMaxSizeRBTAttach(); });
       if (t.Ok(st == 1)) t.Expect(pEventFileLogSizeRBTLock != nullptr, "no table lock");
       OSFileLogMaxSizeRBTDetach();
       OSFileLogMaxSizeRBTAttach();
     }},

    // Record pieces written to a file of the caller's.
    {"UniAppendHdr", [](AllocTry& t, const Installation&) { Piece(t, UniAppendHdr); }},
    {"UniAppendUStr",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendUStr(f, kUnits); });
     }},
    {"UniAppendWhiteSpace",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendWhiteSpace(f, 300); });
     }},
    {"UniAppendCRLF",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendCRLF(f, 2); });
     }},
    {"UniAppendTab",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendTab(f, 3); });
     }},
    {"UniAppendUnSigned32Int",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendUnSigned32Int(f, 4000000000u); });
     }},
    {"UniAppendDateTime",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) {
         const time_t when = 1700000000;
         return UniAppendDateTime(f, &when);
       });
     }},
    {"UniAppendHostName", [](AllocTry& t, const Installation&) { Piece(t, UniAppendHostName); }},
    {"UniAppendBufferDump",
     [](AllocTry& t, const Installation&) {
       Piece(t, [](FILE* f) { return UniAppendBufferDump(f, nullptr, kData, sizeof kData); });
     }},

};

class EventLogs : public ::testing::TestWithParam<LogCase> {};

TEST_P(EventLogs, EveryAllocationFailingInTurn) {
  const Installation inst;
  ASSERT_FALSE(::testing::Test::HasFailure());
  const LogCase& c = GetParam();
  Files files = c.files;
  if (c.setup) {
    c.setup(inst);
    for (const char* name : {"zksys32.log", "zksys32.xml", "zksys32.lo_", "zksys32.xm_"}) {
      const std::string path = inst.logDir() + "/" + name;
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        files["hv/log/" + std::string(name)] = Slurp(path);
      }
    }
  }
  RunFailingEachAllocation(
      c.name, [&](AllocTry& t) { c.body(t, inst); }, inst.Options(files));
}

INSTANTIATE_TEST_SUITE_P(Failalloc, EventLogs, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
