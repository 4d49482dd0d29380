// ini_bench.cpp - the INI store on a file of 100 sections of 10 keys.
//
// Reading one key with ReadINIFileValue_astring (file lock, recovery check,
// scan to the key) against inih, the parser a user would take instead,
// parsing the same file whole with a handler that picks out the key: inih
// has no lookup of one key, so a full parse is what its users pay.  The key
// read is in the first, the middle and the last section; the store stops at
// the key, inih always reads to the end.  Updating one key with
// WriteINIFileValue_astring rewrites the whole file through a temporary
// copy and a backup; it has no peer in inih, which does not write.
//
// Runs in private namespaces (see ../support/installation.hpp).

#include <zkvqat/pstore.h>
#include <zkvqat/vqatsuptmod.h>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../support/installation.hpp"

namespace {

using zkvqat_bench::gInstallation;

constexpr int kSections = 100;
constexpr int kKeys = 10;

std::string SectionName(int s) {
  return "section" + std::to_string(s);
}
std::string KeyName(int k) {
  return "key" + std::to_string(k);
}

std::string MakeFile() {
  const std::string path = gInstallation->path("bench.ini");
  std::ofstream out(path, std::ios::trunc);
  for (int s = 0; s < kSections; ++s) {
    if (s > 0) out << "\n";
    out << "[" << SectionName(s) << "]\n";
    for (int k = 0; k < kKeys; ++k)
      out << KeyName(k) << "=value " << k << " of section " << s << "\n";
  }
  return path;
}

void BM_ReadINIFileValue(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string section = SectionName(static_cast<int>(state.range(0)));
  const std::string key = KeyName(kKeys - 1);
  char value[256];
  for (auto _ : state) {
    uint32_t size = sizeof value;
    const int32_t status = ReadINIFileValue_astring(section.c_str(), key.c_str(), value, &size,
                                                    nullptr, 0, path.c_str(), 1);
    if (status != SM_STATUS_SUCCESS) {
      state.SkipWithError("ReadINIFileValue_astring failed");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}

struct Lookup {
  const char* section;
  const char* key;
  char value[256];
  bool found;
};

int PickKey(void* user, const char* section, const char* name, const char* value) {
  Lookup* l = static_cast<Lookup*>(user);
  if (!l->found && std::strcmp(section, l->section) == 0 && std::strcmp(name, l->key) == 0) {
    std::snprintf(l->value, sizeof l->value, "%s", value);
    l->found = true;
  }
  return 1;
}

void BM_inih_ini_parse(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string section = SectionName(static_cast<int>(state.range(0)));
  const std::string key = KeyName(kKeys - 1);
  for (auto _ : state) {
    Lookup l{section.c_str(), key.c_str(), {}, false};
    if (ini_parse(path.c_str(), PickKey, &l) != 0 || !l.found) {
      state.SkipWithError("ini_parse failed");
      break;
    }
    benchmark::DoNotOptimize(l.value);
  }
}

void BM_WriteINIFileValue_update(benchmark::State& state) {
  const std::string path = MakeFile();
  const std::string section = SectionName(kSections / 2);
  const std::string key = KeyName(kKeys / 2);
  // Two values of one length, so the file keeps its size.
  const char* values[] = {"updated value A", "updated value B"};
  unsigned i = 0;
  for (auto _ : state) {
    const char* v = values[i++ & 1];
    const int32_t status =
        WriteINIFileValue_astring(section.c_str(), key.c_str(), v,
                                  static_cast<uint32_t>(std::strlen(v) + 1), path.c_str(), 1);
    if (status != SM_STATUS_SUCCESS) {
      state.SkipWithError("WriteINIFileValue_astring failed");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_ReadINIFileValue)->Arg(0)->Arg(kSections / 2)->Arg(kSections - 1);
BENCHMARK(BM_inih_ini_parse)->Arg(0)->Arg(kSections / 2)->Arg(kSections - 1);
BENCHMARK(BM_WriteINIFileValue_update);

int main(int argc, char** argv) {
  return zkvqat_bench::RunInInstallation(argc, argv);
}
