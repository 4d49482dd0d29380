// OSsnprintf against glibc snprintf and {fmt} format_to_n, directive by
// directive, into a 64-byte buffer: "%d", "%s", "%08X", "%.3f", "%e", "%g" of
// a fixed table of 64 values of the kinds the suite prints (readings,
// thresholds, sizes, percentages), cycled, and "%.17g" of 4096 doubles with
// random bit patterns.  {fmt} gets the matching format string, checked at
// compile time.  OSsnprintf runs without its lock (before OSvsnprfAttach)
// except in the rows marked "locked", which show what the lock costs; the
// "mutexpair" row puts a bare POSIX mutex lock and unlock around the
// unlocked call, the least a lock around it can cost.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zkvqat/zkvsnprf.h>

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t kBuf = 64;

// The table must keep a power-of-two length, here 64, because Run wraps its index with a mask. It
// is built on the first call, which happens while Run's arguments are evaluated and so outside the
// timed loop.
const std::vector<double>& TypicalDoubles() {
  static const std::vector<double> values = {
      23.5,    3.3,    12.07,   0.0012, 98.6,   1500.0,  0.875,   4096.0, 65.535, -40.0,   1.8,
      5.02,    11.97,  0.5,     100.0,  37.25,  2.675,   1023.75, 0.001,  250.0,  -12.5,   3.14159,
      99.999,  7.5e-5, 42.0,    1.05,   8192.5, 0.3333,  60.0,    19.95,  0.25,   350.125, 2.2e-3,
      12345.6, 0.09,   74.8,    -0.75,  1.0,    3600.0,  45.67,   0.0625, 512.0,  88.88,   6.02,
      14.7,    0.101,  2048.25, 27.0,   -3.3,   0.6667,  125.5,   9.81,   1.5e6,  4.0e9,   0.015,
      73.2,    2.5,    16.384,  0.999,  320.4,  1.25e-7, 55.555,  7.0,    1013.25};
  return values;
}

const std::vector<int32_t>& TypicalInts() {
  static const std::vector<int32_t> values = [] {
    std::vector<int32_t> v;
    const int32_t seeds[] = {0,     1,      7,      42,         -1,
                             -42,   100,    255,    1024,       3600,
                             65535, -32768, 123456, 2147483647, -2147483647 - 1,
                             8080};
    for (int i = 0; i < 64; ++i) v.push_back(seeds[i % 16] + (i / 16) * 13);
    return v;
  }();
  return values;
}

const std::vector<uint32_t>& TypicalHex() {
  static const std::vector<uint32_t> values = [] {
    std::vector<uint32_t> v;
    uint32_t x = 0x10DE;
    for (int i = 0; i < 64; ++i) {
      // Every fourth value is cut to 16 bits so that "%08X" has zeros to pad: the first prints as
      // 000010DE. The cut applies to the stored copy alone; x itself carries on with all 32 bits,
      // wrapping modulo 2^32.
      v.push_back(i % 4 == 0 ? x & 0xFFFF : x);
      x = x * 2654435761u + 0x8086;
    }
    return v;
  }();
  return values;
}

const std::vector<const char*>& TypicalStrings() {
  static const std::vector<const char*> values = [] {
    const char* words[] = {"OK",
                           "Warning",
                           "Critical",
                           "Rack Unit",
                           "Fan 1",
                           "CPU1 Temp",
                           "System Board",
                           "Non-Recoverable",
                           "/var/log/messages",
                           "eth0",
                           "192.168.100.254",
                           "Processor 1 Socket A",
                           "",
                           "PS2 Status",
                           "Memory Riser A",
                           "Battery"};
    std::vector<const char*> v;
    // 7 and 16 share no factor, so each run of 16 steps picks every word once and the table holds
    // each four times. The order starts with entries 0, 7, 14 and 5, which mixes short and long
    // strings. The stored pointers outlive the local array because they point at string literals.
    for (int i = 0; i < 64; ++i) v.push_back(words[(i * 7) % 16]);
    return v;
  }();
  return values;
}

const std::vector<double>& RandomDoubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(17);
    std::vector<double> v;
    // The loop counts accepted values, not draws, so rejected patterns are replaced and the size
    // ends at exactly 4096, which the index mask in Run needs. The fixed seed gives the same table
    // on every run.
    while (v.size() < 4096) {
      const uint64_t bits = rng();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      // Infinities and NaNs would print as short words rather than 17 digits, so they are dropped;
      // negative and subnormal numbers stay.
      if (std::isfinite(d)) v.push_back(d);
    }
    return v;
  }();
  return values;
}

