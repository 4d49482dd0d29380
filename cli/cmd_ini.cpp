// cmd_ini.cpp - zkvqat ini: read and change values of an INI file.
//
// Every action goes through the INI engine of the library, so the tool takes
// the same file lock as the programs of the suite and a write replaces the
// file only when the whole new content has been written (the engine rewrites
// into a temporary file and keeps a backup until the rename is done).
//
// The engine writes names and values unchanged, so text that would change
// the file's structure (a line feed anywhere, "]" in a section, "=" in a
// key, a key the readers would take for a comment or a header) is refused
// here before anything is written, and so are names past the engine's
// length limit.  Everything else is left to the engine, and its status is
// explained in terms of the file, section or key it concerns.
//
// A deletion first reads what it is to delete: the engine reports a missing
// key as success and would create the file's directory for a missing file,
// while an administrator wants to hear that there was nothing to delete.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"
#include "session.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "ini";

// Longest names and value the engine accepts.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxValue = 8192;

struct Args {
  const char* file = nullptr;
  const char* section = nullptr;
  const char* key = nullptr;
  const char* value = nullptr;
  uint16_t wait = 1;
};

// Explains a status of the engine on standard error, naming the file,
// section or key it concerns, and returns the tool's exit status for it.
int Report(int32_t status, const Args& a, const char* action) {
  switch (status) {
    case SM_STATUS_FILE_OPEN_FAILED: {
      struct stat st;
      if (stat(a.file, &st) != 0)
        return Fail(kExitFailed, kName, "cannot %s %s: %s", action, a.file, std::strerror(errno));
      return Fail(kExitFailed, kName, "cannot %s %s: the file cannot be opened for reading", action,
                  a.file);
    }
    case SM_STATUS_END_OF_FILE:
      return Fail(kExitFailed, kName, "section \"%s\" not found in %s", a.section, a.file);
    case SM_STATUS_KEY_NOT_FOUND:
      return Fail(kExitFailed, kName, "key \"%s\" not found in section \"%s\" of %s", a.key,
                  a.section, a.file);
    case SM_STATUS_FILE_READ_FAILED:
      return Fail(kExitFailed, kName,
                  "cannot %s %s: a read error, or a line with \"[\" but no \"]\" before "
                  "section \"%s\"",
                  action, a.file, a.section ? a.section : "");
    case SM_STATUS_LOCK_FAILED:
      return Fail(kExitFailed, kName, "cannot %s %s: the file is locked by another process", action,
                  a.file);
    case SM_STATUS_NO_MEMORY:
      return Fail(kExitFailed, kName,
                  "cannot %s %s: out of memory, or the file lock could not be created", action,
                  a.file);
    case SM_STATUS_FILE_CREATE_FAILED:
      return Fail(kExitFailed, kName,
                  "cannot %s %s: the file or its temporary copy cannot be created", action, a.file);
    case SM_STATUS_FILE_WRITE_FAILED:
      return Fail(kExitFailed, kName, "cannot %s %s: writing failed (disk full?)", action, a.file);
    case SM_STATUS_BAD_ARGUMENT:
      if (const std::string_view file = a.file; file.empty() || file.back() == '/')
        return Fail(kExitUsage, kName, "\"%s\" does not name a file", a.file);
      break;
    case SM_STATUS_BAD_DATA_SIZE:
      if (a.value && std::strlen(a.value) > kMaxValue)
        return Fail(kExitUsage, kName, "value too long: %zu characters, at most %zu",
                    std::strlen(a.value), kMaxValue);
      break;
    case SM_STATUS_UNSUCCESSFUL:
      return Fail(kExitFailed, kName,
                  "cannot %s %s: its directory or a temporary file could not be made, or the "
                  "copy failed",
                  action, a.file);
    default:
      break;
  }
  return Fail(kExitFailed, kName, "cannot %s %s: the library answered status %d", action, a.file,
              static_cast<int>(status));
}

// Reads a value (section and key), the keys of a section (key null) or the
// sections (both null), growing the buffer until the answer fits.  On
// success `out` holds the bytes the engine delivered and `size` their count.
int32_t Read(const Args& a, const char* section, const char* key, std::vector<char>& out,
             uint32_t& size) {
  out.assign(kMaxValue + 2 * kMaxName + 16, '\0');
  for (;;) {
    size = static_cast<uint32_t>(out.size());
    const int32_t status =
        ReadINIFileValue_astring(section, key, out.data(), &size, nullptr, 0, a.file, a.wait);
    if (status != SM_STATUS_BUFFER_TOO_SMALL || size <= out.size()) return status;
    out.assign(size, '\0');
  }
}

