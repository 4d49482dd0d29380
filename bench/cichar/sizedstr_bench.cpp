// Appends of 1 to 64 bytes to a sized UTF-8 string against std::string::append.
// Each iteration builds a fresh string from 4096 pieces whose lengths follow
// a fixed pseudo-random sequence; the figure is bytes appended per second.
#include <benchmark/benchmark.h>
#include <zkvqat/cichar.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPieces = 4096;

struct Pieces {
  Pieces() : source(64, 'x') {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> len(1, 64);
    for (int i = 0; i < kPieces; ++i) {
      lengths.push_back(len(rng));
      total += lengths.back();
    }
  }
  std::string source;
  std::vector<uint32_t> lengths;
  int64_t total = 0;
};

const Pieces& pieces() {
  static const Pieces p;
  return p;
}

void BM_SSUTF8StrNCatUTF8Str(benchmark::State& state) {
  const Pieces& p = pieces();
  for (auto _ : state) {
    SSUTF8Str s;
    SSUTF8StrAlloc(&s, 16);
    for (uint32_t n : p.lengths) SSUTF8StrNCatUTF8Str(&s, p.source.data(), n);
    benchmark::DoNotOptimize(s.pStr);
    SSUTF8StrFree(&s);
  }
  state.SetBytesProcessed(state.iterations() * p.total);
}

void BM_StdStringAppend(benchmark::State& state) {
  const Pieces& p = pieces();
  for (auto _ : state) {
    std::string s;
    for (uint32_t n : p.lengths) s.append(p.source.data(), n);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * p.total);
}

BENCHMARK(BM_SSUTF8StrNCatUTF8Str);
BENCHMARK(BM_StdStringAppend);

}  // namespace

BENCHMARK_MAIN();
