// cmd_log.cpp - zkvqat log: the suite's event logs for administrators.
//
//   append  writes one event through the log front, as the programs of the
//           suite do (system log, text log, XML log)
//   clear   empties the text and XML logs, leaving a "Log was cleared" event
//   path    prints where the logs (or their backups) are
//   show    shows the text or XML log (or its backup, or any such file) as a
//           table, oldest first, or as one JSON object per event
//
// append, clear and path attach the library as a host does (the IPC
// facility for the file locks, the install-path cache for the log
// directory, network identity for the host name in each event).  show only
// reads the file.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <zkvqat/evtlog.h>
#include <zkvqat/ipsupt.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/suptmisc.h>
#include <zkvqat/zkvsnprf.h>

#include "command.hpp"
#include "json.hpp"
#include "logread.hpp"
#include "session.hpp"

namespace zkvqat_cli {
namespace {

// Parses the arguments of four event-log actions, runs them, and turns a library or file failure
// into a message and an exit status. RunLog picks the action by the first word and hands on the
// rest. The writing actions and the path query check their arguments first, then build a
// LogSession and call the library only once its Check has succeeded. The viewer takes another
// route: it works out a path or takes the one given, reads the whole file into memory, has
// ReadLogEvents split it into LogEvent records, drops the older ones if asked, and prints a table
// or JSON lines.
constexpr const char kName[] = "log";

// Pairs a word accepted on the command line with the number passed to the library.
struct NamedValue {
  const char* name;
  uint32_t value;
};
// Apart from none, each value is a single bit. RunAppend repeats these six values when it checks
// for the text log, so a type added here must be considered there too.
constexpr NamedValue kTypes[] = {{"none", 0},        {"error", 1},         {"warning", 2},
                                 {"information", 4}, {"audit-success", 8}, {"audit-failure", 16}};
// The order matters: a category's number is its index plus one, so Fennick at index 2 is category
// 3. ParseCategory has the count 6 written out, both as its loop bound and as the highest number,
// and must change with this list.
constexpr const char* kCategories[] = {"Ambrel", "Cordane",  "Fennick",
                                       "Orbisk", "Pelloran", "Tarvish"};

// Reads a whole decimal number from 0 to max; *out is left untouched on failure.
bool ParseNumber(const char* text, uint64_t max, uint32_t* out) {
  // strtoull would skip leading blanks and accept a sign, even turning "-1" into a huge value.
  // Requiring a digit first rules these out, and the empty string as well.
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error must be
  // wiped first.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // A character left at end means trailing text, as in "12x"; errno catches numbers too large for
  // the type, and max those too large for the caller. Since callers pass a max of at most 32 bits,
  // the cast below loses nothing.
  if (*end != '\0' || errno != 0 || v > max) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
    const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  // The loop stops at the end of the shorter string, so equality here means that both ended
  // together. "warn" against "warning" stops with a zero byte against 'i' and gives false.
  return *a == *b;
}

// Tries the names first, then any number up to 65535, the most that fits the 16-bit type RunAppend
// passes on. A number without a name, such as 3, is therefore accepted here.
bool ParseType(const char* text, uint32_t* type) {
  for (const NamedValue& t : kTypes)
    if (SameIgnoringCase(text, t.name)) return (*type = t.value), true;
  return ParseNumber(text, 0xFFFF, type);
}

bool ParseCategory(const char* text, uint32_t* category) {
  for (uint32_t i = 0; i < 6; ++i)
    if (SameIgnoringCase(text, kCategories[i])) return (*category = i + 1), true;
  // ParseNumber lets 0 through, so the lower bound is tested afterwards. For "0" the function
  // returns false although *category has already been set to 0; callers must go by the result.
  return ParseNumber(text, 6, category) && *category >= 1;
}

// "system", "text", "xml" separated by commas, or "all".
bool ParseLogs(const char* text, uint8_t allowed, uint8_t* mask) {
  *mask = 0;
  std::string_view rest(text);
  // An empty text never enters the loop and is refused at the end because the mask stays 0.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    // The test for npos is needed: npos + 1 wraps to 0, so substr would return the last word again
    // and the loop would never end.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word == "system") {
      *mask |= SM_LOG_SYSTEM;
    } else if (word == "text") {
      *mask |= SM_LOG_TEXT;
    } else if (word == "xml") {
      *mask |= SM_LOG_XML;
    } else if (word == "all") {
      *mask |= allowed;
    } else {
      return false;
    }
  }
  // A known word may still name a log the caller does not allow: "system" sets its bit but is
  // refused for clear. "all" adds just the allowed bits and so passes.
  return *mask != 0 && (*mask & ~allowed) == 0;
}

