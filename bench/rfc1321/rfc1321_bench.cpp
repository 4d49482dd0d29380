// rfc1321_bench.cpp - one whole digest (load, add, finish) of a message of
// 64 bytes, 4 KiB and 1 MiB, by this library and by OpenSSL's MD5 through
// EVP with the algorithm fetched once and the context reused, which is what
// a careful caller of OpenSSL does.

#include <zkvqat/rfc1321.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> Message(size_t n) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(1321);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

void BM_RFC1321(benchmark::State& state) {
  const auto msg = Message(static_cast<size_t>(state.range(0)));
  RFC1321Context ctx;
  for (auto _ : state) {
    RFC1321Load(&ctx);
    RFC1321AddMsg(&ctx, msg.data(), static_cast<uint32_t>(msg.size()));
    RFC1321ComputeMsgDigest(&ctx);
    benchmark::DoNotOptimize(ctx.digest);
  }
  RFC1321UnLoad(&ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSSL(benchmark::State& state) {
  const auto msg = Message(static_cast<size_t>(state.range(0)));
  EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char digest[16];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, msg.data(), msg.size());
    EVP_DigestFinal_ex(ctx, digest, &len);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_RFC1321)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL)->Arg(64)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
