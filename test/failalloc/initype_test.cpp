// initype_test.cpp - the typed INI values and the product INI files with
// each of their allocations failing: every reader and writer of the nine
// types, the dispatchers, the product files, the text reader and the table
// reader.
#include <zkvqat/pstore.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/installation.hpp"

namespace zkvqat_test {
namespace {

// Running out of memory: 272 and -1 (the text buffers, the engine's own
// statuses); inside fopen or fdopen, 260 or 7 (see ini_test.cpp).
constexpr std::initializer_list<int64_t> kMemory = {SM_STATUS_NO_MEMORY, SM_STATUS_UNSUCCESSFUL};
constexpr std::initializer_list<int64_t> kWriteClib = {SM_STATUS_FILE_OPEN_FAILED,
                                                       SM_STATUS_FILE_CREATE_FAILED};
// Readers get a shorter list than writers: 7 (the temporary file could not be made) is not among
// the statuses accepted from a read.
constexpr std::initializer_list<int64_t> kReadClib = {SM_STATUS_FILE_OPEN_FAILED};

// One key for each value type, all in [v], which the cases pick by letter. Several values sit
// where a narrower or signed type would lose them: n is the largest uint32_t, l the largest
// uint64_t, and m does not fit in 32 bits. Changing a value here changes what the readers below
// put out.
const char kValues[] =
    "[v]\n"
    "a=text\n"
    "u=0x41,0x00,0x42,0x00,0x00,0x00\n"
    "b=0x01,0xAB\n"
    "t=TRUE\n"
    "n=4294967295\n"
    "s=-5\n"
    "l=18446744073709551615\n"
    "m=-9000000000\n"
    "d=1.50000000\n"
    "e=low, high\n";

// The same text in two places. Most cases pass the full path of the first copy; the two PID cases
// ignore that path and pass only the bare name app.ini with the number 45, so they need a copy
// inside the installation's own tree.
const Files kFiles = {{"app.ini", kValues}, {"plovik/ini/app.ini", kValues}};

// The terminating zero counts: sizeof passes 6 bytes for the two characters and the zero, as sizes
// here are in bytes, not characters.
const uint16_t kUcs2[] = {'w', 0xE9, 0};
// Three bytes where the file's b has two, so a completed write changes the file.
const uint8_t kBlock[] = {0x01, 0xAB, 0x7F};

// Unlike the cases of ini_test.cpp, these carry no files of their own: each run starts from
// kFiles.
struct TypedCase {
  const char* name;
  std::function<void(AllocTry&, const std::string& path)> body;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure message would show the raw bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.name;
}

// The result becomes part of the test's name, so case names must be unique and hold only letters,
// digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<TypedCase>& info) {
  return info.param.name;
}

// Bytes come out in memory order, two digits each, so an int32_t of -5 reads fbffffff on a
// little-endian machine.
std::string Hex(const void* p, size_t n) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", static_cast<const uint8_t*>(p)[i]);
    text += byte;
  }
  return text;
}

template <typename Call>
void Writes(AllocTry& t, Call call) {
  // Only the status is judged here; a writer has no output of its own to record.
  t.Status(t.Armed(call), kMemory, kWriteClib);
}

// A reader's status, then the value's bytes and size.
template <typename Value, typename Call>
void Reads(AllocTry& t, Call call) {
  // Four zeroed elements give each type room to spare: 8 bytes for uint16_t, where the u value
  // takes 6, and 32 for the 64-bit types.
  Value v[4] = {};
  // In and out: the capacity in bytes going in, the length of the value coming back. Hex trusts it
  // after a success, so it must not exceed sizeof v.
  uint32_t size = sizeof v;
  const int32_t st = t.Armed([&] { return call(v, &size); });
  if (t.Status(st, kMemory, kReadClib)) t.Output(Hex(v, size) + " size " + std::to_string(size));
}

