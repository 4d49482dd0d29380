/*
 * lxstring.h - UCS-2 string routines.
 */
#ifndef ZKVQAT_LXSTRING_H
#define ZKVQAT_LXSTRING_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup lxstring UCS-2 string routines
 *
 * `#include <zkvqat/lxstring.h>`: the usual string routines for UCS-2
 * strings, zero-terminated arrays of 16-bit units in host byte order.
 *
 * Each behaves like the byte-string routine of the same name, in units
 * instead of bytes, except where it says otherwise.  Lengths, counts and
 * positions are in units; comparisons and searches look at unit values only
 * (no locale, no surrogate pairing, no normalisation).  No routine checks
 * its pointers: callers pass valid strings, and buffers with room for the
 * result.  The public faces of most are the UCS2Str routines of @ref
 * cichar.
 *
 * Every routine is reentrant except Uni_strtok(), which keeps one position
 * for the whole process.
 * @{
 */

/** @brief Where Uni_strtok() goes on: the unit after the last delimiter it
 *  overwrote, or null.  One position for the whole process. */
ZKVQAT_API extern uint16_t* ___Uni_strtok;

/**
 * @brief The length of a string.
 * @param[in] s the string.
 * @return the number of units before the terminator.
 */
ZKVQAT_API int32_t Uni_strlen(const uint16_t* s);

/**
 * @brief Copies a string, its terminator included.
 * @param[out] dst the destination, with room for the copy.
 * @param[in] src the source.
 * @return dst.
 */
ZKVQAT_API uint16_t* Uni_strcpy(uint16_t* dst, const uint16_t* src);

/**
 * @brief Copies at most n units, stopping after the terminator.
 *
 * Unlike strncpy it never pads the rest with zeros; when n units pass
 * without a terminator, dst is left unterminated.
 * @param[out] dst the destination.
 * @param[in] src the source.
 * @param[in] n the most units to copy.
 * @return dst.
 */
ZKVQAT_API uint16_t* Uni_strncpy(uint16_t* dst, const uint16_t* src, uint32_t n);

/**
 * @brief Appends a string.
 * @param[in,out] dst the string to append to, with room for both.
 * @param[in] src the string appended.
 * @return dst.
 */
ZKVQAT_API uint16_t* Uni_strcat(uint16_t* dst, const uint16_t* src);

/**
 * @brief Appends at most n units and a terminator.
 * @param[in,out] dst the string to append to; n = 0 leaves it untouched.
 * @param[in] src the string appended.
 * @param[in] n the most units to append.
 * @return dst.
 */
ZKVQAT_API uint16_t* Uni_strncat(uint16_t* dst, const uint16_t* src, uint32_t n);

/**
 * @brief Compares two strings for equality.
 * @param[in] a, b the strings.
 * @return 0 when equal, else the difference a - b of the first differing
 *   units taken modulo 65536 (1 to 65535, whatever their order): the result
 *   tells equality, not order.
 */
ZKVQAT_API uint32_t Uni_strcmp(const uint16_t* a, const uint16_t* b);

/**
 * @brief Compares at most n units, with only a to z folded to upper case.
 * @param[in] a, b the strings.
 * @param[in] n the most units to compare.
 * @return 0 when n <= 0 or the units compared match; else the signed
 *   difference of the first differing (folded) units.
 */
ZKVQAT_API int32_t Uni_strncasecmp(const uint16_t* a, const uint16_t* b, int32_t n);

/**
 * @brief Compares exactly n units, terminators included.
 * @param[in] a, b the units.
 * @param[in] n the number of units.
 * @return as Uni_strcmp(): 0 when equal (or n = 0), else the difference of
 *   the first differing units modulo 65536.
 */
ZKVQAT_API uint32_t Uni_memcmp(const uint16_t* a, const uint16_t* b, uint32_t n);

/**
 * @brief Finds a unit.
 * @param[in] s the string.
 * @param[in] c the unit; 0 finds the terminator.
 * @return the first unit of s equal to c, or null.
 */
ZKVQAT_API uint16_t* Uni_strchr(const uint16_t* s, uint16_t c);

/**
 * @brief Finds a string in another.
 * @param[in] haystack the string searched.
 * @param[in] needle the string looked for.
 * @return the first occurrence of needle, haystack itself for an empty
 *   needle, or null.
 */
ZKVQAT_API uint16_t* Uni_strstr(const uint16_t* haystack, const uint16_t* needle);

/**
 * @brief The length of the leading part made of units of a set.
 * @param[in] s the string.
 * @param[in] set the units.
 * @return the number of leading units of s that are in set.
 */
ZKVQAT_API int32_t Uni_strspn(const uint16_t* s, const uint16_t* set);

/**
 * @brief The length of the leading part made of units not in a set.
 * @param[in] s the string.
 * @param[in] set the units.
 * @return the number of leading units of s that are not in set (the length
 *   of s when none is).
 */
ZKVQAT_API int32_t Uni_strcspn(const uint16_t* s, const uint16_t* set);

/**
 * @brief Finds the first unit of a set.
 * @param[in] s the string.
 * @param[in] set the units.
 * @return the first unit of s that is in set, or null.
 */
ZKVQAT_API uint16_t* Uni_strpbrk(const uint16_t* s, const uint16_t* set);

/**
 * @brief The next token of a string.
 *
 * Skips the delimiters at the start, then overwrites the next delimiter
 * with a zero unit and keeps the place after it in #___Uni_strtok (null
 * when the token ends the string).  Two tokenizations at once, in two
 * threads or interleaved in one, disturb each other.
 * @param[in,out] s the string to split, or null to go on with the one in
 *   #___Uni_strtok.
 * @param[in] delim the delimiter units.
 * @return the token, or null when none is left.
 */
ZKVQAT_API uint16_t* Uni_strtok(uint16_t* s, const uint16_t* delim);

/**
 * @brief Reverses a string in place.
 * @param[in,out] s the string.
 * @return s.
 */
ZKVQAT_API uint16_t* Uni_strrev(uint16_t* s);

/**
 * @brief Sets every unit before the terminator to one value.
 * @param[in,out] s the string.
 * @param[in] c the unit.
 * @return s.
 */
ZKVQAT_API uint16_t* Uni_strset(uint16_t* s, uint16_t c);

/**
 * @brief Sets exactly the first n units to one value, past the terminator
 * when the string is shorter; the caller guarantees the room.
 * @param[out] s the units.
 * @param[in] c the unit.
 * @param[in] n how many.
 */
ZKVQAT_API void Uni_strnset(uint16_t* s, uint16_t c, uint32_t n);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSTRING_H */