// Just the exact text-and-XML mask selects the shorter wording; any other value, such as the 0
// RunAppend passes, gives the full list.
const char* LogsHelp(uint8_t mask) {
  return mask == (SM_LOG_TEXT | SM_LOG_XML) ? "text, xml or all" : "system, text, xml or all";
}

// The library attached as a host attaches it, for the commands that write.
class LogSession {
 public:
  // The member ipc_ is constructed before this body runs, so the IPC session exists before the
  // other parts are attached.
  LogSession() {
    InstallPathCacheAttach();
    OSvsnprfAttach();
    IPSuptAttach();
    OSFileLogMaxSizeRBTAttach();
  }
  // Detaches in the reverse order of the constructor. ipc_ is destroyed after this body, so the
  // IPC session outlasts everything attached on top of it.
  ~LogSession() {
    OSFileLogMaxSizeRBTDetach();
    IPSuptDetach();
    OSvsnprfDetach();
    InstallPathCacheDetach();
  }
  // A copy would run the detach calls a second time for a single attach.
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;
  // Must be called, and must succeed, before the first log call; on false the callers just return
  // kExitFailed.
  bool Check() const { return ipc_.Check(kName, true); }

 private:
  IpcSession ipc_;
};

// What a failed call of the library means to an administrator.
const char* Explain(int32_t status) {
  // Some codes have more than one cause, so their texts name both or ask a question. A code not
  // listed gets a general text, and Failed prints the number beside it.
  switch (status) {
    case SM_STATUS_NOT_FOUND:
      return "the log directory is not configured (Halvorsk.logpath in /etc/qmreg.cfg)";
    case SM_STATUS_BAD_OBJECT:
      return "the file is not an event log (or a configured directory is missing)";
    case SM_STATUS_NOT_READY:
      return "the host name is not available";
    case SM_STATUS_LOCK_FAILED:
      return "the log's file lock cannot be taken";
    case SM_STATUS_NO_MEMORY:
      return "the log's file lock cannot be made (is the IPC directory there?)";
    case SM_STATUS_FILE_WRITE_FAILED:
      return "the log could not be written (is the disk full?)";
    case SM_STATUS_BAD_ARGUMENT:
      return "the library refused the arguments";
    case SM_STATUS_UNSUCCESSFUL:
      return "the log or its directory cannot be written or does not exist";
    default:
      return "the library reported a failure";
  }
}

// Returns the exit status from Fail, so a command can report and return in one statement.
int Failed(const char* what, int32_t status) {
  return Fail(kExitFailed, kName, "%s: %s (status %d)", what, Explain(status),
              static_cast<int>(status));
}

// Appends to *out without clearing it, so callers pass an empty string. Binary mode keeps the
// bytes as they are, which matters for the event data.
bool ReadWholeFile(const char* path, std::string* out) {
  std::FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return false;
  char buf[65536];
  // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
  // After an error *out may hold the part read so far.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) out->append(buf, n);
  const bool ok = std::ferror(fp) == 0;
  (void)std::fclose(fp);  // only read
  return ok;
}

// ---- append -------------------------------------------------------------