const TypedCase kCases[] = {
    {"WriteINIFileValue_ustring",
     [](AllocTry& t, const std::string& path) {
       Writes(t, [&] {
         return WriteINIFileValue_ustring("v", "u", kUcs2, sizeof kUcs2, path.c_str(), 1);
       });
     }},
    {"WriteINIFileValue_binary",
     [](AllocTry& t, const std::string& path) {
       Writes(t, [&] {
         return WriteINIFileValue_binary("v", "b", kBlock, sizeof kBlock, path.c_str(), 1);
       });
     }},
    {"WriteINIFileValue_booln",
     [](AllocTry& t, const std::string& path) {
       const uint16_t v = 0;
       Writes(t, [&] { return WriteINIFileValue_booln("v", "t", &v, 2, path.c_str(), 1); });
     }},
    {"WriteINIFileValue_u32",
     [](AllocTry& t, const std::string& path) {
       const uint32_t v = 7;
       Writes(t, [&] { return WriteINIFileValue_u32("v", "n", &v, 4, path.c_str(), 1); });
     }},
    {"WriteINIFileValue_s32",
     [](AllocTry& t, const std::string& path) {
       const int32_t v = -7;
       Writes(t, [&] { return WriteINIFileValue_s32("v", "s", &v, 4, path.c_str(), 1); });
     }},
    {"WriteINIFileValue_u64",
     [](AllocTry& t, const std::string& path) {
       // 2 to the power 40 needs more than 32 bits, so a value cut to its low half would be
       // written as 0.
       const uint64_t v = 1ull << 40;
       Writes(t, [&] { return WriteINIFileValue_u64("v", "l", &v, 8, path.c_str(), 1); });
     }},
    {"WriteINIFileValue_s64",
     [](AllocTry& t, const std::string& path) {
       const int64_t v = -(1ll << 40);
       Writes(t, [&] { return WriteINIFileValue_s64("v", "m", &v, 8, path.c_str(), 1); });
     }},
    {"WriteINIFileValue_d64",
     [](AllocTry& t, const std::string& path) {
       const double v = 0.1;
       Writes(t, [&] { return WriteINIFileValue_d64("v", "d", &v, 8, path.c_str(), 1); });
     }},
    {"WriteINIPathFileValue_u32_new_key",
     [](AllocTry& t, const std::string& path) {
       const uint32_t v = 9;
       Writes(t, [&] {
         // The file has no section w, so this write has to add section and key, where the other
         // writers replace a value in [v]. The type is chosen by the constant, not by the
         // function's name.
         return WriteINIPathFileValue("w", "n", INI_VALUE_TYPE_U32, &v, 4, path.c_str(), 1);
       });
     }},
    {"WriteINIPIDFileValue",
     [](AllocTry& t, const std::string&) {
       const double v = 2.25;
       Writes(t, [&] {
         return WriteINIPIDFileValue("v", "d", INI_VALUE_TYPE_D64, &v, 8, 45, "app.ini", 1);
       });
     }},

    {"ReadINIFileValue_ustring",
     [](AllocTry& t, const std::string& path) {
       // No default is given, here or in the other typed reads, so the bytes put out can only come
       // from the file.
       Reads<uint16_t>(t, [&](uint16_t* v, uint32_t* size) {
         return ReadINIFileValue_ustring("v", "u", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_binary",
     [](AllocTry& t, const std::string& path) {
       Reads<uint8_t>(t, [&](uint8_t* v, uint32_t* size) {
         return ReadINIFileValue_binary("v", "b", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_booln",
     [](AllocTry& t, const std::string& path) {
       Reads<uint16_t>(t, [&](uint16_t* v, uint32_t* size) {
         return ReadINIFileValue_booln("v", "t", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_u32",
     [](AllocTry& t, const std::string& path) {
       Reads<uint32_t>(t, [&](uint32_t* v, uint32_t* size) {
         return ReadINIFileValue_u32("v", "n", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_s32",
     [](AllocTry& t, const std::string& path) {
       Reads<int32_t>(t, [&](int32_t* v, uint32_t* size) {
         return ReadINIFileValue_s32("v", "s", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_u64",
     [](AllocTry& t, const std::string& path) {
       Reads<uint64_t>(t, [&](uint64_t* v, uint32_t* size) {
         return ReadINIFileValue_u64("v", "l", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_s64",
     [](AllocTry& t, const std::string& path) {
       Reads<int64_t>(t, [&](int64_t* v, uint32_t* size) {
         return ReadINIFileValue_s64("v", "m", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIFileValue_d64",
     [](AllocTry& t, const std::string& path) {
       Reads<double>(t, [&](double* v, uint32_t* size) {
         return ReadINIFileValue_d64("v", "d", v, size, nullptr, 0, path.c_str(), 1);
       });
     }},
    {"ReadINIPathFileValue_s64",
     [](AllocTry& t, const std::string& path) {
       Reads<int64_t>(t, [&](int64_t* v, uint32_t* size) {
         return ReadINIPathFileValue("v", "m", INI_VALUE_TYPE_S64, v, size, nullptr, 0,
                                     path.c_str(), 1);
       });
     }},
    {"ReadINIPIDFileValue",
     [](AllocTry& t, const std::string&) {
       Reads<double>(t, [&](double* v, uint32_t* size) {
         return ReadINIPIDFileValue("v", "d", INI_VALUE_TYPE_D64, v, size, nullptr, 0, 45,
                                    "app.ini", 1);
       });
     }},
    {"ReadINISectionKeyUTF8Value",
     [](AllocTry& t, const std::string& path) {
       // Starts at a value no failure should leave, so the check for 0 below shows that the failed
       // call itself reset it.
       uint32_t size = 99;
       char* text = t.Armed(
           [&] { return ReadINISectionKeyUTF8Value("v", "a", nullptr, &size, path.c_str(), 1); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(size));
       else
         t.Expect(size == 0, "the size is not 0");
       // The caller owns the returned text. After a failed run this is free(nullptr), which does
       // nothing.
       std::free(text);
     }},
    {"ReadINISectionKeyUTF8Value_default",
     [](AllocTry& t, const std::string& path) {
       uint32_t size = 99;
       // The key none is not in [v], so the default is returned. It must come back as a heap copy,
       // since it is freed below like a value that was read.
       char* text = t.Armed(
           [&] { return ReadINISectionKeyUTF8Value("v", "none", "dflt", &size, path.c_str(), 1); });
       if (t.Ok(text != nullptr))
         t.Output(std::string(text) + " " + std::to_string(size));
       else
         t.Expect(size == 0, "the size is not 0");
       std::free(text);
     }},
    // A text that cannot be read gives the value of row 1, as an absent key
    // does; a list that cannot be split gives INT32_MIN.
    {"ReadINIEnums32Value",
     [](AllocTry& t, const std::string& path) {
       // The value of t is TRUE, which names no row. The case relies on an undisturbed call
       // returning something other than 1, the value of row 1, or it would pass for a failed one.
       const INIEnums32Entry rows[] = {{"", -1, 0}, {"low", 1, 0}, {"high", 2, 0}};
       const int32_t v =
           t.Armed([&] { return ReadINIEnums32Value("v", "t", rows, 3, 0, path.c_str(), 1); });
       if (t.Ok(v != 1 && v != INT32_MIN)) t.Output(std::to_string(v));
     }},
    {"ReadINIEnums32Value_list",
     [](AllocTry& t, const std::string& path) {
       // The list names high as well as low: a result of low alone would be 1, the same as the
       // failure value. The fifth argument of the call is 1 here and 0 in the case above.
       const INIEnums32Entry rows[] = {{"", -1, 0}, {"low", 1, 0}, {"high", 2, 0}};
       const int32_t v =
           t.Armed([&] { return ReadINIEnums32Value("v", "e", rows, 3, 1, path.c_str(), 1); });
       if (t.Ok(v != 1 && v != INT32_MIN)) t.Output(std::to_string(v));
     }},
};

class TypedIni : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedIni, EveryAllocationFailingInTurn) {
  const Installation inst;
  // A constructor cannot end the test that calls it, so a failure recorded while setting up the
  // installation is caught here, before any case runs on it.
  ASSERT_FALSE(::testing::Test::HasFailure());
  const TypedCase& c = GetParam();
  // Built once, outside the armed calls, so its own allocation is not among those made to fail.
  const std::string path = inst.path("app.ini");
  RunFailingEachAllocation(
      c.name, [&](AllocTry& t) { c.body(t, path); }, inst.Options(kFiles));
}

// kCases must stay defined above this line: the values are read during static initialization,
// which runs in order within a file.
INSTANTIATE_TEST_SUITE_P(Failalloc, TypedIni, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
