// PCI device table lookups in a large table (pci.ids converted by
// tools/pciids-to-table, about 42000 lines) against two floors: one plain
// read of the same file in blocks of the size the reader uses, with nothing
// done to the bytes (PlainRead), and one read of it line by line with fgets
// and the reader's line limit, the way a line-oriented reader gets its lines
// (LineRead).
//
//   Lookup/LastVendor  the last device of the last vendor: the whole table
//   Lookup/Missing     a vendor the table does not have: the whole table
//   Lookup/FirstVendor the first vendor: reading stops after a few lines
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include <zkvqat/suptmisc.h>

namespace {

std::string g_table;

struct Ids {
  uint16_t vendor, device;
};
Ids g_first, g_last;

// Converts pci.ids once; notes the first and the last vendor and device.
bool Prepare() {
  if (!g_table.empty()) return true;
  char path[] = "/tmp/zkvqat-pci-bench.XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  close(fd);
  const std::string cmd =
      std::string("sh ") + ZKVQAT_PCIIDS_TO_TABLE + " " + ZKVQAT_PCI_IDS + " > " + path;
  if (std::system(cmd.c_str()) != 0) return false;
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char line[SUPTMISC_PCI_LINE_MAX + 1];
  bool first = true;
  unsigned vendor = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned id = 0;
    if (std::sscanf(line, "V\t%4x", &id) == 1) {
      vendor = id;
    } else if (std::sscanf(line, "D\t%4x", &id) == 1) {
      g_last = {static_cast<uint16_t>(vendor), static_cast<uint16_t>(id)};
      if (first) g_first = g_last;
      first = false;
    }
  }
  std::fclose(f);
  g_table = path;
  return true;
}

void PlainRead(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("cannot convert pci.ids");
  static char block[64 * 1024];
  int64_t bytes = 0;  // a size_t wraps on 32-bit builds within one run
  for (auto _ : state) {
    const int fd = open(g_table.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) bytes += n;
    benchmark::DoNotOptimize(block[0]);
    close(fd);
  }
  state.SetBytesProcessed(bytes);
}

void LineRead(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("cannot convert pci.ids");
  static char line[SUPTMISC_PCI_LINE_MAX + 1];
  for (auto _ : state) {
    FILE* f = std::fopen(g_table.c_str(), "r");
    while (std::fgets(line, sizeof line, f) != nullptr) benchmark::DoNotOptimize(line[0]);
    std::fclose(f);
  }
}

void Lookup(benchmark::State& state, int which) {
  if (!Prepare()) return state.SkipWithError("cannot convert pci.ids");
  const Ids ids = which == 0 ? g_last : which == 1 ? Ids{0x4B5A, 0x0001} : g_first;
  const uint32_t want = which == 1 ? SM_STATUS_FILE_CREATE_FAILED : SM_STATUS_SUCCESS;
  static char vendor[SUPTMISC_PCI_LINE_MAX + 1], device[SUPTMISC_PCI_LINE_MAX + 1];
  for (auto _ : state) {
    uint32_t vlen = 0, dlen = 0;
    const uint32_t status = SuptMISCReadPCIDevFile(ids.vendor, ids.device, 0xFFFF, 0xFFFF,
                                                   g_table.c_str(), vendor, &vlen, device, &dlen);
    if (status != want) return state.SkipWithError("unexpected lookup status");
    benchmark::DoNotOptimize(vendor[0]);
  }
}

BENCHMARK(PlainRead)->Name("PlainRead");
BENCHMARK(LineRead)->Name("LineRead");
BENCHMARK_CAPTURE(Lookup, LastVendor, 0)->Name("Lookup/LastVendor");
BENCHMARK_CAPTURE(Lookup, Missing, 1)->Name("Lookup/Missing");
BENCHMARK_CAPTURE(Lookup, FirstVendor, 2)->Name("Lookup/FirstVendor");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_table.empty()) std::remove(g_table.c_str());
  return 0;
}