int RunAppend(int argc, char** argv) {
  uint8_t mask = SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML;
  const char* dataFile = nullptr;
  std::vector<const char*> operands;
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    // After "--" everything is an operand, so a description may begin with a dash. Before it,
    // options may also stand between operands.
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(arg, "--logs") == 0 || std::strcmp(arg, "--data") == 0)) {
      // Tested before argv[++i], which would otherwise step past the last argument. The value is
      // taken as it stands, even if it begins with a dash.
      if (i + 1 == argc) return Fail(kExitUsage, kName, "%s needs a value", arg);
      const char* value = argv[++i];
      // Only --logs and --data get here, so the first letter after the dashes is enough to tell
      // them apart.
      if (arg[2] == 'd') {
        dataFile = value;
      } else if (!ParseLogs(value, SM_LOG_SYSTEM | SM_LOG_TEXT | SM_LOG_XML, &mask)) {
        return Fail(kExitUsage, kName, "--logs takes %s, separated by commas, not \"%s\"",
                    LogsHelp(0), value);
      }
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      return Fail(kExitUsage, kName, "unknown option \"%s\" (see zkvqat log --help)", arg);
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 5)
    return Fail(kExitUsage, kName,
                "append needs TYPE CATEGORY ID SOURCE DESCRIPTION (see zkvqat log --help)");
  uint32_t type = 0, category = 0, id = 0;
  if (!ParseType(operands[0], &type))
    return Fail(kExitUsage, kName,
                "unknown event type \"%s\" (none, error, warning, information, audit-success, "
                "audit-failure, or a number up to 65535)",
                operands[0]);
  if (!ParseCategory(operands[1], &category))
    return Fail(kExitUsage, kName,
                "unknown category \"%s\" (Ambrel, Cordane, Fennick, Orbisk, Pelloran, "
                "Tarvish, or 1 to 6)",
                operands[1]);
  if (!ParseNumber(operands[2], UINT32_MAX, &id))
    return Fail(kExitUsage, kName, "the event ID \"%s\" is not a number from 0 to 4294967295",
                operands[2]);
  const char* source = operands[3];
  const char* description = operands[4];
  if (source[0] == '\0' || description[0] == '\0')
    return Fail(kExitUsage, kName, "the source and the description must not be empty");
  // ParseType accepts unnamed numbers, for which the text log has no label. Type 3 is refused
  // while the text log is selected, but goes through with --logs system,xml.
  if ((mask & SM_LOG_TEXT) != 0 && type != 0 && type != 1 && type != 2 && type != 4 && type != 8 &&
      type != 16)
    return Fail(kExitUsage, kName,
                "the text log has no label for event type %u: leave it out with --logs", type);
  std::string data;
  if (dataFile != nullptr) {
    if (!ReadWholeFile(dataFile, &data))
      return Fail(kExitFailed, kName, "cannot read %s: %s", dataFile, std::strerror(errno));
    // The limit is inclusive: 32768 bytes pass, 32769 are refused.
    if (data.size() > 32768)
      return Fail(kExitUsage, kName, "%s holds %zu bytes; an event holds at most 32768", dataFile,
                  data.size());
  }

  // Built only after all arguments and the data file have been checked, so a usage error never
  // attaches the library.
  LogSession session;
  if (!session.Check()) return kExitFailed;
  // The casts cannot cut anything off: the type is at most 65535, the category 1 to 6, and the
  // data at most 32768 bytes. An empty data file is passed as a null pointer with size 0, the same
  // as no --data.
  const int32_t status = AppendToSMLog(
      mask, static_cast<uint16_t>(type), static_cast<uint16_t>(category), id, source, description,
      data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()));
  if (status != SM_STATUS_SUCCESS) return Failed("the event was not written", status);
  return kExitOk;
}

// ---- clear --------------------------------------------------------------

int RunClear(int argc, char** argv) {
  // The defaults clear both logs and record the event under category 1, Ambrel. The system log is
  // not in the allowed mask either, so naming it is refused.
  uint8_t mask = SM_LOG_TEXT | SM_LOG_XML;
  uint32_t category = 1;
  const char* source = UTF8defaultSource_en_US;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    const bool known = std::strcmp(arg, "--logs") == 0 || std::strcmp(arg, "--category") == 0 ||
                       std::strcmp(arg, "--source") == 0;
    // Each argument here must be one of the three options followed by its value; there are no
    // operands and "--" has no special meaning.
    if (!known)
      return Fail(kExitUsage, kName, "unknown argument \"%s\" (see zkvqat log --help)", arg);
    if (i + 1 == argc) return Fail(kExitUsage, kName, "%s needs a value", arg);
    const char* value = argv[++i];
    // The argument is already known to be one of three, so its first letter (l, c or s) selects
    // the handling of the value.
    if (arg[2] == 'l' && !ParseLogs(value, SM_LOG_TEXT | SM_LOG_XML, &mask))
      return Fail(kExitUsage, kName,
                  "--logs takes %s, not \"%s\" (the system log cannot be "
                  "cleared)",
                  LogsHelp(SM_LOG_TEXT | SM_LOG_XML), value);
    if (arg[2] == 'c' && !ParseCategory(value, &category))
      return Fail(kExitUsage, kName, "unknown category \"%s\"", value);
    if (arg[2] == 's') {
      if (value[0] == '\0') return Fail(kExitUsage, kName, "the source must not be empty");
      source = value;
    }
  }
  LogSession session;
  if (!session.Check()) return kExitFailed;
  const int32_t status = ClearSMLog(mask, static_cast<uint16_t>(category), source);
  if (status != SM_STATUS_SUCCESS) return Failed("the logs were not cleared", status);
  return kExitOk;
}

