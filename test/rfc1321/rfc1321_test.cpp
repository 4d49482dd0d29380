// rfc1321_test.cpp - the MD5 digest family.
//
// Digests are checked against the RFC 1321 test suite and against OpenSSL's
// MD5 for every message length around the padding borders, for every way of
// cutting a message into pieces, and for random messages fed in random
// pieces.  The step functions are checked against the textbook formulas, and
// the compression function against a chain of the exported step functions.

#include <zkvqat/rfc1321.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Digest = std::array<uint8_t, 16>;

// The layout is part of the interface: callers read the digest field and may
// keep contexts in their own records.
static_assert(offsetof(RFC1321Context, bitCount) == 0);
static_assert(offsetof(RFC1321Context, A) == 8);
static_assert(offsetof(RFC1321Context, B) == 12);
static_assert(offsetof(RFC1321Context, C) == 16);
static_assert(offsetof(RFC1321Context, D) == 20);
static_assert(offsetof(RFC1321Context, bufferedCount) == 24);
static_assert(offsetof(RFC1321Context, digest) == 28);
static_assert(offsetof(RFC1321Context, block) == 44);
static_assert(sizeof(RFC1321Context) == 108);

std::string Hex(const Digest& d) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

Digest OpenSSLMD5(const uint8_t* p, size_t n) {
  Digest d{};
  unsigned int len = 0;
  EXPECT_EQ(EVP_Digest(p, n, d.data(), &len, EVP_md5(), nullptr), 1);
  EXPECT_EQ(len, 16u);
  return d;
}

// Digest of p[0..n) fed in the pieces sizes gives, cyclically (0 = one call).
Digest Md5InPieces(const uint8_t* p, size_t n, const std::vector<uint32_t>& sizes = {}) {
  RFC1321Context ctx;
  RFC1321Load(&ctx);
  size_t at = 0;
  for (size_t i = 0; at < n; ++i) {
    size_t piece = sizes.empty() ? n - at : std::min<size_t>(sizes[i % sizes.size()], n - at);
    RFC1321AddMsg(&ctx, p + at, static_cast<uint32_t>(piece));
    at += piece;
  }
  RFC1321ComputeMsgDigest(&ctx);
  Digest d;
  std::memcpy(d.data(), ctx.digest, d.size());
  RFC1321UnLoad(&ctx);
  return d;
}

Digest Md5(const std::string& s) {
  return Md5InPieces(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(RFC1321Digest, TestSuiteOfTheRfc) {
  struct Case {
    const char* msg;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Md5(c.msg)), c.digest) << '"' << c.msg << '"';
}

// 55 bytes leave room for the length in the padding block; 56 to 63 need a
// second block; 64 and 65 start from a full block.
TEST(RFC1321Digest, LengthsAroundThePaddingBorders) {
  const auto data = Pattern(300, 1);
  for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 183, 184, 256}) {
    EXPECT_EQ(Hex(Md5InPieces(data.data(), n)), Hex(OpenSSLMD5(data.data(), n))) << n << " bytes";
  }
}

TEST(RFC1321Digest, SameDigestWhateverThePieces) {
  const auto data = Pattern(1000, 2);
  const std::string expected = Hex(OpenSSLMD5(data.data(), data.size()));
  const std::vector<std::vector<uint32_t>> plans = {
      {},            // one call
      {1},           // a byte at a time
      {64},          // exact blocks
      {63},          // every piece straddles a border
      {65},          //
      {7, 57},       // pieces that end exactly on borders after a buffered start
      {60, 8, 128},  // buffer, straddle, then whole blocks from a buffered state
      {3, 200, 1, 64, 127},
      {0, 5, 0, 70},  // empty pieces change nothing
  };
  for (const auto& plan : plans) {
    std::string name;
    for (uint32_t s : plan) name += std::to_string(s) + " ";
    EXPECT_EQ(Hex(Md5InPieces(data.data(), data.size(), plan)), expected) << "pieces: " << name;
  }
}

// Whole blocks are compressed straight from the caller's bytes, which may sit
// at any address.
TEST(RFC1321Digest, UnalignedInput) {
  const auto data = Pattern(64 * 9 + 8, 3);
  const size_t n = 64 * 9 + 3;
  const std::string expected = Hex(OpenSSLMD5(data.data() + 1, n));
  for (size_t offset = 0; offset < 4; ++offset) {
    std::vector<uint8_t> copy(n + offset);
    std::memcpy(copy.data() + offset, data.data() + 1, n);
    EXPECT_EQ(Hex(Md5InPieces(copy.data() + offset, n)), expected) << "offset " << offset;
    EXPECT_EQ(Hex(Md5InPieces(copy.data() + offset, n, {5, 128})), expected) << "offset " << offset;
  }
}

