// rfc1321.cpp - the MD5 message digest of RFC 1321.
//
// The caller owns the context; nothing here allocates or keeps state of its
// own.  Whole 64-byte blocks of the caller's data are compressed in place, so
// block words are read with memcpy loads (least-significant byte first): the
// caller's bytes may sit at any address.
//
// The exported step functions and the compression function share one set of
// inline step primitives, so RFC1321Transform gives exactly what a chain of
// RFC1321Step4RoundN calls gives.  The compression loop is written out step by
// step with the constants as literals so that x[k] + T[i] folds into one add,
// every rotation is a single rol, and the chaining words stay in registers
// across consecutive blocks of one RFC1321AddMsg call.
//
// T[i] is kept as a table; RFC1321Step4T still answers for step numbers
// outside 1 to 64 by computing the integer part of 4294967296 * |sin(i)| from
// the sine, which is how the table itself is defined.

#include <zkvqat/rfc1321.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace zkvqat {
namespace {

constexpr uint32_t kInitA = 0x67452301u;
constexpr uint32_t kInitB = 0xEFCDAB89u;
constexpr uint32_t kInitC = 0x98BADCFEu;
constexpr uint32_t kInitD = 0x10325476u;

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kLengthOffset = 56;  // where the 64-bit bit count goes in the last block

// T[1] to T[64]; kT[i - 1] is T[i].
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

inline uint32_t LoadLE32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}

// The four auxiliary functions.  F and G are written with one operation fewer
// than their textbook forms; the results are identical bit for bit: F's two
// terms select b's bits from c and d, and G's two terms are disjoint, so OR
// equals ADD (which lets the compiler fold it into the step's sum).
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) {
  return ((c ^ d) & b) ^ d;
}
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) {
  return (d & b) + (~d & c);
}
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) {
  return b ^ c ^ d;
}
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) {
  return c ^ (b | ~d);
}

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline uint32_t Step(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t xt, int s) {
  return b + std::rotl(a + Fn(b, c, d) + xt, s);
}

