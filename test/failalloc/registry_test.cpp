// registry_test.cpp - the registry reader, the products' directories, the
// install-path cache and the path names built from it, and the IPC names,
// with each of their allocations failing.  A lookup that runs out of memory
// must fail; it must never answer with another key's directory (a fallback
// meant for a key that is not there) or with a default.
#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "failalloc/cases.hpp"
#include "failalloc/installation.hpp"

namespace zkvqat_test {
namespace {

struct RegistryCase {
  const char* name;
  // Lines of the registry after the installation's own ("<root>" stands for
  // the installation's root), files and directories, and environment
  // variables set before every run.
  std::string registry;
  Files files;
  std::function<void(AllocTry&, const Installation&)> body;
  std::map<std::string, std::string> environment = {};
};

void PrintTo(const RegistryCase& c, std::ostream* os) {
  *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<RegistryCase>& info) {
  return info.param.name;
}

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at = text.find("<root>"); at != std::string::npos; at = text.find("<root>", at))
    text.replace(at, 6, root);
  return text;
}

// A path lookup's status and path; lookups answer 272 or, through the
// registry, 256 when memory runs out.
template <typename Call>
void Path(AllocTry& t, std::initializer_list<int64_t> memory, Call call) {
  char path[512] = "untouched";
  uint32_t size = sizeof path;
  const int32_t st = t.Armed([&] { return call(path, &size); });
  if (t.Status(st, memory)) t.Output(std::string(path) + " " + std::to_string(size));
}

// A directory of 300 characters, longer than the lookups' own buffers.
const std::string kLong = "long/" + std::string(145, 'x') + "/" + std::string(145, 'y');