TEST(RFC1321Digest, RandomMessagesInRandomPiecesMatchOpenSSL) {
  const uint32_t seed = 0x13211321u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<size_t> lengths;
  for (int i = 0; i < 400; ++i) lengths.push_back(rng() % 4097);
  for (size_t n : {size_t{1} << 20, (size_t{3} << 20) + 4321, size_t{5000017}})
    lengths.push_back(n);

  for (size_t n : lengths) {
    std::vector<uint8_t> msg(n);
    for (auto& b : msg) b = static_cast<uint8_t>(rng());
    const uint32_t maxPiece = 1 + rng() % (n < 200 ? 200 : static_cast<uint32_t>(n / 3));
    std::vector<uint32_t> plan;
    for (int i = 0; i < 16; ++i) plan.push_back(rng() % (maxPiece + 1));
    if (plan[0] == 0) plan[0] = 1;  // at least one non-empty piece per cycle
    EXPECT_EQ(Hex(Md5InPieces(msg.data(), n, plan)), Hex(OpenSSLMD5(msg.data(), n)))
        << n << " bytes, largest piece " << maxPiece;
  }
}

TEST(RFC1321Context, LoadSetsTheInitialStateAndKeepsTheBlock) {
  RFC1321Context ctx;
  std::memset(&ctx, 0xA5, sizeof ctx);
  RFC1321Load(&ctx);
  EXPECT_EQ(ctx.bitCount[0], 0u);
  EXPECT_EQ(ctx.bitCount[1], 0u);
  EXPECT_EQ(ctx.A, 0x67452301u);
  EXPECT_EQ(ctx.B, 0xEFCDAB89u);
  EXPECT_EQ(ctx.C, 0x98BADCFEu);
  EXPECT_EQ(ctx.D, 0x10325476u);
  EXPECT_EQ(ctx.bufferedCount, 0u);
  for (uint8_t b : ctx.digest) EXPECT_EQ(b, 0);
  for (uint8_t b : ctx.block) EXPECT_EQ(b, 0xA5);
}

TEST(RFC1321Context, BitCountAndBuffer) {
  const auto data = Pattern(200, 4);
  RFC1321Context ctx;
  RFC1321Load(&ctx);
  RFC1321AddMsg(&ctx, data.data(), 10);
  EXPECT_EQ(ctx.bitCount[0], 80u);
  EXPECT_EQ(ctx.bufferedCount, 10u);
  EXPECT_EQ(std::memcmp(ctx.block, data.data(), 10), 0);
  RFC1321AddMsg(&ctx, data.data() + 10, 150);
  EXPECT_EQ(ctx.bitCount[0], 160u * 8);
  EXPECT_EQ(ctx.bitCount[1], 0u);
  EXPECT_EQ(ctx.bufferedCount, 160u - 128);
  EXPECT_EQ(std::memcmp(ctx.block, data.data() + 128, 32), 0);
}

// The block buffer holds only the bytes that no whole block took in: a block
// completed from buffered bytes is compressed in the buffer (which keeps its
// bytes), whole blocks of the caller's data never pass through it, and an
// empty piece changes nothing at all.
TEST(RFC1321Context, BlockBufferAfterEachWayOfAdding) {
  const auto data = Pattern(200, 7);
  struct Segment {
    uint32_t at, from, len;  // block[at..at+len) holds data[from..from+len)
  };
  struct Case {
    std::vector<uint32_t> pieces;
    uint32_t buffered;
    std::vector<Segment> block;  // every other byte keeps its old 0xA5
  };
  const Case cases[] = {
      {{64}, 0, {}},
      {{128}, 0, {}},
      {{130}, 2, {{0, 128, 2}}},
      {{10, 5}, 15, {{0, 0, 15}}},
      {{10, 54}, 0, {{0, 0, 64}}},
      {{10, 118}, 0, {{0, 0, 64}}},
      {{60, 8}, 4, {{0, 64, 4}, {4, 4, 60}}},
      {{63, 1, 64}, 0, {{0, 0, 64}}},
  };
  for (const Case& c : cases) {
    RFC1321Context ctx;
    std::memset(&ctx, 0xA5, sizeof ctx);
    RFC1321Load(&ctx);
    uint32_t at = 0;
    std::string name;
    for (uint32_t piece : c.pieces) {
      RFC1321AddMsg(&ctx, data.data() + at, piece);
      at += piece;
      name += std::to_string(piece) + " ";
    }
    EXPECT_EQ(ctx.bufferedCount, c.buffered) << "pieces: " << name;
    uint8_t expected[64];
    std::memset(expected, 0xA5, sizeof expected);
    for (const Segment& seg : c.block)
      std::memcpy(expected + seg.at, data.data() + seg.from, seg.len);
    EXPECT_EQ(std::memcmp(ctx.block, expected, sizeof expected), 0) << "pieces: " << name;

    const RFC1321Context before = ctx;
    RFC1321AddMsg(&ctx, data.data(), 0);
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof ctx), 0) << "empty piece after: " << name;
  }
}