// The 64 steps over the words of one block at p, in the order of RFC 1321.
// Each word is named where a step uses it and the compiler decides whether
// to keep it or read it again: i386 has too few registers for sixteen words.
// Always inlined so that the chaining words stay in registers from one block
// to the next.
[[gnu::always_inline]] inline void Compress(uint32_t& ra, uint32_t& rb, uint32_t& rc, uint32_t& rd,
                                            const uint8_t* p) {
  uint32_t a = ra, b = rb, c = rc, d = rd;
#define ZKVQAT_MD5_STEP(fn, w, x, y, z, k, s, i) \
  w = Step<fn>(w, x, y, z, LoadLE32(p + 4 * (k)) + kT[(i)-1], s)
  // Round 1.
  ZKVQAT_MD5_STEP(F, a, b, c, d, 0, 7, 1);
  ZKVQAT_MD5_STEP(F, d, a, b, c, 1, 12, 2);
  ZKVQAT_MD5_STEP(F, c, d, a, b, 2, 17, 3);
  ZKVQAT_MD5_STEP(F, b, c, d, a, 3, 22, 4);
  ZKVQAT_MD5_STEP(F, a, b, c, d, 4, 7, 5);
  ZKVQAT_MD5_STEP(F, d, a, b, c, 5, 12, 6);
  ZKVQAT_MD5_STEP(F, c, d, a, b, 6, 17, 7);
  ZKVQAT_MD5_STEP(F, b, c, d, a, 7, 22, 8);
  ZKVQAT_MD5_STEP(F, a, b, c, d, 8, 7, 9);
  ZKVQAT_MD5_STEP(F, d, a, b, c, 9, 12, 10);
  ZKVQAT_MD5_STEP(F, c, d, a, b, 10, 17, 11);
  ZKVQAT_MD5_STEP(F, b, c, d, a, 11, 22, 12);
  ZKVQAT_MD5_STEP(F, a, b, c, d, 12, 7, 13);
  ZKVQAT_MD5_STEP(F, d, a, b, c, 13, 12, 14);
  ZKVQAT_MD5_STEP(F, c, d, a, b, 14, 17, 15);
  ZKVQAT_MD5_STEP(F, b, c, d, a, 15, 22, 16);
  // Round 2.
  ZKVQAT_MD5_STEP(G, a, b, c, d, 1, 5, 17);
  ZKVQAT_MD5_STEP(G, d, a, b, c, 6, 9, 18);
  ZKVQAT_MD5_STEP(G, c, d, a, b, 11, 14, 19);
  ZKVQAT_MD5_STEP(G, b, c, d, a, 0, 20, 20);
  ZKVQAT_MD5_STEP(G, a, b, c, d, 5, 5, 21);
  ZKVQAT_MD5_STEP(G, d, a, b, c, 10, 9, 22);
  ZKVQAT_MD5_STEP(G, c, d, a, b, 15, 14, 23);
  ZKVQAT_MD5_STEP(G, b, c, d, a, 4, 20, 24);
  ZKVQAT_MD5_STEP(G, a, b, c, d, 9, 5, 25);
  ZKVQAT_MD5_STEP(G, d, a, b, c, 14, 9, 26);
  ZKVQAT_MD5_STEP(G, c, d, a, b, 3, 14, 27);
  ZKVQAT_MD5_STEP(G, b, c, d, a, 8, 20, 28);
  ZKVQAT_MD5_STEP(G, a, b, c, d, 13, 5, 29);
  ZKVQAT_MD5_STEP(G, d, a, b, c, 2, 9, 30);
  ZKVQAT_MD5_STEP(G, c, d, a, b, 7, 14, 31);
  ZKVQAT_MD5_STEP(G, b, c, d, a, 12, 20, 32);
  // Round 3.
  ZKVQAT_MD5_STEP(H, a, b, c, d, 5, 4, 33);
  ZKVQAT_MD5_STEP(H, d, a, b, c, 8, 11, 34);
  ZKVQAT_MD5_STEP(H, c, d, a, b, 11, 16, 35);
  ZKVQAT_MD5_STEP(H, b, c, d, a, 14, 23, 36);
  ZKVQAT_MD5_STEP(H, a, b, c, d, 1, 4, 37);
  ZKVQAT_MD5_STEP(H, d, a, b, c, 4, 11, 38);
  ZKVQAT_MD5_STEP(H, c, d, a, b, 7, 16, 39);
  ZKVQAT_MD5_STEP(H, b, c, d, a, 10, 23, 40);
  ZKVQAT_MD5_STEP(H, a, b, c, d, 13, 4, 41);
  ZKVQAT_MD5_STEP(H, d, a, b, c, 0, 11, 42);
  ZKVQAT_MD5_STEP(H, c, d, a, b, 3, 16, 43);
  ZKVQAT_MD5_STEP(H, b, c, d, a, 6, 23, 44);
  ZKVQAT_MD5_STEP(H, a, b, c, d, 9, 4, 45);
  ZKVQAT_MD5_STEP(H, d, a, b, c, 12, 11, 46);
  ZKVQAT_MD5_STEP(H, c, d, a, b, 15, 16, 47);
  ZKVQAT_MD5_STEP(H, b, c, d, a, 2, 23, 48);
  // Round 4.
  ZKVQAT_MD5_STEP(I, a, b, c, d, 0, 6, 49);
  ZKVQAT_MD5_STEP(I, d, a, b, c, 7, 10, 50);
  ZKVQAT_MD5_STEP(I, c, d, a, b, 14, 15, 51);
  ZKVQAT_MD5_STEP(I, b, c, d, a, 5, 21, 52);
  ZKVQAT_MD5_STEP(I, a, b, c, d, 12, 6, 53);
  ZKVQAT_MD5_STEP(I, d, a, b, c, 3, 10, 54);
  ZKVQAT_MD5_STEP(I, c, d, a, b, 10, 15, 55);
  ZKVQAT_MD5_STEP(I, b, c, d, a, 1, 21, 56);
  ZKVQAT_MD5_STEP(I, a, b, c, d, 8, 6, 57);
  ZKVQAT_MD5_STEP(I, d, a, b, c, 15, 10, 58);
  ZKVQAT_MD5_STEP(I, c, d, a, b, 6, 15, 59);
  ZKVQAT_MD5_STEP(I, b, c, d, a, 13, 21, 60);
  ZKVQAT_MD5_STEP(I, a, b, c, d, 4, 6, 61);
  ZKVQAT_MD5_STEP(I, d, a, b, c, 11, 10, 62);
  ZKVQAT_MD5_STEP(I, c, d, a, b, 2, 15, 63);
  ZKVQAT_MD5_STEP(I, b, c, d, a, 9, 21, 64);
#undef ZKVQAT_MD5_STEP
  ra += a;
  rb += b;
  rc += c;
  rd += d;
}

// Compresses count consecutive blocks at p with the chaining words kept in
// locals between blocks.
void CompressBlocks(RFC1321Context* ctx, const uint8_t* p, uint32_t count) {
  uint32_t a = ctx->A, b = ctx->B, c = ctx->C, d = ctx->D;
  for (; count != 0; --count, p += kBlockSize) Compress(a, b, c, d, p);
  ctx->A = a;
  ctx->B = b;
  ctx->C = c;
  ctx->D = d;
}

// Adds a number of bytes, as bits, to the 64-bit bit count (low word first).
void AddBits(RFC1321Context* ctx, uint32_t bytes) {
  uint64_t bits = (uint64_t{ctx->bitCount[1]} << 32) | ctx->bitCount[0];
  bits += uint64_t{bytes} * 8;
  ctx->bitCount[0] = static_cast<uint32_t>(bits);
  ctx->bitCount[1] = static_cast<uint32_t>(bits >> 32);
}

}  // namespace
}  // namespace zkvqat

