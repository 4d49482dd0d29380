// UTF-8 <-> UCS-2 string conversions against glibc iconv (UTF-8 <-> UTF-16LE)
// on ASCII text and on mixed text with 2-, 3- and 4-byte characters.  Both
// sides convert the same 64 KiB text into a buffer allocated once; the
// figure is bytes of UTF-8 text per second in both directions.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <zkvqat/lxconv.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A lower bound, not the exact size: makeText stops after the piece that reaches it. 3641 ASCII
// pieces of 18 bytes give 65538 bytes, and the mixed text ends at 65538 too.
constexpr size_t kTextBytes = 64 * 1024;

// The euro literal is split before "12 " because a hex escape takes in every hex digit that
// follows, so "\xAC12" would be read as one escape.
std::string makeText(bool mixed) {
  // Mixed: words of ASCII between e-acute (2), euro (3) and a smiley (4).
  const char* pieces[] = {"plain ascii words ", "caf\xC3\xA9 ",
                          "\xE2\x82\xAC"
                          "12 ",
                          "\xF0\x9F\x98\x80 ", "na\xC3\xAFve "};
  std::string s;
  for (size_t i = 0; s.size() < kTextBytes; ++i) {
    s += mixed ? pieces[i % 5] : pieces[0];
  }
  return s;
}

struct Text {
  explicit Text(bool mixed) : utf8(makeText(mixed)) {
    uint32_t size = 0;
    // With no destination the call only reports the size needed, in bytes with the terminator;
    // hence size / 2 units. The second call gets that same size as its capacity.
    UTF8StrToUCS2Str(nullptr, &size, utf8.c_str());
    ucs2.resize(size / 2);
    UTF8StrToUCS2Str(ucs2.data(), &size, utf8.c_str());
  }
  std::string utf8;
  std::vector<uint16_t> ucs2;  // terminator included
};

// The first call builds both texts, whichever is asked for. The benchmarks call this before their
// loops, so that work is not timed.
const Text& text(bool mixed) {
  static const Text ascii(false);
  static const Text mixedText(true);
  return mixed ? mixedText : ascii;
}

void BM_UTF8ToUCS2_zkvqat(benchmark::State& state) {
  const Text& t = text(state.range(0) != 0);
  std::vector<uint16_t> out(t.ucs2.size());
  for (auto _ : state) {
    // Passed by address as a byte count, so it is set afresh for each conversion.
    uint32_t size = static_cast<uint32_t>(out.size() * 2);
    if (UTF8StrToUCS2Str(out.data(), &size, t.utf8.c_str()) != SM_STATUS_SUCCESS) {
      state.SkipWithError("conversion failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

void BM_UTF8ToUCS2_iconv(benchmark::State& state) {
  const Text& t = text(state.range(0) != 0);
  std::vector<uint16_t> out(t.ucs2.size());
  // The target encoding comes first. Naming the byte order keeps iconv from writing a byte order
  // mark, which would need an extra unit.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    // Null arguments put the descriptor back in its initial state, so each pass starts alike.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv advances both pointers and lowers both counts, so each pass needs new copies.
    char* in = const_cast<char*>(t.utf8.data());
    size_t inLeft = t.utf8.size();
    char* o = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * 2;
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
      state.SkipWithError("iconv failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

void BM_UCS2ToUTF8_zkvqat(benchmark::State& state) {
  const Text& t = text(state.range(0) != 0);
  // One byte more than the text, for the terminator.
  std::string out(t.utf8.size() + 1, '\0');
  for (auto _ : state) {
    uint32_t size = static_cast<uint32_t>(out.size());
    if (UCS2StrToUTF8Str(out.data(), &size, t.ucs2.data()) != SM_STATUS_SUCCESS) {
      state.SkipWithError("conversion failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

void BM_UCS2ToUTF8_iconv(benchmark::State& state) {
  const Text& t = text(state.range(0) != 0);
  std::string out(t.utf8.size() + 1, '\0');
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<uint16_t*>(t.ucs2.data()));
    // Leaves out the terminator, which iconv would convert as one more character; the other
    // converter gets no length and needs it.
    size_t inLeft = (t.ucs2.size() - 1) * 2;
    char* o = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
      state.SkipWithError("iconv failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.utf8.size()));
}

// Argument 0: ASCII text, 1: mixed text.
BENCHMARK(BM_UTF8ToUCS2_zkvqat)->ArgName("mixed")->Arg(0)->Arg(1);
BENCHMARK(BM_UTF8ToUCS2_iconv)->ArgName("mixed")->Arg(0)->Arg(1);
BENCHMARK(BM_UCS2ToUTF8_zkvqat)->ArgName("mixed")->Arg(0)->Arg(1);
BENCHMARK(BM_UCS2ToUTF8_iconv)->ArgName("mixed")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