// The bit count is one 64-bit sum: every path that adds to it carries into
// the high word.  The low word starts one byte short of wrapping, so the
// first addition of each case (the one its path makes) must carry.
TEST(RFC1321Context, BitCountCarriesIntoTheHighWord) {
  const auto data = Pattern(256, 5);
  struct Case {
    uint32_t buffered;  // bytes waiting in the block buffer
    uint32_t add;
  };
  for (const Case c : {
           Case{0, 5},     // only the tail is buffered
           Case{0, 64},    // one whole block
           Case{0, 200},   // whole blocks, then a tail
           Case{10, 5},    // appended to the buffer, no block completed
           Case{10, 54},   // exactly completes the buffered block
           Case{10, 180},  // completes the buffer, whole blocks, a tail
       }) {
    RFC1321Context ctx;
    RFC1321Load(&ctx);
    RFC1321AddMsg(&ctx, data.data(), c.buffered);
    ctx.bitCount[0] = 0xFFFFFFF8u;
    ctx.bitCount[1] = 7;
    RFC1321AddMsg(&ctx, data.data(), c.add);
    const uint64_t expected = (uint64_t{7} << 32) + 0xFFFFFFF8u + 8ull * c.add;
    EXPECT_EQ(ctx.bitCount[0], static_cast<uint32_t>(expected)) << c.buffered << "+" << c.add;
    EXPECT_EQ(ctx.bitCount[1], static_cast<uint32_t>(expected >> 32)) << c.buffered << "+" << c.add;
  }
}

// The padding carries the full 64-bit count, low word first.
TEST(RFC1321Context, PaddingStoresTheSixtyFourBitCount) {
  RFC1321Context ctx;
  RFC1321Load(&ctx);
  RFC1321AddMsg(&ctx, "abc", 3);
  ctx.bitCount[1] = 0x01020304u;
  RFC1321ComputeMsgDigest(&ctx);
  const uint8_t tail[8] = {24, 0, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(ctx.block + 56, tail, 8), 0);
  EXPECT_EQ(ctx.block[3], 0x80);
}

