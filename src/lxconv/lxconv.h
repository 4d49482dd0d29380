/*
 * lxconv.h - byte-string routines and character encoding conversions.
 */
#ifndef ZKVQAT_LXCONV_H
#define ZKVQAT_LXCONV_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@BYTEROUTINES@@ */

/*
 * Byte-string routines that the platform lacks.  Strings are zero-terminated;
 * no routine checks its pointers.
 */

/* Formats value in buf: radix 2 as dec2bin (the 32 bits of the two's
 * complement), 8 as "%o" and 16 as "%x" (the 32 bits unsigned, lower-case, no
 * prefix), 10 and every other radix as "%d".  buf needs 33 bytes for radix 2
 * and 12 for the others.  Returns the characters stored, terminator not
 * counted. */
ZKVQAT_API int32_t ltoa(int32_t value, char* buf, int32_t radix);
/* Binary digits of value, most significant first, no leading zeros ("0" for
 * zero), and a terminator; buf needs 33 bytes.  Returns the digits stored. */
ZKVQAT_API int32_t dec2bin(char* buf, uint32_t value);
/* Reverses the bytes of s in place; returns s. */
ZKVQAT_API char* strrev(char* s);
/* Maps each byte of s in place through the current locale's toupper; returns
 * s. */
ZKVQAT_API char* strupr(char* s);
/* Maps each byte of s in place through the current locale's tolower; returns
 * s. */
ZKVQAT_API char* strlwr(char* s);

/* @@ENCODINGS@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXCONV_H */