const RegistryCase kCases[] = {
    {"SUPTMiscIPCGetConfigUTF8Value",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       char* v = t.Armed([] {
         return SUPTMiscIPCGetConfigUTF8Value("/etc/qmreg.cfg", "Halvorsk.logpath", "/nowhere");
       });
       if (t.Ok(v != nullptr)) t.Output(v);
       std::free(v);
     }},
    {"SUPTMiscIPCGetConfigUTF8Value_missing_key",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       char* v = t.Armed(
           [] { return SUPTMiscIPCGetConfigUTF8Value("/etc/qmreg.cfg", "no.such", "dflt"); });
       if (t.Ok(v != nullptr)) t.Output(v);
       std::free(v);
     }},
    {"OSInitInstallPathByKeyName",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       Path(t, {SM_STATUS_NOT_FOUND}, [](char* path, uint32_t* size) {
         return OSInitInstallPathByKeyName("plovik.installpath", path, size);
       });
     }},
    {"OSInitProductInstallPath",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       Path(t, {SM_STATUS_NO_MEMORY}, [](char* path, uint32_t* size) {
         return OSInitProductInstallPath(45, SUPTMISC_PATH_TYPE_VARDATA, path, size);
       });
     }},
    // The suite's log path is given; its install path, the fallback, is
    // another directory.
    {"OSInitProductInstallPath_suite_log",
     "nyro.logpath=<root>/suitelog\nnyro.installpath=<root>/suite\n",
     {},
     [](AllocTry& t, const Installation&) {
       Path(t, {SM_STATUS_NO_MEMORY}, [](char* path, uint32_t* size) {
         return OSInitProductInstallPath(-1, SUPTMISC_PATH_TYPE_LOG, path, size);
       });
     }},
    {"SUPTMiscProductIDToSID",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       char* name = t.Armed([] { return SUPTMiscProductIDToSID(35); });
       if (t.Ok(name != nullptr)) t.Output(name);
       std::free(name);
     }},
    // mivo's variable-data path is the fallback for a registry without
    // plovik's, and another directory.
    {"OSSyncInfoAttach",
     "mivo.vardatapath=<root>/other\n",
     {},
     [](AllocTry& t, const Installation&) {
       OSSyncInfoDetach();
       const int32_t st = t.Armed([] { return OSSyncInfoAttach(); });
       if (t.Ok(st == 1)) {
         t.Output(std::string(p_gIPCPathName) + " " + p_gIPCINIPathFileName + " " +
                  p_gIPCINISemLockName);
       } else {
         t.Expect(p_gIPCPathName == nullptr && p_gIPCINIPathFileName == nullptr &&
                      p_gIPCINISemLockName == nullptr,
                  "a failed attach left names set");
       }
       OSSyncInfoDetach();
       OSSyncInfoAttach();
     }},
    {"SUPTIPCAttach",
     "mivo.vardatapath=<root>/other\n",
     {},
     [](AllocTry& t, const Installation&) {
       SUPTIPCDetach();
       const int32_t st = t.Armed([] { return SUPTIPCAttach(); });
       if (t.Ok(st == 1)) t.Output(p_gIPCPathName);
       SUPTIPCDetach();
       SUPTIPCAttach();
     }},
    {"InstallPathCacheAttach",
     "nyro.logpath=<root>/suitelog\nnyro.installpath=<root>/suite\n",
     {{"suite/", ""}, {"suitelog/", ""}},
     [](AllocTry& t, const Installation&) {
       InstallPathCacheDetach();
       const int32_t st = t.Armed([] { return InstallPathCacheAttach(); });
       if (t.Ok(st == 1)) {
         char path[512];
         uint32_t size = sizeof path;
         const int32_t found =
             MiscGetPathByProductIDandType(static_cast<uint32_t>(-1), 8, path, &size);
         t.Output(std::to_string(found) + " " + path);
       }
       InstallPathCacheDetach();
       InstallPathCacheAttach();
     }},
    // The install path comes from the environment, the log path from the
    // registry; without them the cache would take the registry's install
    // path and the install path for the logs.
    {"InstallPathCacheCreate",
     "plovik.logpath=<root>/plog\n",
     {{"env/", ""}, {"plog/", ""}},
     [](AllocTry& t, const Installation&) {
       InstallPathCacheDetach();
       const int32_t st = t.Armed([] { return InstallPathCacheCreate(); });
       if (t.Ok(st == 1)) {
         for (const uint32_t type : {SUPTMISC_PATH_TYPE_INSTALL, SUPTMISC_PATH_TYPE_LOG}) {
           char path[512];
           uint32_t size = sizeof path;
           const int32_t found = MiscGetPathByProductIDandType(45, type, path, &size);
           t.Output(std::to_string(found) + " " + path + "\n");
         }
       }
       InstallPathCacheDetach();
       InstallPathCacheAttach();
     },
     {{"plovikinstallpath", "<root>/env"}}},
    {"MiscGetPathByProductIDandType_long_composed_path",
     "",
     {{kLong + "/ini/", ""}},
     [](AllocTry& t, const Installation&) {
       Path(t, {SM_STATUS_NO_MEMORY}, [](char* path, uint32_t* size) {
         return MiscGetPathByProductIDandType(45, SUPTMISC_PATH_TYPE_INSTALL_INI, path, size);
       });
     },
     {{"plovikinstallpath", "<root>/" + kLong}}},
    // kesh is added to the registry after the cache was built: the lookup
    // misses and builds the cache again.
    {"SUPTMiscGetPathByProductIDandType_rescan",
     "",
     {{"kesh/", ""}},
     [](AllocTry& t, const Installation& inst) {
       inst.Registry("kesh.installpath=" + inst.path("kesh") + "\n");
       Path(t, {SM_STATUS_NOT_FOUND, SM_STATUS_NO_MEMORY}, [](char* path, uint32_t* size) {
         return SUPTMiscGetPathByProductIDandType(33, SUPTMISC_PATH_TYPE_INSTALL, path, size);
       });
       // The cache the lookup built is released.
       InstallPathCacheDetach();
       InstallPathCacheAttach();
     }},
    // The same for the suite's directory, which the expansion looks up.
    {"SUPTMiscExpandQmInstallPathString_rescan",
     "",
     {{"suite/", ""}},
     [](AllocTry& t, const Installation& inst) {
       inst.Registry("nyro.installpath=" + inst.path("suite") + "\n");
       Path(t, {SM_STATUS_NOT_FOUND, SM_STATUS_NO_MEMORY}, [](char* path, uint32_t* size) {
         return SUPTMiscExpandQmInstallPathString("@QMINSTALLPATH@/bin/agent", path, size);
       });
       InstallPathCacheDetach();
       InstallPathCacheAttach();
     }},
    {"GetLocalizedPathFileName",
     "",
     {{"base/d1/pt/BR/d2/f.txt", "x"}},
     [](AllocTry& t, const Installation& inst) {
       const std::string base = inst.path("base");
       char* path = t.Armed(
           [&] { return GetLocalizedPathFileName(base.c_str(), "d1", nullptr, "d2", "f.txt"); });
       if (t.Ok(path != nullptr)) t.Output(path);
       std::free(path);
     },
     {{"LANG", "pt_BR"}}},
    {"MakePathFileNameByPID",
     "",
     {},
     [](AllocTry& t, const Installation&) {
       char* path = t.Armed([] { return MakePathFileNameByPID(45, "ini", "app.ini"); });
       if (t.Ok(path != nullptr)) t.Output(path);
       std::free(path);
     }},
};

class Registry : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(Registry, EveryAllocationFailingInTurn) {
  const Installation inst;
  ASSERT_FALSE(::testing::Test::HasFailure());
  const RegistryCase& c = GetParam();
  AllocRunOptions options = inst.Options(c.files);
  options.prepare = [&] {
    inst.Reset(c.files);
    inst.Registry(WithRoot(c.registry, inst.root()));
    for (const char* name : {"LANG", "plovikinstallpath"}) unsetenv(name);
    for (const auto& [name, value] : c.environment)
      setenv(name.c_str(), WithRoot(value, inst.root()).c_str(), 1);
    // The cache is built from this registry and environment.
    InstallPathCacheDetach();
    InstallPathCacheAttach();
  };
  RunFailingEachAllocation(
      c.name, [&](AllocTry& t) { c.body(t, inst); }, options);
}

INSTANTIATE_TEST_SUITE_P(Failalloc, Registry, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace zkvqat_test