// ---- path ---------------------------------------------------------------

// Reads "[--backup] [text|xml]"; the mask of the logs asked for.
bool ParseWhich(int argc, char** argv, bool* backup, uint8_t* mask, const char** file,
                bool allowFile) {
  *backup = false;
  *mask = 0;
  // *file is not reset here, so callers must set it to null beforehand. At most one log or file
  // can be chosen: "text xml" fails because the mask is already set. The words text and xml win
  // over files of the same name; "./text" reaches such a file.
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--backup") == 0) {
      *backup = true;
    } else if (std::strcmp(arg, "text") == 0 && *mask == 0 && *file == nullptr) {
      *mask = SM_LOG_TEXT;
    } else if (std::strcmp(arg, "xml") == 0 && *mask == 0 && *file == nullptr) {
      *mask = SM_LOG_XML;
    } else if (allowFile && arg[0] != '-' && *mask == 0 && *file == nullptr) {
      *file = arg;
    } else {
      return false;
    }
  }
  return true;
}

int RunPath(int argc, char** argv) {
  bool backup = false;
  uint8_t mask = 0;
  const char* file = nullptr;
  // With allowFile false a file name is refused, so file stays null here.
  if (!ParseWhich(argc, argv, &backup, &mask, &file, false))
    return Fail(kExitUsage, kName, "path takes [--backup] [text|xml] (see zkvqat log --help)");
  LogSession session;
  if (!session.Check()) return kExitFailed;
  // A mask of 0 means that no log was named, and both are printed, text first. If the second query
  // fails, the first path is already on the output and the status is still a failure.
  for (const uint8_t log : {static_cast<uint8_t>(SM_LOG_TEXT), static_cast<uint8_t>(SM_LOG_XML)}) {
    if (mask != 0 && mask != log) continue;
    char path[256];
    // Set anew for each query, so that both start with the full buffer size whatever the previous
    // call stored there.
    uint32_t size = sizeof path;
    const int32_t status = backup ? GetBackupSMLogPathFileName(log, path, &size)
                                  : GetSMLogPathFileName(log, path, &size);
    if (status != SM_STATUS_SUCCESS)
      return Failed(log == SM_LOG_TEXT ? "the text log's path" : "the XML log's path", status);
    // Labels are printed only when both paths are; a single path stands bare, ready for use in a
    // script.
    if (mask == 0)
      std::printf("%-4s %s\n", log == SM_LOG_TEXT ? "text" : "xml", path);
    else
      std::printf("%s\n", path);
  }
  return kExitOk;
}

// ---- show ---------------------------------------------------------------

