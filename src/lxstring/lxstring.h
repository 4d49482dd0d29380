/*
 * lxstring.h - UCS-2 string routines.
 */
#ifndef ZKVQAT_LXSTRING_H
#define ZKVQAT_LXSTRING_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * UCS-2 strings: zero-terminated arrays of 16-bit units in host byte order.
 * Lengths, counts and positions are in units; comparisons and searches look
 * at unit values only (no locale, no surrogate pairing).  No routine checks
 * its pointers: callers pass valid strings and buffers with room for the
 * result.
 */

/* Where Uni_strtok goes on: the unit after the last delimiter it overwrote, or
 * null.  One position for the whole process. */
ZKVQAT_API extern uint16_t* ___Uni_strtok;

/* Number of units before the terminator. */
ZKVQAT_API int32_t Uni_strlen(const uint16_t* s);
ZKVQAT_API uint16_t* Uni_strcpy(uint16_t* dst, const uint16_t* src);
/* Copies at most n units, stopping after the terminator; never pads, and
 * leaves dst unterminated when n units pass without a terminator. */
ZKVQAT_API uint16_t* Uni_strncpy(uint16_t* dst, const uint16_t* src, uint32_t n);
ZKVQAT_API uint16_t* Uni_strcat(uint16_t* dst, const uint16_t* src);
/* n = 0 leaves dst untouched; otherwise appends at most n units and a
 * terminator. */
ZKVQAT_API uint16_t* Uni_strncat(uint16_t* dst, const uint16_t* src, uint32_t n);
/* 0 when equal, else (a - b) modulo 65536 of the first differing units: the
 * result tells equality, not order. */
ZKVQAT_API uint32_t Uni_strcmp(const uint16_t* a, const uint16_t* b);
/* Compares at most n units with only a to z folded to upper case; the signed
 * difference of the first differing (folded) units, 0 when n <= 0. */
ZKVQAT_API int32_t Uni_strncasecmp(const uint16_t* a, const uint16_t* b, int32_t n);
/* Compares exactly n units, terminators included; result as Uni_strcmp. */
ZKVQAT_API uint32_t Uni_memcmp(const uint16_t* a, const uint16_t* b, uint32_t n);
/* The first unit equal to c (c = 0 finds the terminator), or null. */
ZKVQAT_API uint16_t* Uni_strchr(const uint16_t* s, uint16_t c);
/* The first occurrence of needle, haystack itself for an empty needle, or
 * null. */
ZKVQAT_API uint16_t* Uni_strstr(const uint16_t* haystack, const uint16_t* needle);
/* Number of leading units of s that are in set. */
ZKVQAT_API int32_t Uni_strspn(const uint16_t* s, const uint16_t* set);
/* Number of leading units of s that are not in set. */
ZKVQAT_API int32_t Uni_strcspn(const uint16_t* s, const uint16_t* set);
/* The first unit of s that is in set, or null. */
ZKVQAT_API uint16_t* Uni_strpbrk(const uint16_t* s, const uint16_t* set);
/* The next token of s (or, for null s, of the string in ___Uni_strtok),
 * delimited by units of delim; null when no token is left. */
ZKVQAT_API uint16_t* Uni_strtok(uint16_t* s, const uint16_t* delim);
/* Reverses the units of s in place; returns s. */
ZKVQAT_API uint16_t* Uni_strrev(uint16_t* s);
/* Sets every unit before the terminator to c; returns s. */
ZKVQAT_API uint16_t* Uni_strset(uint16_t* s, uint16_t c);
/* Sets exactly the first n units to c, past the terminator if the string is
 * shorter; the caller guarantees the room. */
ZKVQAT_API void Uni_strnset(uint16_t* s, uint16_t c, uint32_t n);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSTRING_H */
