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
// With --type, get and set go through the library's typed values (the
// dispatchers by type number), so the text stored is the text the suite's
// programs store for that type.  The command line's text is parsed here,
// strictly: a number must be all digits and within its type's range, a byte
// list "0x01,0xAB" (blanks around the items allowed), a truth value TRUE or
// FALSE in any case; UTF-8 text becomes UCS-2 through the library.  Text
// that does not parse is bad usage and nothing is written.
//
// A deletion first reads what it is to delete: the engine reports a missing
// key as success and would create the file's directory for a missing file,
// while an administrator wants to hear that there was nothing to delete.
#include <strings.h>
#include <sys/stat.h>

#include <charconv>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include <zkvqat/cichar.h>
#include <zkvqat/lxconv.h>
#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

#include "command.hpp"
#include "json.hpp"
#include "session.hpp"

namespace zkvqat_cli {
namespace {

constexpr const char* kName = "ini";

// Longest names and value the engine accepts.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxValue = 8192;

// The value types of the store by name; type is the dispatchers' number.
struct TypeName {
  const char* name;
  uint32_t type;
};

constexpr TypeName kTypes[] = {
    {"astring", INI_VALUE_TYPE_ASTRING}, {"ustring", INI_VALUE_TYPE_USTRING},
    {"binary", INI_VALUE_TYPE_BINARY},   {"booln", INI_VALUE_TYPE_BOOLN},
    {"u32", INI_VALUE_TYPE_U32},         {"s32", INI_VALUE_TYPE_S32},
    {"u64", INI_VALUE_TYPE_U64},         {"s64", INI_VALUE_TYPE_S64},
    {"d64", INI_VALUE_TYPE_D64},
};
constexpr const char* kTypeList = "astring, ustring, binary, booln, u32, s32, u64, s64, d64";

// The largest byte block (and UCS-2 string, in bytes) the store holds: five
// characters of text per byte within the engine's 8192-character values.
constexpr size_t kMaxBlock = 1638;

struct Args {
  const TypeName* type = &kTypes[0];
  bool typeGiven = false;
  const char* file = nullptr;
  const char* section = nullptr;
  const char* key = nullptr;
  const char* value = nullptr;
  uint16_t wait = 1;
  bool json = false;  // sections and keys: a JSON array of the names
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

// Prints a list of zero-terminated names, one per line or as a JSON array.
// The size says where the list ends, so an empty name (the section "[]")
// does not cut it short.  Size 0 is an empty list: nothing, or [] as JSON.
void PrintList(const Args& a, const std::vector<char>& list, uint32_t size) {
  if (a.json) std::fputc('[', stdout);
  size_t i = 0;
  while (i + 1 < size && i < list.size()) {
    const std::string_view name(&list[i]);
    if (a.json) {
      if (i > 0) std::fputs(", ", stdout);
      JsonString(stdout, name);
    } else {
      std::fwrite(name.data(), 1, name.size(), stdout);
      std::fputc('\n', stdout);
    }
    i += name.size() + 1;
  }
  if (a.json) std::fputs("]\n", stdout);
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

// get and set with a type other than astring (below).
int GetTyped(const Args& a);
int SetTyped(const Args& a);

int Get(const Args& a) {
  if (a.type->type != INI_VALUE_TYPE_ASTRING) return GetTyped(a);
  std::vector<char> buf;
  uint32_t size = 0;
  const int32_t status = Read(a, a.section, a.key, buf, size);
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "read");
  std::printf("%s\n", buf.data());
  return kExitOk;
}

int Set(const Args& a) {
  if (a.type->type != INI_VALUE_TYPE_ASTRING) return SetTyped(a);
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
  if (status == SM_STATUS_END_OF_FILE)
    size = 0;  // a file without sections
  else if (status != SM_STATUS_SUCCESS)
    return Report(status, a, "read");
  PrintList(a, buf, size);
  return kExitOk;
}

int Keys(const Args& a) {
  std::vector<char> buf;
  uint32_t size = 0;
  const int32_t status = Read(a, a.section, nullptr, buf, size);
  if (status == SM_STATUS_KEY_NOT_FOUND)
    size = 0;  // the section holds no key
  else if (status != SM_STATUS_SUCCESS)
    return Report(status, a, "read");
  PrintList(a, buf, size);
  return kExitOk;
}

// Explains a typed read's status: the statuses of the typed values about
// stored text, else those of the engine.
int ReportTypedRead(int32_t status, const Args& a) {
  if (status == SM_STATUS_BAD_DATA_SIZE || status == SM_STATUS_UNSUCCESSFUL) {
    const char* why = nullptr;
    switch (a.type->type) {
      case INI_VALUE_TYPE_BOOLN:
        why = "not a truth value (TRUE or FALSE)";
        break;
      case INI_VALUE_TYPE_BINARY:
        why = status == SM_STATUS_BAD_DATA_SIZE ? "a list of no bytes"
                                                : "not a list of bytes such as 0x01,0xAB";
        break;
      case INI_VALUE_TYPE_USTRING:
        why = status == SM_STATUS_BAD_DATA_SIZE ? "not a zero-terminated UCS-2 string"
                                                : "not a list of bytes such as 0x41,0x00,0x00,0x00";
        break;
      default:
        break;
    }
    if (why)
      return Fail(kExitFailed, kName, "key \"%s\" in section \"%s\" of %s as %s: %s", a.key,
                  a.section, a.file, a.type->name, why);
  }
  return Report(status, a, "read");
}

// Reads a byte block or UCS-2 string, growing the buffer until it fits.
int32_t ReadBlock(const Args& a, std::vector<uint16_t>& units, uint32_t& size) {
  units.assign(1024, 0);
  for (;;) {
    size = static_cast<uint32_t>(units.size() * 2);
    const int32_t status = ReadINIPathFileValue(a.section, a.key, a.type->type, units.data(), &size,
                                                nullptr, 0, a.file, a.wait);
    if (status != SM_STATUS_BUFFER_TOO_SMALL || size <= units.size() * 2) return status;
    units.assign(size / 2 + 1, 0);
  }
}

int GetTyped(const Args& a) {
  if (a.type->type == INI_VALUE_TYPE_BINARY || a.type->type == INI_VALUE_TYPE_USTRING) {
    std::vector<uint16_t> units;
    uint32_t size = 0;
    const int32_t status = ReadBlock(a, units, size);
    if (status != SM_STATUS_SUCCESS) return ReportTypedRead(status, a);
    if (a.type->type == INI_VALUE_TYPE_BINARY) {
      uint32_t listSize = size;
      char* list = BinaryToUTF8HexList(units.data(), &listSize);
      if (!list) return Fail(kExitFailed, kName, "out of memory");
      std::printf("%s\n", list);
      std::free(list);
      return kExitOk;
    }
    uint32_t textSize = 0;
    uint32_t st = UCS2StrToUTF8Str(nullptr, &textSize, units.data());
    std::vector<char> text(textSize + 1, '\0');
    if (st == SM_STATUS_SUCCESS) st = UCS2StrToUTF8Str(text.data(), &textSize, units.data());
    if (st != SM_STATUS_SUCCESS)
      return Fail(kExitFailed, kName,
                  "key \"%s\" in section \"%s\" of %s as ustring: not valid UTF-16 text", a.key,
                  a.section, a.file);
    std::printf("%s\n", text.data());
    return kExitOk;
  }

  union {
    uint16_t booln;
    uint32_t u32;
    int32_t s32;
    uint64_t u64;
    int64_t s64;
    double d64;
  } v{};
  uint32_t size = sizeof v;
  const int32_t status =
      ReadINIPathFileValue(a.section, a.key, a.type->type, &v, &size, nullptr, 0, a.file, a.wait);
  if (status != SM_STATUS_SUCCESS) return ReportTypedRead(status, a);
  switch (a.type->type) {
    case INI_VALUE_TYPE_BOOLN:
      std::printf("%s\n", v.booln == 1 ? pStrTRUE : pStrFALSE);
      break;
    case INI_VALUE_TYPE_U32:
      std::printf("%" PRIu32 "\n", v.u32);
      break;
    case INI_VALUE_TYPE_S32:
      std::printf("%" PRId32 "\n", v.s32);
      break;
    case INI_VALUE_TYPE_U64:
      std::printf("%" PRIu64 "\n", v.u64);
      break;
    case INI_VALUE_TYPE_S64:
      std::printf("%" PRId64 "\n", v.s64);
      break;
    default:
      // As the store writes doubles; the tool keeps the C locale.
      std::printf("%.8f\n", v.d64);
      break;
  }
  return kExitOk;
}

template <typename T>
bool ParseInteger(std::string_view text, T& v) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && p == end && !text.empty();
}

// Parses "0x01,0xAB" (the "0x" optional, blanks around the items allowed)
// into bytes; false for anything else.
bool ParseByteList(std::string_view text, std::vector<uint8_t>& bytes) {
  for (;;) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    const size_t first = item.find_first_not_of(" \t");
    if (first == item.npos) return false;
    item = item.substr(first, item.find_last_not_of(" \t") - first + 1);
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
      item.remove_prefix(2);
    unsigned value = 0;
    const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), value, 16);
    if (ec != std::errc() || p != item.data() + item.size() || item.size() > 2) return false;
    bytes.push_back(static_cast<uint8_t>(value));
    if (comma == text.npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// The command line's text as a value of the type, in value/size; 0, or the
// exit status after the message.
int ParseValue(const Args& a, std::vector<uint8_t>& value) {
  const std::string_view text(a.value);
  auto refuse = [&](const char* why) {
    return Fail(kExitUsage, kName, "cannot read \"%s\" as %s: %s", a.value, a.type->name, why);
  };
  auto store = [&](const auto& v) {
    value.resize(sizeof v);
    std::memcpy(value.data(), &v, sizeof v);
    return kExitOk;
  };
  switch (a.type->type) {
    case INI_VALUE_TYPE_USTRING: {
      uint32_t size = 0;
      uint32_t st = UTF8StrToUCS2Str(nullptr, &size, a.value);
      if (st == SM_STATUS_SUCCESS) {
        value.assign(size, 0);
        std::vector<uint16_t> units(size / 2);
        st = UTF8StrToUCS2Str(units.data(), &size, a.value);
        std::memcpy(value.data(), units.data(), size);
      }
      if (st != SM_STATUS_SUCCESS) return refuse("not valid UTF-8 text");
      return kExitOk;
    }
    case INI_VALUE_TYPE_BINARY:
      if (!ParseByteList(text, value)) return refuse("not a list of bytes such as 0x01,0xAB");
      return kExitOk;
    case INI_VALUE_TYPE_BOOLN: {
      auto is = [&](const char* word) { return strcasecmp(a.value, word) == 0; };
      if (is("true")) return store(uint16_t{1});
      if (is("false")) return store(uint16_t{0});
      return refuse("neither TRUE nor FALSE");
    }
    case INI_VALUE_TYPE_U32: {
      uint32_t v;
      if (!ParseInteger(text, v)) return refuse("not a number from 0 to 4294967295");
      return store(v);
    }
    case INI_VALUE_TYPE_S32: {
      int32_t v;
      if (!ParseInteger(text, v)) return refuse("not a number from -2147483648 to 2147483647");
      return store(v);
    }
    case INI_VALUE_TYPE_U64: {
      uint64_t v;
      if (!ParseInteger(text, v)) return refuse("not a number from 0 to 18446744073709551615");
      return store(v);
    }
    case INI_VALUE_TYPE_S64: {
      int64_t v;
      if (!ParseInteger(text, v))
        return refuse("not a number from -9223372036854775808 to 9223372036854775807");
      return store(v);
    }
    default: {
      double v = 0;
      const char* end = text.data() + text.size();
      const auto [p, ec] = std::from_chars(text.data(), end, v);
      if (ec != std::errc() || p != end || text.empty() || !std::isfinite(v))
        return refuse("not a finite decimal number");
      return store(v);
    }
  }
}

int SetTyped(const Args& a) {
  if (int rc = CheckText(a)) return rc;
  std::vector<uint8_t> value;
  if (int rc = ParseValue(a, value)) return rc;
  if ((a.type->type == INI_VALUE_TYPE_BINARY || a.type->type == INI_VALUE_TYPE_USTRING) &&
      value.size() > kMaxBlock)
    return Fail(kExitUsage, kName, "value too long: %zu bytes as %s, at most %zu", value.size(),
                a.type->name, kMaxBlock);
  const int32_t status = WriteINIPathFileValue(a.section, a.key, a.type->type, value.data(),
                                               static_cast<uint32_t>(value.size()), a.file, a.wait);
  if (status != SM_STATUS_SUCCESS) return Report(status, a, "write");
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
    if (std::strcmp(argv[i], "--json") == 0) {
      a.json = true;
      continue;
    }
    if (std::strcmp(argv[i], "--type") == 0 || std::strncmp(argv[i], "--type=", 7) == 0) {
      const char* name = argv[i][6] == '=' ? argv[i] + 7 : (i + 1 < argc ? argv[++i] : nullptr);
      if (!name) return Fail(kExitUsage, kName, "--type needs a type (%s)", kTypeList);
      a.type = nullptr;
      for (const TypeName& t : kTypes)
        if (std::strcmp(t.name, name) == 0) a.type = &t;
      if (!a.type) return Fail(kExitUsage, kName, "unknown type \"%s\" (%s)", name, kTypeList);
      a.typeGiven = true;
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
  if (a.typeGiven && action->run != Get && action->run != Set)
    return Fail(kExitUsage, kName, "--type applies to get and set only");
  if (a.json && action->run != Sections && action->run != Keys)
    return Fail(kExitUsage, kName, "--json applies to sections and keys only");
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
      "usage: zkvqat ini [--no-wait] [--type TYPE] get FILE SECTION KEY\n"
      "       zkvqat ini [--no-wait] [--type TYPE] set FILE SECTION KEY VALUE\n"
      "       zkvqat ini [--no-wait] delete FILE SECTION [KEY]\n"
      "       zkvqat ini [--no-wait] [--json] sections FILE\n"
      "       zkvqat ini [--no-wait] [--json] keys FILE SECTION\n"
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
      "  --json     sections and keys: print the names as one JSON array\n"
      "  --type TYPE  get and set the value as the programs of the suite keep a\n"
      "             value of TYPE:\n"
      "    astring  text, stored as it stands (the default)\n"
      "    ustring  text kept as UCS-2, given and shown as UTF-8; stored as the\n"
      "             list of its bytes with the zero unit (\"AB\" as\n"
      "             0x41,0x00,0x42,0x00,0x00,0x00)\n"
      "    binary   bytes, given and shown as a list such as 0x01,0xAB (the 0x is\n"
      "             optional when given)\n"
      "    booln    TRUE or FALSE, given in any case\n"
      "    u32, s32, u64, s64\n"
      "             unsigned and signed 32-bit and 64-bit decimal numbers\n"
      "    d64      a decimal number (\"2.5\", \"2.5e3\"), stored and shown with\n"
      "             eight decimals (\"2500.00000000\")\n"
      "\n"
      "A VALUE that does not read as TYPE is refused as bad usage.  Byte blocks\n"
      "and UCS-2 strings hold at most 1638 bytes (819 units with the zero unit).\n"
      "get shows what the programs read: stored text that does not begin with a\n"
      "number reads as 0, a truth value is the first word of the text.\n"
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