using namespace zkvqat;

extern "C" {

void RFC1321Load(RFC1321Context* ctx) {
  ctx->bitCount[0] = 0;
  ctx->bitCount[1] = 0;
  ctx->A = kInitA;
  ctx->B = kInitB;
  ctx->C = kInitC;
  ctx->D = kInitD;
  ctx->bufferedCount = 0;
  std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void RFC1321AddMsg(RFC1321Context* ctx, const void* msg, uint32_t len) {
  if (len == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  if (ctx->bufferedCount > 0) {
    uint32_t room = kBlockSize - ctx->bufferedCount;
    if (len < room) {
      std::memcpy(ctx->block + ctx->bufferedCount, p, len);
      AddBits(ctx, len);
      ctx->bufferedCount += len;
      return;
    }
    std::memcpy(ctx->block + ctx->bufferedCount, p, room);
    CompressBlocks(ctx, ctx->block, 1);
    AddBits(ctx, room);
    ctx->bufferedCount = 0;
    p += room;
    len -= room;
    if (len == 0) return;
  }
  uint32_t whole = len / kBlockSize;
  if (whole != 0) {
    CompressBlocks(ctx, p, whole);
    AddBits(ctx, whole * kBlockSize);
    p += whole * kBlockSize;
    len -= whole * kBlockSize;
  }
  if (len != 0) {
    std::memcpy(ctx->block, p, len);
    AddBits(ctx, len);
    ctx->bufferedCount = len;
  }
}

void RFC1321ComputeMsgDigest(RFC1321Context* ctx) {
  ctx->block[ctx->bufferedCount++] = 0x80;
  if (ctx->bufferedCount > kLengthOffset) {
    std::memset(ctx->block + ctx->bufferedCount, 0, kBlockSize - ctx->bufferedCount);
    CompressBlocks(ctx, ctx->block, 1);
    ctx->bufferedCount = 0;
  }
  std::memset(ctx->block + ctx->bufferedCount, 0, kLengthOffset - ctx->bufferedCount);
  StoreLE32(ctx->block + kLengthOffset, ctx->bitCount[0]);
  StoreLE32(ctx->block + kLengthOffset + 4, ctx->bitCount[1]);
  CompressBlocks(ctx, ctx->block, 1);
  StoreLE32(ctx->digest + 0, ctx->A);
  StoreLE32(ctx->digest + 4, ctx->B);
  StoreLE32(ctx->digest + 8, ctx->C);
  StoreLE32(ctx->digest + 12, ctx->D);
}

void RFC1321UnLoad(RFC1321Context* ctx) {
  std::memset(ctx, 0, sizeof *ctx);
  // The context may be a dying stack object of an inlined caller: keep the
  // wipe from being dropped as a dead store.
  __asm__ __volatile__("" : : "r"(ctx) : "memory");
}

void RFC1321Transform(RFC1321Context* ctx, const uint8_t* block) {
  CompressBlocks(ctx, block, 1);
}

void RFC1321Step4Round1(uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                        const uint32_t* x, uint32_t k, uint32_t s, uint32_t i) {
  *a = Step<F>(*a, *b, *c, *d, x[k] + RFC1321Step4T(i), static_cast<int>(s));
}

void RFC1321Step4Round2(uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                        const uint32_t* x, uint32_t k, uint32_t s, uint32_t i) {
  *a = Step<G>(*a, *b, *c, *d, x[k] + RFC1321Step4T(i), static_cast<int>(s));
}

void RFC1321Step4Round3(uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                        const uint32_t* x, uint32_t k, uint32_t s, uint32_t i) {
  *a = Step<H>(*a, *b, *c, *d, x[k] + RFC1321Step4T(i), static_cast<int>(s));
}

void RFC1321Step4Round4(uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                        const uint32_t* x, uint32_t k, uint32_t s, uint32_t i) {
  *a = Step<I>(*a, *b, *c, *d, x[k] + RFC1321Step4T(i), static_cast<int>(s));
}

uint32_t RFC1321Step4T(uint32_t i) {
  if (i >= 1 && i <= 64) return kT[i - 1];
  // The sine in double precision, the product in extended precision, and the
  // integer part taken by truncation (the conversion's own rounding).
  long double scaled =
      static_cast<long double>(std::fabs(std::sin(static_cast<double>(i)))) * 4294967296.0L;
  return static_cast<uint32_t>(static_cast<uint64_t>(scaled));
}

uint32_t RFC1321Step4RotateLeft(uint32_t value, uint32_t count) {
  return std::rotl(value, static_cast<int>(count & 31u));
}

}  // extern "C"
