/*
 * rfc1321.h - the MD5 message digest of RFC 1321.
 */
#ifndef ZKVQAT_RFC1321_H
#define ZKVQAT_RFC1321_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup rfc1321 The MD5 message digest
 *
 * `#include <zkvqat/rfc1321.h>`: the MD5 message digest of RFC 1321,
 * computed in a record of the caller's.
 *
 * A digest is computed in an RFC1321Context that the caller owns (on its
 * stack, say); the family never allocates and reports no status.  The order
 * of calls: RFC1321Load(), any number of RFC1321AddMsg(), one
 * RFC1321ComputeMsgDigest(), read RFC1321Context::digest, then
 * RFC1321UnLoad(), which wipes the record.  A context is loaded again
 * before it is reused.  The step functions of the compression are exported
 * too.
 *
 * Any number of threads may compute digests at once, each in its own
 * context; one context must not be used by two threads at once.
 *
 * The 32-digit keys made from names (SUPTMiscGetUTF8MD5KeyFromStr()) are
 * in @ref suptmisc.
 * @{
 */

/**
 * @brief The working record of one digest computation.
 *
 * The caller owns it; the functions of the family only read and write it.
 */
typedef struct RFC1321Context {
  /** Message bits taken in so far, a 64-bit count: [0] the low word, [1]
   *  the high word. */
  uint32_t bitCount[2];
  uint32_t A;             /**< Chaining word A of the MD5 state (initially 0x67452301). */
  uint32_t B;             /**< Chaining word B (initially 0xEFCDAB89). */
  uint32_t C;             /**< Chaining word C (initially 0x98BADCFE). */
  uint32_t D;             /**< Chaining word D (initially 0x10325476). */
  uint32_t bufferedCount; /**< Bytes (0 to 63) waiting in block. */
  /** The result of RFC1321ComputeMsgDigest(): A, B, C and D, each least
   *  significant byte first (the order of RFC 1321). */
  uint8_t digest[16];
  uint8_t block[64]; /**< Input that does not yet fill a 64-byte block. */
} RFC1321Context;

/**
 * @brief Starts a digest.
 *
 * Sets the bit count to 0, the chaining words to their initial values, and
 * the buffered count and the digest to zero.  The block buffer is left as it
 * is.
 * @param[out] ctx the context to start; not null.
 */
ZKVQAT_API void RFC1321Load(RFC1321Context* ctx);

/**
 * @brief Takes bytes into the digest.
 *
 * Whole 64-byte blocks of the caller's bytes are compressed where they are,
 * without a copy; the rest waits in the context's block buffer.  A length of
 * 0 changes nothing.
 * @param[in,out] ctx a loaded context.
 * @param[in] msg the bytes; no alignment needed.
 * @param[in] len their number.
 */
ZKVQAT_API void RFC1321AddMsg(RFC1321Context* ctx, const void* msg, uint32_t len);

/**
 * @brief Finishes the digest: pads the message, compresses the last block or
 * blocks and stores the 16 bytes in RFC1321Context::digest.
 *
 * The context is good for nothing else afterwards: read the digest, then
 * unload it or load it again.
 * @param[in,out] ctx a loaded context.
 */
ZKVQAT_API void RFC1321ComputeMsgDigest(RFC1321Context* ctx);

/**
 * @brief Wipes the context: sets every byte of it, block buffer included, to
 * zero.  Frees nothing.
 * @param[out] ctx the context.
 */
ZKVQAT_API void RFC1321UnLoad(RFC1321Context* ctx);

/**
 * @brief The MD5 compression function over one 64-byte block.
 *
 * Runs the 64 steps of RFC 1321 over the block's sixteen words (each read
 * least significant byte first) and adds the result into A, B, C and D.
 * @param[in,out] ctx the context whose chaining words change.
 * @param[in] block 64 bytes; no alignment needed.
 */
ZKVQAT_API void RFC1321Transform(RFC1321Context* ctx, const uint8_t* block);

/**
 * @name Steps of the compression
 * @{
 */

/**
 * @brief One step of round 1, 2, 3 or 4 of RFC 1321 section 3.4.
 *
 * *a = *b + rotl(*a + f(*b, *c, *d) + x[k] + T[i], s), where f is F, G, H or
 * I for rounds 1 to 4: F = (b AND c) OR (NOT b AND d), G = (b AND d) OR (c
 * AND NOT d), H = b XOR c XOR d, I = c XOR (b OR NOT d).
 * @param[in,out] a the word the step changes.
 * @param[in] b, c, d the other three words.
 * @param[in] x the block's sixteen words.
 * @param[in] k the index of the message word (0 to 15).
 * @param[in] s the shift.
 * @param[in] i the step number (1 to 64), which selects T[i].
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

/**
 * @brief The step constant T[i] of RFC 1321.
 * @param[in] i the step number, 1 to 64.
 * @return the integer part of 4294967296 * |sin(i)|, i in radians.
 */
ZKVQAT_API uint32_t RFC1321Step4T(uint32_t i);

/**
 * @brief Rotates a word to the left.
 * @param[in] value the word.
 * @param[in] count the number of bits, taken modulo 32.
 * @return value rotated left by count.
 */
ZKVQAT_API uint32_t RFC1321Step4RotateLeft(uint32_t value, uint32_t count);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_RFC1321_H */