// A description on one line of the table.
std::string OneLine(const std::string& text) {
  std::string out;
  // Only line breaks are replaced, as these would split a row. A backslash already in the text is
  // not doubled, so the result is for reading and cannot be turned back.
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Makes two passes over the events, one to find the column widths and one to print, which is why
// it needs them all in memory.
void PrintTable(const std::vector<LogEvent>& events, bool xml) {
  // Holds a pointer to a LogEvent member, so one loop can measure and print every column by
  // applying it to each event.
  struct Column {
    const char* heading;
    std::string LogEvent::*field;
  };
  std::vector<Column> columns = {
      {"DATE AND TIME", &LogEvent::date}, {"TYPE", &LogEvent::type},
      {"CATEGORY", &LogEvent::category},  {"ID", &LogEvent::id},
      {"SOURCE", &LogEvent::source},      {"COMPUTER", &LogEvent::computer}};
  if (xml) columns.push_back({"USER", &LogEvent::user});
  std::vector<size_t> widths;
  for (const Column& c : columns) {
    // Starting from the heading keeps the column wide enough even without events. A 4-letter
    // heading over a longest value of 11 bytes gives width 11. Sizes are in bytes, the unit in
    // which printf pads.
    size_t w = std::strlen(c.heading);
    for (const LogEvent& e : events) w = std::max(w, (e.*c.field).size());
    widths.push_back(w);
  }
  for (size_t i = 0; i < columns.size(); ++i)
    std::printf("%-*s  ", static_cast<int>(widths[i]), columns[i].heading);
  // The description comes last and is not padded, so a long one does not widen the other rows.
  std::printf("DESCRIPTION\n");
  for (const LogEvent& e : events) {
    for (size_t i = 0; i < columns.size(); ++i)
      std::printf("%-*s  ", static_cast<int>(widths[i]), (e.*columns[i].field).c_str());
    std::printf("%s\n", OneLine(e.description).c_str());
  }
}

// The event ID of a record as a JSON number.  The text log writes the IDs
// from 2147483648 up as negative numbers; they are turned back into the ID.
// null when the record's ID is not a number (a damaged log).
void PrintJsonEventID(const std::string& text) {
  // The index at which the first digit must stand: 1 after a minus sign, otherwise 0.
  const size_t digits = text[0] == '-' ? 1 : 0;
  char* end = nullptr;
  errno = 0;
  const long long id = std::strtoll(text.c_str(), &end, 10);
  // An empty text or a lone "-" has no digit after that index. The digit test also refuses blanks
  // and a plus sign, which strtoll would skip. The range covers both forms of an ID, negative from
  // INT32_MIN and positive up to UINT32_MAX.
  if (text.size() == digits || text[digits] < '0' || text[digits] > '9' || *end != '\0' ||
      errno != 0 || id < INT32_MIN || id > static_cast<long long>(UINT32_MAX)) {
    std::fputs("null", stdout);
    return;
  }
  // Adding 2^32 undoes the signed form: -2147483648 becomes 2147483648 and -1 becomes 4294967295.
  std::printf("%lld", id < 0 ? id + (1LL << 32) : id);
}

// One compact JSON object per line, so that a log can be read line by line
// (--tail, a pipe); the strings are escaped as in every --json output.
void PrintJson(const std::vector<LogEvent>& events, bool xml) {
  // Writes its own leading comma, so it may only be used after the first member, the date, which
  // is printed by hand.
  const auto field = [](const char* name, const std::string& value) {
    std::printf(",\"%s\":", name);
    JsonString(stdout, value);
  };
  for (const LogEvent& e : events) {
    std::fputs("{\"date\":", stdout);
    JsonString(stdout, e.date);
    field("type", e.type);
    field("category", e.category);
    // The ID bypasses the helper because it is a number or null, not a quoted string.
    std::fputs(",\"id\":", stdout);
    PrintJsonEventID(e.id);
    field("source", e.source);
    field("computer", e.computer);
    if (xml) field("user", e.user);
    field("description", e.description);
    field("data", e.data);
    std::fputs("}\n", stdout);
  }
}

// The path of a log without starting it (the library's XML query would).
bool LogPath(uint8_t mask, bool backup, std::string* out) {
  char dir[240];
  uint32_t size = sizeof dir;
  // Answered from the install-path cache, so the caller must have attached it; RunShow does so
  // around this call.
  const int32_t status = SUPTMiscGetPathByProductIDandType(35, SUPTMISC_PATH_TYPE_LOG, dir, &size);
  if (status != SM_STATUS_SUCCESS) {
    // Only the message is wanted here; RunShow turns the false into the exit status.
    Failed("the log directory", status);
    return false;
  }
  *out = std::string(dir) + "/log/zksys32." + (mask == SM_LOG_XML ? "xml" : "log");
  // Replaces the last letter of the extension: zksys32.log becomes zksys32.lo_ and zksys32.xml
  // becomes zksys32.xm_.
  if (backup) out->back() = '_';
  return true;
}

int RunShow(int argc, char** argv) {
  bool json = false;
  // -1 stands for no limit, which keeps it apart from --tail 0, a valid request for no events.
  long tail = -1;
  // Whatever is not --json or --tail is collected here in order, so ParseWhich sees just the
  // arguments it understands.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--tail") == 0) {
      uint32_t n = 0;
      // The test for a missing value comes first, so argv[i + 1] is read only if it exists. The
      // maximum fits a long even where that has 32 bits.
      if (i + 1 == argc || !ParseNumber(argv[i + 1], 0x7FFFFFFF, &n))
        return Fail(kExitUsage, kName, "--tail needs a number of events");
      tail = static_cast<long>(n);
      ++i;
    } else {
      rest.push_back(argv[i]);
    }
  }
  bool backup = false;
  uint8_t mask = 0;
  const char* file = nullptr;
  // --backup only alters the path of one of the suite's own logs, so it is refused together with a
  // FILE, which already names the exact file.
  if (!ParseWhich(static_cast<int>(rest.size()), rest.data(), &backup, &mask, &file, true) ||
      (file != nullptr && backup))
    return Fail(kExitUsage, kName,
                "show takes [--tail N] [--json] [--backup] [text|xml|FILE] (see zkvqat log "
                "--help)");
  std::string path = file != nullptr ? file : "";
  if (file == nullptr) {
    // Finding the path needs the install-path cache alone, so no LogSession is built; a given FILE
    // needs not even that. The cache is detached before the result is tested, so the failure path
    // releases it too.
    InstallPathCacheAttach();
    const bool found = LogPath(mask == 0 ? SM_LOG_TEXT : mask, backup, &path);
    InstallPathCacheDetach();
    if (!found) return kExitFailed;
  }
  std::string bytes;
  if (!ReadWholeFile(path.c_str(), &bytes))
    return Fail(kExitFailed, kName, "cannot read %s: %s", path.c_str(), std::strerror(errno));
  std::vector<LogEvent> events;
  // The format comes from the bytes, not from the file's name or the word given, so an XML log
  // passed as FILE still gets its USER column.
  const LogFormat format = ReadLogEvents(bytes, &events);
  if (format == LogFormat::kNotALog)
    return Fail(kExitFailed, kName, "%s is not an event log", path.c_str());
  const bool isXml = format == LogFormat::kXml;
  // Events are oldest first, so the surplus is cut from the front: with 10 events and --tail 3 the
  // first 7 go. The size test keeps end() - tail from reaching before the beginning.
  if (tail >= 0 && static_cast<size_t>(tail) < events.size())
    events.erase(events.begin(), events.end() - tail);
  if (json)
    PrintJson(events, isXml);
  else
    PrintTable(events, isXml);
  return kExitOk;
}

}  // namespace

