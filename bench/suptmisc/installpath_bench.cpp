// installpath_bench.cpp - the install directory of product 45 (type 2) from
// the install-path cache, against what a caller does without the cache:
// OSInitProductInstallPath, which reads /etc/qmreg.cfg from the top each
// time, and, as a floor, the existence check (access) of the same path that
// every cache hit makes.
//
// The registry names the directories of all six products (four lines each,
// in table order, as an installation of the whole suite leaves it), so the
// registry read passes the lines of four products before it finds
// "plovik.installpath".  Runs in private namespaces (see
// ../support/installation.hpp).

#include <zkvqat/lxsupt.h>
#include <zkvqat/suptmisc.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/installation.hpp"

namespace {

using zkvqat_bench::gInstallation;

std::string g_installPath;

// Writes the suite's registry once and makes the directories it names.
void Prepare() {
  if (!g_installPath.empty()) return;
  std::string registry = "plovik.vardatapath=" + gInstallation->path("") + "\n";
  for (const auto& product : pGKnownProductIDS) {
    const std::string dir = gInstallation->path(product.pName);
    std::filesystem::create_directories(dir + "/log");
    registry += std::string(product.pName) + ".installpath=" + dir + "\n";
    if (product.productID != 45)
      registry += std::string(product.pName) + ".vardatapath=" + dir + "\n";
    registry += std::string(product.pName) + ".logpath=" + dir + "/log\n";
    registry += std::string(product.pName) + ".configtool=" + dir + "\n";
  }
  std::ofstream("/etc/qmreg.cfg", std::ios::trunc) << registry;
  g_installPath = gInstallation->path("plovik");
}

void BM_CacheLookup(benchmark::State& state) {
  Prepare();
  if (InstallPathCacheAttach() != 1) {
    state.SkipWithError("InstallPathCacheAttach failed");
    return;
  }
  char path[256];
  for (auto _ : state) {
    uint32_t size = sizeof path;
    if (SUPTMiscGetPathByProductIDandType(45, SUPTMISC_PATH_TYPE_INSTALL, path, &size) !=
        SM_STATUS_SUCCESS) {
      state.SkipWithError("lookup failed");
      break;
    }
    benchmark::DoNotOptimize(path);
  }
  InstallPathCacheDetach();
}

void BM_OSInitProductInstallPath(benchmark::State& state) {
  Prepare();
  char path[256];
  for (auto _ : state) {
    uint32_t size = sizeof path;
    if (OSInitProductInstallPath(45, SUPTMISC_PATH_TYPE_INSTALL, path, &size) !=
        SM_STATUS_SUCCESS) {
      state.SkipWithError("registry lookup failed");
      break;
    }
    benchmark::DoNotOptimize(path);
  }
}

void BM_access(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (access(g_installPath.c_str(), F_OK) != 0) {
      state.SkipWithError("access failed");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_CacheLookup);
BENCHMARK(BM_OSInitProductInstallPath);
BENCHMARK(BM_access);

int main(int argc, char** argv) {
  return zkvqat_bench::RunInInstallation(argc, argv);
}