// Prints a list of zero-terminated names, one per line.  The size says where
// the list ends, so an empty name (the section "[]") does not cut it short.
void PrintList(const std::vector<char>& list, uint32_t size) {
  size_t i = 0;
  while (i + 1 < size && i < list.size()) {
    const std::string_view name(&list[i]);
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::fputc('\n', stdout);
    i += name.size() + 1;
  }
}

// Text the engine would write as it stands but that would read back as
// something else; returns the complaint or null.
const char* BadSection(std::string_view s) {
  if (s.find('\n') != s.npos) return "a section name cannot contain a line feed";
  if (s.find(']') != s.npos) return "a section name cannot contain \"]\"";
  return nullptr;
}

const char* BadKey(std::string_view k) {
  if (k.empty()) return "the key cannot be empty";
  if (k.find('\n') != k.npos) return "a key cannot contain a line feed";
  if (k.find('=') != k.npos) return "a key cannot contain \"=\"";
  if (k.front() == ' ' || k.front() == '\t') return "a key cannot begin with a space or a tab";
  if (k.front() == ';' || k.front() == '#') return "a key cannot begin with \";\" or \"#\"";
  if (k.front() == '[') return "a key cannot begin with \"[\"";
  return nullptr;
}

// Names longer than the engine's limit are refused for every action: the
// writer refuses them, and a reader would only report them missing.
int CheckNames(const Args& a) {
  if (a.section && std::strlen(a.section) > kMaxName)
    return Fail(kExitUsage, kName, "section name too long: %zu characters, at most %zu",
                std::strlen(a.section), kMaxName);
  if (a.key && std::strlen(a.key) > kMaxName)
    return Fail(kExitUsage, kName, "key too long: %zu characters, at most %zu", std::strlen(a.key),
                kMaxName);
  return kExitOk;
}

// What set refuses beyond the lengths: text that would read back as
// something else.
int CheckText(const Args& a) {
  if (const char* why = a.section ? BadSection(a.section) : nullptr)
    return Fail(kExitUsage, kName, "%s", why);
  if (const char* why = a.key ? BadKey(a.key) : nullptr) return Fail(kExitUsage, kName, "%s", why);
  if (a.value && std::strchr(a.value, '\n'))
    return Fail(kExitUsage, kName, "a value cannot contain a line feed");
  return kExitOk;
}

int Get(const Args& a) {
  std::vector<char> buf;
  uint32_t size = 0;
  const int32_t status = Read(a, a.section, a.key, buf, size);
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "read");
  std::printf("%s\n", buf.data());
  return kExitOk;
}

int Set(const Args& a) {
  if (int rc = CheckText(a)) return rc;
  const size_t len = std::strlen(a.value);
  // A length the 32-bit size cannot carry is far past the engine's limit.
  const uint32_t size = len >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(len + 1);
  const int32_t status = WriteINIFileValue_astring(a.section, a.key, a.value, size, a.file, a.wait);
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "write");
  return kExitOk;
}

int Delete(const Args& a) {
  std::vector<char> buf;
  uint32_t size = 0;
  int32_t status = Read(a, a.section, a.key, buf, size);
  // A section without keys is still a section that can be deleted.
  if (!a.key && status == SM_STATUS_KEY_NOT_FOUND) status = SM_STATUS_SUCCESS;
  if (status != SM_STATUS_SUCCESS && status != SM_STATUS_BUFFER_TOO_SMALL)
    return Report(status, a, "read");
  status = WriteINIFileValue_astring(a.section, a.key, nullptr, 0, a.file, a.wait);
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "write");
  return kExitOk;
}

int Sections(const Args& a) {
  std::vector<char> buf;
  uint32_t size = 0;
  const int32_t status = Read(a, nullptr, nullptr, buf, size);
  if (status == SM_STATUS_END_OF_FILE) return kExitOk;  // a file without sections
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "read");
  PrintList(buf, size);
  return kExitOk;
}