TEST(RFC1321Context, UnLoadZeroesEveryByte) {
  const auto data = Pattern(100, 6);
  RFC1321Context ctx;
  std::memset(&ctx, 0x5A, sizeof ctx);
  RFC1321Load(&ctx);
  RFC1321AddMsg(&ctx, data.data(), 100);
  RFC1321ComputeMsgDigest(&ctx);
  RFC1321UnLoad(&ctx);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&ctx);
  for (size_t i = 0; i < sizeof ctx; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

uint32_t TFromSine(uint32_t i) {
  return static_cast<uint32_t>(static_cast<uint64_t>(
      std::floor(4294967296.0L * std::fabs(std::sin(static_cast<long double>(i))))));
}

TEST(RFC1321Steps, TIsTheIntegerPartOfScaledSine) {
  for (uint32_t i = 1; i <= 64; ++i) EXPECT_EQ(RFC1321Step4T(i), TFromSine(i)) << "T[" << i << "]";
  EXPECT_EQ(RFC1321Step4T(1), 0xd76aa478u);
  EXPECT_EQ(RFC1321Step4T(64), 0xeb86d391u);
  // Outside the table the same definition holds.
  EXPECT_EQ(RFC1321Step4T(0), 0u);
  for (uint32_t i : {65u, 100u, 1000u})
    EXPECT_EQ(RFC1321Step4T(i), TFromSine(i)) << "T[" << i << "]";
}

TEST(RFC1321Steps, RotateLeft) {
  struct Case {
    uint32_t value, count, expected;
  };
  const Case cases[] = {
      {0x80000001u, 1, 0x00000003u},  {0x12345678u, 4, 0x23456781u},
      {0x12345678u, 0, 0x12345678u},  {0x12345678u, 31, 0x091A2B3Cu},
      {0x12345678u, 32, 0x12345678u}, {0x12345678u, 36, 0x23456781u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RFC1321Step4RotateLeft(c.value, c.count), c.expected)
        << c.value << " <<< " << c.count;
}

uint32_t Rotl(uint32_t v, uint32_t s) {
  return s == 0 ? v : (v << s) | (v >> (32 - s));
}

TEST(RFC1321Steps, EachRoundFollowsItsFormula) {
  using StepFn = void (*)(uint32_t*, const uint32_t*, const uint32_t*, const uint32_t*,
                          const uint32_t*, uint32_t, uint32_t, uint32_t);
  struct Round {
    StepFn step;
    uint32_t (*f)(uint32_t, uint32_t, uint32_t);
    const char* name;
  };
  const Round rounds[] = {
      {RFC1321Step4Round1, [](uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (~b & d); },
       "F"},
      {RFC1321Step4Round2, [](uint32_t b, uint32_t c, uint32_t d) { return (b & d) | (c & ~d); },
       "G"},
      {RFC1321Step4Round3, [](uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }, "H"},
      {RFC1321Step4Round4, [](uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }, "I"},
  };
  const uint32_t seed = 0x5eed;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (const Round& r : rounds) {
    for (int n = 0; n < 2000; ++n) {
      uint32_t x[16];
      for (auto& w : x) w = rng();
      uint32_t a = rng(), b = rng(), c = rng(), d = rng();
      // Edge words exercise every bit of the auxiliary functions.
      if (n < 8) {
        b = (n & 1) ? ~0u : 0u;
        c = (n & 2) ? ~0u : 0u;
        d = (n & 4) ? ~0u : 0u;
      }
      const uint32_t k = rng() % 16, s = 1 + rng() % 31, i = 1 + rng() % 64;
      const uint32_t expected = b + Rotl(a + r.f(b, c, d) + x[k] + TFromSine(i), s);
      const uint32_t b0 = b, c0 = c, d0 = d;
      r.step(&a, &b, &c, &d, x, k, s, i);
      ASSERT_EQ(a, expected) << r.name << " k=" << k << " s=" << s << " i=" << i;
      ASSERT_EQ(b, b0);
      ASSERT_EQ(c, c0);
      ASSERT_EQ(d, d0);
    }
  }
}

// The compression function built from the exported steps, in the order and
// with the word orders and shifts of RFC 1321.
void TransformBySteps(RFC1321Context* ctx, const uint8_t* block) {
  uint32_t x[16];
  for (int j = 0; j < 16; ++j)
    x[j] = uint32_t{block[4 * j]} | uint32_t{block[4 * j + 1]} << 8 |
           uint32_t{block[4 * j + 2]} << 16 | uint32_t{block[4 * j + 3]} << 24;
  uint32_t w[4] = {ctx->A, ctx->B, ctx->C, ctx->D};
  using StepFn = void (*)(uint32_t*, const uint32_t*, const uint32_t*, const uint32_t*,
                          const uint32_t*, uint32_t, uint32_t, uint32_t);
  const StepFn steps[4] = {RFC1321Step4Round1, RFC1321Step4Round2, RFC1321Step4Round3,
                           RFC1321Step4Round4};
  const uint32_t shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  // Word of step j (0-based within its round): start + j * stride mod 16.
  const uint32_t start[4] = {0, 1, 5, 0}, stride[4] = {1, 5, 3, 7};
  for (uint32_t round = 0; round < 4; ++round) {
    for (uint32_t j = 0; j < 16; ++j) {
      // a, b, c, d rotate right by one position each step: abcd, dabc, cdab, bcda.
      const uint32_t ai = (4 - j % 4) % 4;
      steps[round](&w[ai], &w[(ai + 1) % 4], &w[(ai + 2) % 4], &w[(ai + 3) % 4], x,
                   (start[round] + j * stride[round]) % 16, shifts[round][j % 4],
                   round * 16 + j + 1);
    }
  }
  ctx->A += w[0];
  ctx->B += w[1];
  ctx->C += w[2];
  ctx->D += w[3];
}

TEST(RFC1321Steps, TransformEqualsTheChainOfSteps) {
  const uint32_t seed = 0x7a11;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<uint8_t> buf(64 + 3);
  for (int n = 0; n < 500; ++n) {
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    const uint8_t* block = buf.data() + n % 4;  // any alignment
    RFC1321Context mine{}, reference{};
    mine.A = reference.A = rng();
    mine.B = reference.B = rng();
    mine.C = reference.C = rng();
    mine.D = reference.D = rng();
    RFC1321Transform(&mine, block);
    TransformBySteps(&reference, block);
    ASSERT_EQ(mine.A, reference.A) << "case " << n;
    ASSERT_EQ(mine.B, reference.B) << "case " << n;
    ASSERT_EQ(mine.C, reference.C) << "case " << n;
    ASSERT_EQ(mine.D, reference.D) << "case " << n;
  }
  // Anchored to the digest too: the padded block of "abc" from the initial state.
  RFC1321Context ctx;
  RFC1321Load(&ctx);
  RFC1321AddMsg(&ctx, "abc", 3);
  RFC1321ComputeMsgDigest(&ctx);
  RFC1321Context byStep{};
  byStep.A = 0x67452301u;
  byStep.B = 0xEFCDAB89u;
  byStep.C = 0x98BADCFEu;
  byStep.D = 0x10325476u;
  TransformBySteps(&byStep, ctx.block);
  EXPECT_EQ(byStep.A, ctx.A);
  EXPECT_EQ(byStep.D, ctx.D);
}

}  // namespace
