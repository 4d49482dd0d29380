/*
 * rfc1321.h - the MD5 message digest of RFC 1321.
 */
#ifndef ZKVQAT_RFC1321_H
#define ZKVQAT_RFC1321_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * The working record of one digest computation.  The caller owns it; the
 * family never allocates.  Use: RFC1321Load, any number of RFC1321AddMsg,
 * one RFC1321ComputeMsgDigest, read digest, then RFC1321UnLoad (which zeroes
 * every byte).  Load the context again before reusing it.
 */
typedef struct RFC1321Context {
  uint32_t bitCount[2]; /* message bits taken in so far; [0] low word, [1] high word */
  uint32_t A;           /* chaining words: the MD5 state */
  uint32_t B;
  uint32_t C;
  uint32_t D;
  uint32_t bufferedCount; /* bytes (0 to 63) waiting in block */
  uint8_t digest[16];     /* A, B, C, D, each least-significant byte first */
  uint8_t block[64];      /* input that does not yet fill a 64-byte block */
} RFC1321Context;

/* Starts a digest: zero bit count, initial chaining words, nothing buffered,
 * zero digest.  The block buffer is left as it is. */
ZKVQAT_API void RFC1321Load(RFC1321Context* ctx);

/* Takes len bytes at msg into the digest; msg needs no alignment. */
ZKVQAT_API void RFC1321AddMsg(RFC1321Context* ctx, const void* msg, uint32_t len);

/* Pads the message and stores the 16-byte digest in ctx->digest. */
ZKVQAT_API void RFC1321ComputeMsgDigest(RFC1321Context* ctx);

/* Sets every byte of the context to zero. */
ZKVQAT_API void RFC1321UnLoad(RFC1321Context* ctx);

/* The compression function over one 64-byte block (sixteen words, each read
 * least-significant byte first; no alignment needed), added into A, B, C, D. */
ZKVQAT_API void RFC1321Transform(RFC1321Context* ctx, const uint8_t* block);

/*
 * One step of round 1 to 4: *a = *b + rotl(*a + f(*b, *c, *d) + x[k] + T[i], s)
 * with f = F, G, H, I respectively.  x holds the block's sixteen words, k is
 * the word index (0 to 15), s the shift and i the step number (1 to 64).
 */
ZKVQAT_API void RFC1321Step4Round1(uint32_t* a, const uint32_t* b, const uint32_t* c,
                                   const uint32_t* d, const uint32_t* x, uint32_t k, uint32_t s,
                                   uint32_t i);
ZKVQAT_API void RFC1321Step4Round2(uint32_t* a, const uint32_t* b, const uint32_t* c,
                                   const uint32_t* d, const uint32_t* x, uint32_t k, uint32_t s,
                                   uint32_t i);
ZKVQAT_API void RFC1321Step4Round3(uint32_t* a, const uint32_t* b, const uint32_t* c,
                                   const uint32_t* d, const uint32_t* x, uint32_t k, uint32_t s,
                                   uint32_t i);
ZKVQAT_API void RFC1321Step4Round4(uint32_t* a, const uint32_t* b, const uint32_t* c,
                                   const uint32_t* d, const uint32_t* x, uint32_t k, uint32_t s,
                                   uint32_t i);

/* The step constant T[i], the integer part of 4294967296 * |sin(i)|. */
ZKVQAT_API uint32_t RFC1321Step4T(uint32_t i);

/* value rotated left by count (taken modulo 32). */
ZKVQAT_API uint32_t RFC1321Step4RotateLeft(uint32_t value, uint32_t count);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_RFC1321_H */
