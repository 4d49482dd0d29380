// ini_test.cpp - the INI engine and its file utilities with each of their
// allocations failing: updates, additions, appended sections, new files
// and deletions, through the whole-file path and the stream path of a file
// over 1 MiB, reads and lists, recovery from a backup, and the exported
// stream blocks.  Every run must leave the INI file, its backup and its
// directory as they were or as the undisturbed call left them.
#include <zkvqat/pstore.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/directory_syncs.hpp"
#include "failalloc/installation.hpp"

namespace zkvqat_test {
namespace {

// Running out of memory: 272 for the working buffers, the lock and the
// backup name, -1 where the engine's building blocks report it.  When the
// allocation failed inside fopen or fdopen, the file could not be opened
// (260) or the temporary file not be made (7).
constexpr std::initializer_list<int64_t> kWriteMemory = {SM_STATUS_NO_MEMORY,
                                                         SM_STATUS_UNSUCCESSFUL};
constexpr std::initializer_list<int64_t> kWriteClib = {SM_STATUS_FILE_OPEN_FAILED,
                                                       SM_STATUS_FILE_CREATE_FAILED};
constexpr std::initializer_list<int64_t> kReadMemory = {SM_STATUS_NO_MEMORY,
                                                        SM_STATUS_UNSUCCESSFUL};
constexpr std::initializer_list<int64_t> kReadClib = {SM_STATUS_FILE_OPEN_FAILED};

const char kIni[] = "[s]\nk=1\n;c\nj=2\n\n[t]\nx=1\n";

// A file the engine reads as a stream: more than 1 MiB of comments first.
std::string Large() {
  std::string text;
  const std::string line = "; " + std::string(1021, '-') + "\n";
  while (text.size() <= (1 << 20)) text += line;
  return text + kIni;
}

struct IniCase {
  const char* name;
  Files files;
  std::function<void(AllocTry&, const Installation&)> body;
  // A state a failed run may leave besides the one before and the one after
  // (none when empty).
  Files alsoAllowed = {};
};

std::string CaseName(const ::testing::TestParamInfo<IniCase>& info) {
  return info.param.name;
}

void PrintTo(const IniCase& c, std::ostream* os) {
  *os << c.name;
}

// A call's status and, when it did its work, how many times it flushed a
// directory (a replacement reported done has reached stable storage).
template <typename Call>
void Replacing(AllocTry& t, std::initializer_list<int64_t> memory,
               std::initializer_list<int64_t> clib, Call call) {
  const int syncs = DirectorySyncs();
  const int32_t st = t.Armed(call);
  if (t.Status(st, memory, clib))
    t.Output("directory syncs " + std::to_string(DirectorySyncs() - syncs));
}

// WriteINIFileValue_astring of app.ini.
void Write(AllocTry& t, const Installation& inst, const char* section, const char* key,
           const char* value) {
  const std::string path = inst.path("app.ini");
  const uint32_t size = value != nullptr ? static_cast<uint32_t>(std::strlen(value) + 1) : 0;
  Replacing(t, kWriteMemory, kWriteClib,
            [&] { return WriteINIFileValue_astring(section, key, value, size, path.c_str(), 1); });
}

// ReadINIFileValue_astring of app.ini into a 64-byte buffer: the status
// expected undisturbed, then the buffer (a list up to its double zero).
void Read(AllocTry& t, const Installation& inst, const char* section, const char* key,
          int32_t expected = SM_STATUS_SUCCESS, const char* def = nullptr) {
  const std::string path = inst.path("app.ini");
  char buf[64];
  std::memset(buf, 0x7f, sizeof buf);
  uint32_t size = sizeof buf;
  const uint32_t defSize = def != nullptr ? static_cast<uint32_t>(std::strlen(def) + 1) : 0;
  const int32_t st = t.Armed([&] {
    return ReadINIFileValue_astring(section, key, buf, &size, def, defSize, path.c_str(), 1);
  });
  if (t.StatusIs(st, expected, kReadMemory, kReadClib))
    t.Output(std::string(buf, size) + " size " + std::to_string(size));
}

// A stream over a file of the given text, opened outside the counted call.
FILE* StreamOf(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

std::string Contents(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) != 0;) text.append(chunk, n);
  return text;
}

// A stream block: input from text, output to a fresh stream; its status and
// (when it did its work) what it wrote and where the input stands.
template <typename Block>
void StreamBlock(AllocTry& t, const std::string& text, Block block,
                 std::initializer_list<int64_t> memory) {
  FILE* in = StreamOf(text);
  FILE* out = std::tmpfile();
  const int32_t st = t.Armed([&] { return block(in, out); });
  const long at = std::ftell(in);
  if (t.Status(st, memory)) t.Output(Contents(out) + " at " + std::to_string(at));
  std::fclose(in);
  std::fclose(out);
}

const IniCase kCases[] = {
    // Writes.
    {"Write_update_key",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", "k", "new"); }},
    {"Write_add_key",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", "m", "3"); }},
    {"Write_append_section",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "u", "q", "w"); }},
    {"Write_missing_file",
     {},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", "k", "v"); }},
    {"Write_missing_directory",
     {},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("new/app.ini");
       const int32_t st =
           t.Armed([&] { return WriteINIFileValue_astring("s", "k", "v", 2, path.c_str(), 1); });
       t.Status(st, kWriteMemory, kWriteClib);
     }},
    {"Write_delete_key",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", "j", nullptr); }},
    {"Write_delete_section",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", nullptr, nullptr); }},
    // A failure after the recovery step leaves the file rolled back.
    {"Write_after_an_interrupted_update",
     {{"app.ini", "[s]\nk=half\n"}, {"app.bak", kIni}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "t", "x", "2"); },
     {{"app.ini", kIni}}},
    {"Write_update_key_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", "k", "new"); }},
    {"Write_add_key_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "t", "y", "2"); }},
    {"Write_delete_section_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Write(t, inst, "s", nullptr, nullptr); }},

    // Reads.
    {"Read_value",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, "t", "x"); }},
    {"Read_missing_key_default",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) {
       Read(t, inst, "t", "nokey", SM_STATUS_KEY_NOT_FOUND, "dflt");
     }},
    {"Read_sections",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, nullptr, nullptr); }},
    {"Read_keys",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, "s", nullptr); }},
    {"Read_after_an_interrupted_update",
     {{"app.ini", "[s]\nk=half\n"}, {"app.bak", kIni}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, "t", "x"); }},
    {"Read_value_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, "t", "x"); }},
    {"Read_sections_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, nullptr, nullptr); }},
    {"Read_keys_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) { Read(t, inst, "s", nullptr); }},

    // The building blocks, on paths and streams of their own.
    {"AppendValue",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       const int32_t st = t.Armed([&] { return AppendValue("u", "q", "w", path.c_str()); });
       t.Status(st, {SM_STATUS_UNSUCCESSFUL}, {SM_STATUS_FILE_CREATE_FAILED});
     }},
    {"AppendValue_missing_file",
     {},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       const int32_t st = t.Armed([&] { return AppendValue("u", "q", "w", path.c_str()); });
       t.Status(st, {SM_STATUS_UNSUCCESSFUL}, {SM_STATUS_FILE_CREATE_FAILED});
     }},
    {"UpdateValue",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       const std::string tmp = inst.path("app.tmp");
       Replacing(t, kWriteMemory, kWriteClib,
                 [&] { return UpdateValue("s", "k", "new", path.c_str(), tmp.c_str()); });
     }},
    {"UpdateValue_large_file",
     {{"app.ini", Large()}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       const std::string tmp = inst.path("app.tmp");
       Replacing(t, kWriteMemory, kWriteClib,
                 [&] { return UpdateValue("s", "k", "new", path.c_str(), tmp.c_str()); });
     }},
    {"FindSectionInclusive",
     {},
     [](AllocTry& t, const Installation&) {
       StreamBlock(t, kIni,
                   [](FILE* in, FILE* out) { return FindSectionInclusive("t", in, out, 1); },
                   {SM_STATUS_UNSUCCESSFUL});
     }},
    {"FindSection",
     {},
     [](AllocTry& t, const Installation&) {
       StreamBlock(t, kIni, [](FILE* in, FILE* out) { return FindSection("t", in, out); },
                   {SM_STATUS_UNSUCCESSFUL});
     }},
    {"FindKeyUpdateValue",
     {},
     [](AllocTry& t, const Installation&) {
       StreamBlock(t, kIni,
                   [](FILE* in, FILE* out) {
                     int32_t st = FindSectionInclusive("s", in, out, 1);
                     return st != SM_STATUS_SUCCESS ? st : FindKeyUpdateValue("m", "3", in, out, 0);
                   },
                   {SM_STATUS_UNSUCCESSFUL, SM_STATUS_NO_MEMORY});
     }},
    {"FindNextSectionAndDump",
     {},
     [](AllocTry& t, const Installation&) {
       StreamBlock(t, kIni,
                   [](FILE* in, FILE* out) {
                     int32_t st = FindSectionInclusive("s", in, out, 0);
                     return st != SM_STATUS_SUCCESS ? st : FindNextSectionAndDump(in, out);
                   },
                   {SM_STATUS_UNSUCCESSFUL, SM_STATUS_NO_MEMORY});
     }},
    {"RewindReadThenWrite",
     {},
     [](AllocTry& t, const Installation&) {
       StreamBlock(t, kIni,
                   [](FILE* in, FILE* out) {
                     char line[16];
                     std::fgets(line, sizeof line, in);
                     std::fgets(line, sizeof line, in);
                     return RewindReadThenWrite(in, out, 0, 8);
                   },
                   {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL});
     }},
    {"GetAllSections",
     {},
     [](AllocTry& t, const Installation&) {
       FILE* in = StreamOf(kIni);
       char buf[64];
       uint32_t size = sizeof buf;
       const int32_t st = t.Armed([&] { return GetAllSections(buf, &size, in); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL})) t.Output(std::string(buf, size));
       std::fclose(in);
     }},
    {"GetAllKeys",
     {},
     [](AllocTry& t, const Installation&) {
       FILE* in = StreamOf(kIni);
       char buf[64];
       uint32_t size = sizeof buf;
       const int32_t st = t.Armed([&] { return GetAllKeys("s", buf, &size, in); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL})) t.Output(std::string(buf, size));
       std::fclose(in);
     }},
    {"GetValue",
     {},
     [](AllocTry& t, const Installation&) {
       FILE* in = StreamOf(kIni);
       char buf[64];
       uint32_t size = sizeof buf;
       const int32_t st = t.Armed([&] { return GetValue("t", "x", buf, &size, in); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL})) t.Output(std::string(buf, size));
       std::fclose(in);
     }},

    // File utilities.
    {"GetSizeOfFile",
     {{"app.ini", kIni}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       uint32_t size = 99;
       const int32_t st = t.Armed([&] { return GetSizeOfFile(path.c_str(), &size); });
       if (t.Status(st, {SM_STATUS_UNSUCCESSFUL}))
         t.Output(std::to_string(size));
       else
         t.Expect(size == 0, "the size is not 0 after a failure");
     }},
    {"GetBackupPathFileName",
     {},
     [](AllocTry& t, const Installation&) {
       char* name = t.Armed([] { return GetBackupPathFileName("/var/x.d/app.ini"); });
       if (t.Ok(name != nullptr)) t.Output(name);
       std::free(name);
     }},
    {"ReplaceFile",
     {{"app.ini", kIni}, {"new.ini", "[s]\nk=2\n"}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("app.ini");
       const std::string with = inst.path("new.ini");
       Replacing(t, {SM_STATUS_NO_MEMORY}, {},
                 [&] { return ReplaceFile(path.c_str(), with.c_str()); });
     }},
    {"ReplaceFile_backup_in_another_directory",
     {{"x.d/app", kIni}, {"x.d/new.ini", "[s]\nk=2\n"}},
     [](AllocTry& t, const Installation& inst) {
       const std::string path = inst.path("x.d/app");
       const std::string with = inst.path("x.d/new.ini");
       Replacing(t, {SM_STATUS_NO_MEMORY}, {},
                 [&] { return ReplaceFile(path.c_str(), with.c_str()); });
     }},
};

class Ini : public ::testing::TestWithParam<IniCase> {};

TEST_P(Ini, EveryAllocationFailingInTurn) {
  const Installation inst;
  ASSERT_FALSE(::testing::Test::HasFailure());
  const IniCase& c = GetParam();
  AllocRunOptions options = inst.Options(c.files);
  if (!c.alsoAllowed.empty()) options.alsoAllowed = [&] { inst.Reset(c.alsoAllowed); };
  RunFailingEachAllocation(
      c.name, [&](AllocTry& t) { c.body(t, inst); }, options);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Ini, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