// Times one formatter over one table. The callable takes the buffer and a value and returns the
// text length; the sum of these makes the byte rate one of output produced, not of input read.
template <class Value, class Format>
void Run(benchmark::State& state, const std::vector<Value>& values, Format format) {
  char buf[kBuf];
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += format(buf, values[i]);
    // The buffer is never read afterwards, so these two calls keep the compiler from dropping the
    // writes into it.
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
    // With 64 values the mask is 63, so index 63 steps to 64 and wraps to 0. A table of 65 would
    // give the mask 64, and the index would stay at 0 for the whole run.
    i = (i + 1) & (values.size() - 1);  // sizes are powers of two
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

// One row per directive and formatter.
#define ZKVQAT_ROWS(name, values, printfFormat, fmtFormat)                                     \
  void BM_##name##_OSsnprintf(benchmark::State& s) {                                           \
    Run(s, values(), [](char* b, auto v) { return OSsnprintf(b, kBuf, printfFormat, v); });    \
  }                                                                                            \
  void BM_##name##_glibc(benchmark::State& s) {                                                \
    Run(s, values(), [](char* b, auto v) { return std::snprintf(b, kBuf, printfFormat, v); }); \
  }                                                                                            \
  void BM_##name##_fmt(benchmark::State& s) {                                                  \
    Run(s, values(), [](char* b, auto v) {                                                     \
      const auto r = fmt::format_to_n(b, kBuf - 1, FMT_STRING(fmtFormat), v);                  \
      *r.out = '\0';                                                                           \
      return static_cast<int>(r.size);                                                         \
    });                                                                                        \
  }                                                                                            \
  BENCHMARK(BM_##name##_OSsnprintf);                                                           \
  BENCHMARK(BM_##name##_glibc);                                                                \
  BENCHMARK(BM_##name##_fmt)

ZKVQAT_ROWS(d, TypicalInts, "%d", "{}");
ZKVQAT_ROWS(s, TypicalStrings, "%s", "{}");
// The row name 08X is no identifier by itself; it becomes part of one when the macro pastes it
// after BM_.
ZKVQAT_ROWS(08X, TypicalHex, "%08X", "{:08X}");
ZKVQAT_ROWS(f3, TypicalDoubles, "%.3f", "{:.3f}");
// Neither format string gives a precision, and both default to six digits after the point, so the
// outputs are comparable.
ZKVQAT_ROWS(e, TypicalDoubles, "%e", "{:e}");
ZKVQAT_ROWS(g, TypicalDoubles, "%g", "{:g}");
// The longest result has a sign, 17 digits, a point and an exponent such as e-308, 24 characters
// in all, so it fits the buffer with its terminator.
ZKVQAT_ROWS(g17, RandomDoubles, "%.17g", "{:.17g}");

// "%.3f" and "%d" once more with the formatting lock in place.
void BM_f3_OSsnprintf_locked(benchmark::State& s) {
  // After a failed attach the loop in Run makes no pass, so no unlocked time appears under the
  // locked name.
  if (OSvsnprfAttach() != 1) s.SkipWithError("OSvsnprfAttach failed");
  Run(s, TypicalDoubles(), [](char* b, double v) { return OSsnprintf(b, kBuf, "%.3f", v); });
  // Detaching here matters to the rows that follow in the same process: the mutexpair row is meant
  // to time the call without the library's own lock.
  OSvsnprfDetach();
}
// Uses the same table and directive as BM_d_OSsnprintf, so the difference between the two rows is
// the cost of the lock.
void BM_d_OSsnprintf_locked(benchmark::State& s) {
  if (OSvsnprfAttach() != 1) s.SkipWithError("OSvsnprfAttach failed");
  Run(s, TypicalInts(), [](char* b, int32_t v) { return OSsnprintf(b, kBuf, "%d", v); });
  OSvsnprfDetach();
}
void BM_d_OSsnprintf_mutexpair(benchmark::State& s) {
  // Being static, the mutex can be used in the lambda without a capture, which keeps the callable
  // the same shape as in the other rows. The row runs on one thread, so the lock is never
  // contended.
  static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  Run(s, TypicalInts(), [](char* b, int32_t v) {
    pthread_mutex_lock(&mutex);
    // The length is kept in a variable so that the unlock can come before the return.
    const int n = OSsnprintf(b, kBuf, "%d", v);
    pthread_mutex_unlock(&mutex);
    return n;
  });
}
BENCHMARK(BM_f3_OSsnprintf_locked);
BENCHMARK(BM_d_OSsnprintf_locked);
BENCHMARK(BM_d_OSsnprintf_mutexpair);

BENCHMARK_MAIN();