// Each action receives the arguments after its own name, so their loops start at index 0.
int RunLog(int argc, char** argv) {
  if (argc == 0) return Fail(kExitUsage, kName, "which? append, clear, path or show");
  const char* sub = argv[0];
  if (std::strcmp(sub, "append") == 0) return RunAppend(argc - 1, argv + 1);
  if (std::strcmp(sub, "clear") == 0) return RunClear(argc - 1, argv + 1);
  if (std::strcmp(sub, "path") == 0) return RunPath(argc - 1, argv + 1);
  if (std::strcmp(sub, "show") == 0) return RunShow(argc - 1, argv + 1);
  return Fail(kExitUsage, kName, "unknown subcommand \"%s\" (append, clear, path or show)", sub);
}

// The type and category names, the ID range and the 32768-byte limit are written out again here,
// and must be kept in step with the tables and checks above.
void HelpLog(std::FILE* out) {
  std::fputs(
      "usage: zkvqat log append [--logs LOGS] [--data FILE] TYPE CATEGORY ID SOURCE DESCRIPTION\n"
      "       zkvqat log clear [--logs LOGS] [--category CATEGORY] [--source SOURCE]\n"
      "       zkvqat log path [--backup] [text|xml]\n"
      "       zkvqat log show [--tail N] [--json] [--backup] [text|xml|FILE]\n"
      "\n"
      "The suite's event log: the system log, the text log zksys32.log and the XML\n"
      "log zksys32.xml in the log directory of Halvorsk (Halvorsk.logpath in\n"
      "/etc/qmreg.cfg, then \"/log\").  A log that reaches its maximum size (1 MiB)\n"
      "moves to its backup (zksys32.lo_, zksys32.xm_) and starts again.\n"
      "\n"
      "  append  writes one event to the LOGS (system,text,xml; all by default):\n"
      "          TYPE none, error, warning, information, audit-success,\n"
      "          audit-failure or a number; CATEGORY Ambrel, Cordane, Fennick,\n"
      "          Orbisk, Pelloran, Tarvish or 1 to 6; ID 0 to 4294967295;\n"
      "          --data FILE adds up to 32768 bytes of data\n"
      "  clear   deletes the text and XML logs (LOGS text,xml) and starts each\n"
      "          with a \"Log was cleared\" event (category Ambrel, source QORA\n"
      "          unless given)\n"
      "  path    prints the paths of the logs, or of their backups; like the\n"
      "          suite's programs it starts the XML log when it is missing\n"
      "  show    shows the text log (or the XML log, a backup, or any log FILE)\n"
      "          as a table, oldest first; --tail N the last N events\n"
      "  --json  show: one JSON object per event and line instead: {\"date\",\n"
      "          \"type\", \"category\", \"id\", \"source\", \"computer\", \"user\" (XML\n"
      "          logs only), \"description\", \"data\"}; id is the event ID as a\n"
      "          number (null when the record's is not one), data the bytes as a\n"
      "          hex list (\"0x41,0x42\", \"\" for none)\n"
      "\n"
      "Exit status: 0 done, 1 the library or a file failed, 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