int Keys(const Args& a) {
  std::vector<char> buf;
  uint32_t size = 0;
  const int32_t status = Read(a, a.section, nullptr, buf, size);
  if (status == SM_STATUS_KEY_NOT_FOUND) return kExitOk;  // the section holds no key
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "read");
  PrintList(buf, size);
  return kExitOk;
}

struct Action {
  const char* name;
  int minArgs;  // after the action: FILE and what follows
  int maxArgs;
  int (*run)(const Args&);
};

constexpr Action kActions[] = {
    {"get", 3, 3, Get},           {"set", 4, 4, Set},   {"delete", 2, 3, Delete},
    {"sections", 1, 1, Sections}, {"keys", 2, 2, Keys},
};

}  // namespace

int RunIni(int argc, char** argv) {
  Args a;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--no-wait") == 0) {
      a.wait = 0;
      continue;
    }
    return Fail(kExitUsage, kName, "unknown option \"%s\" (see zkvqat ini --help)", argv[i]);
  }
  if (i == argc) return Fail(kExitUsage, kName, "no action given (see zkvqat ini --help)");
  const char* actionName = argv[i++];
  // "zkvqat ini get --help" asks for help; past the action's first operand
  // "-h" is a name or a value like any other.
  if (argc - i == 1 && IsHelpFlag(argv[i])) {
    HelpIni(stdout);
    return kExitOk;
  }
  const Action* action = nullptr;
  for (const Action& candidate : kActions)
    if (std::strcmp(candidate.name, actionName) == 0) action = &candidate;
  if (!action)
    return Fail(kExitUsage, kName, "unknown action \"%s\" (see zkvqat ini --help)", actionName);
  const int n = argc - i;
  if (n < action->minArgs || n > action->maxArgs)
    return Fail(kExitUsage, kName, "%s: wrong number of arguments (see zkvqat ini --help)",
                action->name);
  const char* const* rest = argv + i;
  a.file = rest[0];
  if (n > 1) a.section = rest[1];
  if (n > 2) a.key = rest[2];
  if (n > 3) a.value = rest[3];
  if (a.file[0] == '\0') return Fail(kExitUsage, kName, "the file name is empty");

  if (int rc = CheckNames(a)) return rc;
  // The engine would report a directory as a read error of its lines.
  struct stat st;
  if (stat(a.file, &st) == 0 && S_ISDIR(st.st_mode))
    return Fail(kExitFailed, kName, "%s is a directory, not an INI file", a.file);

  IpcSession session;
  if (!session.Check(kName, true)) return kExitFailed;
  return action->run(a);
}

void HelpIni(std::FILE* out) {
  std::fputs(
      "usage: zkvqat ini [--no-wait] get FILE SECTION KEY\n"
      "       zkvqat ini [--no-wait] set FILE SECTION KEY VALUE\n"
      "       zkvqat ini [--no-wait] delete FILE SECTION [KEY]\n"
      "       zkvqat ini [--no-wait] sections FILE\n"
      "       zkvqat ini [--no-wait] keys FILE SECTION\n"
      "\n"
      "Reads and changes an INI file the way the programs of the suite do, under\n"
      "the same file lock.  A change rewrites the file into a temporary copy and\n"
      "replaces it whole, so an interrupted change leaves the old contents.\n"
      "\n"
      "  get       print the value of KEY in SECTION\n"
      "  set       set KEY in SECTION to VALUE, adding the key, the section or the\n"
      "            file as needed\n"
      "  delete    remove KEY from SECTION, or the whole SECTION without KEY\n"
      "  sections  list the sections, one per line\n"
      "  keys      list the keys of SECTION, one per line\n"
      "\n"
      "  --no-wait  fail at once when another process holds the file's lock\n"
      "             (the default waits for it)\n"
      "\n"
      "Section names and keys have at most 255 characters, values at most 8192.\n"
      "Names and values are compared and stored exactly, blanks included.  The\n"
      "arguments after the action are taken as they stand (\"-h\" too); only an\n"
      "action followed by --help alone asks for help.\n"
      "The IPC directory named by /etc/qmreg.cfg must exist (the file lock lives\n"
      "there).  Exit status: 0 success, 1 failure (missing file, section or key,\n"
      "a lock or write failure), 2 bad usage.\n",
      out);
}

}  // namespace zkvqat_cli
