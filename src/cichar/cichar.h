/*
 * cichar.h - UCS-2 string routines under their public names, sized strings, hex and escaped text.
 */
#ifndef ZKVQAT_CICHAR_H
#define ZKVQAT_CICHAR_H

#include "vqatsuptmod.h"
#include "lxstring.h"
#include "lxconv.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup cichar UCS-2 strings, sized strings, hex and escaped text
 *
 * `#include <zkvqat/cichar.h>`: the public names of the UCS-2 string
 * routines, growing ("sized") strings, trimming and comparing UTF-8 text,
 * binary data as hexadecimal text and back, and the escaped 7-bit form of
 * UCS-2 text.
 *
 * A sized string (#SSUTF8Str, #SSUCS2Str) is a heap block with its capacity
 * and length kept beside it, so appends are amortised and need no
 * scanning.  The record belongs to its holder; the block belongs to the
 * record and is released only by its Free operation.  While allocated,
 * bufSize >= (strLen + 1) x unit size and the unit at strLen is zero.
 *
 * Growth: when an append needs more than bufSize, the block doubles while
 * bufSize <= 0xFFFFF and grows by a quarter beyond, or takes the need
 * itself when that is more.  A failed resize leaves the record as it was
 * and is not reported (a caller that must know compares strLen before and
 * after).  Every append returns pStr after the call: null only for a record
 * that is not allocated, on which appends do nothing.  A null source
 * appends nothing.
 *
 * Results handed out (copies, hexadecimal text, byte blocks) come from
 * malloc and are released with free.  Sized strings have no lock: a record
 * has one user at a time.  Everything else is reentrant.
 * @{
 */

/**
 * @name UCS-2 string routines
 *
 * The public names of the routines of @ref lxstring.  Each forwards its
 * arguments unchanged to the Uni_ routine of the same name, which describes
 * it, and returns its result.
 * @{
 */

/** @brief Uni_strlen(): the number of units before the terminator.
 *  @param[in] s the string.
 *  @return its length in units. */
ZKVQAT_API int32_t UCS2Strlen(const uint16_t* s);
/** @brief Uni_strcpy(): copies a string.
 *  @param[out] dst the destination. @param[in] src the source.
 *  @return dst. */
ZKVQAT_API uint16_t* UCS2Strcpy(uint16_t* dst, const uint16_t* src);
/** @brief Uni_strncpy(): copies at most n units, never padding.
 *  @param[out] dst the destination. @param[in] src the source.
 *  @param[in] n the most units to copy.
 *  @return dst. */
ZKVQAT_API uint16_t* UCS2Strncpy(uint16_t* dst, const uint16_t* src, uint32_t n);
/** @brief Uni_strcat(): appends a string.
 *  @param[in,out] dst the string appended to. @param[in] src the string
 *  appended.
 *  @return dst. */
ZKVQAT_API uint16_t* UCS2Strcat(uint16_t* dst, const uint16_t* src);
/** @brief Uni_strncat(): appends at most n units and a terminator.
 *  @param[in,out] dst the string appended to. @param[in] src the string
 *  appended. @param[in] n the most units to append.
 *  @return dst. */
ZKVQAT_API uint16_t* UCS2Strncat(uint16_t* dst, const uint16_t* src, uint32_t n);
/** @brief Uni_strcmp(): compares for equality.
 *  @param[in] a, b the strings.
 *  @return 0 when equal, else a value from 1 to 65535 (not an order). */
ZKVQAT_API uint32_t UCS2Strcmp(const uint16_t* a, const uint16_t* b);
/** @brief Uni_strchr(): finds a unit.
 *  @param[in] s the string. @param[in] c the unit (0 finds the
 *  terminator).
 *  @return the first unit equal to c, or null. */
ZKVQAT_API uint16_t* UCS2Strchr(const uint16_t* s, uint16_t c);
/** @brief Uni_strstr(): finds a string.
 *  @param[in] haystack the string searched. @param[in] needle the string
 *  looked for.
 *  @return the first occurrence, haystack for an empty needle, or null. */
ZKVQAT_API uint16_t* UCS2Strstr(const uint16_t* haystack, const uint16_t* needle);
/** @brief Uni_strspn(): the leading units that are in a set.
 *  @param[in] s the string. @param[in] set the units.
 *  @return their number. */
ZKVQAT_API int32_t UCS2Strspn(const uint16_t* s, const uint16_t* set);
/** @brief Uni_strcspn(): the leading units that are not in a set.
 *  @param[in] s the string. @param[in] set the units.
 *  @return their number. */
ZKVQAT_API int32_t UCS2Strcspn(const uint16_t* s, const uint16_t* set);
/** @brief Uni_strtok(): the next token, with one position for the whole
 *  process.
 *  @param[in,out] s the string to split, or null to go on.
 *  @param[in] delim the delimiter units.
 *  @return the token, or null when none is left. */
ZKVQAT_API uint16_t* UCS2Strtok(uint16_t* s, const uint16_t* delim);
/** @brief Uni_strrev(): reverses a string in place.
 *  @param[in,out] s the string.
 *  @return s. */
ZKVQAT_API uint16_t* UCS2Strrev(uint16_t* s);
/** @brief Uni_strset(): sets every unit before the terminator.
 *  @param[in,out] s the string. @param[in] c the unit.
 *  @return s. */
ZKVQAT_API uint16_t* UCS2Strset(uint16_t* s, uint16_t c);
/** @brief Uni_strnset(): sets exactly the first n units, past the
 *  terminator if need be.
 *  @param[out] s the units. @param[in] c the unit. @param[in] n how many. */
ZKVQAT_API void UCS2Strnset(uint16_t* s, uint16_t c, uint32_t n);

/** @} */

/** @brief A sized UTF-8 string. */
typedef struct SSUTF8Str {
  char* pStr;       /**< The zero-terminated UTF-8 text; null while not allocated. */
  uint32_t bufSize; /**< The size of the block in bytes. */
  uint32_t strLen;  /**< The text's length in bytes, the terminator not counted. */
} SSUTF8Str;

/** @brief A sized UCS-2 string. */
typedef struct SSUCS2Str {
  uint16_t* pStr;   /**< The zero-terminated UCS-2 text; null while not allocated. */
  uint32_t bufSize; /**< The size of the block in BYTES. */
  uint32_t strLen;  /**< The text's length in UNITS, the terminator not counted. */
} SSUCS2Str;

/**
 * @name Sized strings
 * @{
 */

/**
 * @brief Allocates the block of a sized UTF-8 string, holding the empty
 * text.
 * @param[out] pSSUTF8Str the record; on failure pStr is null and bufSize
 *   and strLen are untouched.
 * @param[in] size the block's size in bytes.
 * @return pStr, or null for size 0 or no memory.
 */
ZKVQAT_API char* SSUTF8StrAlloc(SSUTF8Str* pSSUTF8Str, uint32_t size);

/**
 * @brief Allocates the block of a sized UCS-2 string, holding the empty
 * text.
 * @param[out] pSSUCS2Str the record; on failure pStr is null and bufSize
 *   and strLen are untouched.
 * @param[in] size the block's size in bytes.
 * @return pStr, or null for a size below 2 or no memory.
 */
ZKVQAT_API uint16_t* SSUCS2StrAlloc(SSUCS2Str* pSSUCS2Str, uint32_t size);

/**
 * @brief Appends bytes of a UTF-8 text.
 *
 * The copy does not stop at a terminator: the source must hold count bytes.
 * @param[in,out] pSSUTF8Str the sized string.
 * @param[in] pUTF8Str the source; null appends nothing.
 * @param[in] count the number of bytes to append; 0: the source's length.
 * @return pStr after the call (null for a record not allocated).
 */
ZKVQAT_API char* SSUTF8StrNCatUTF8Str(SSUTF8Str* pSSUTF8Str, const char* pUTF8Str, uint32_t count);

/**
 * @brief Appends units of a UCS-2 text.
 *
 * The copy does not stop at a terminator: the source must hold count units.
 * @param[in,out] pSSUCS2Str the sized string.
 * @param[in] pUCS2Str the source; null appends nothing.
 * @param[in] count the number of units to append; 0: the source's length.
 * @return pStr after the call (null for a record not allocated).
 */
ZKVQAT_API uint16_t* SSUCS2StrNCatUCS2Str(SSUCS2Str* pSSUCS2Str, const uint16_t* pUCS2Str,
                                          uint32_t count);

/**
 * @brief Appends a UCS-2 text converted to UTF-8.
 *
 * The whole source is converted (UCS2StrToUTF8Str()) into a work buffer of
 * 3 x count + 1 bytes; nothing is appended when the conversion fails (an
 * unpaired surrogate, or a source longer than count).
 * @param[in,out] pSSUTF8Str the sized string.
 * @param[in] pUCS2Str the source; null appends nothing.
 * @param[in] count the source's length in units; 0: measured.
 * @return pStr after the call (null for a record not allocated).
 */
ZKVQAT_API char* SSUTF8StrNCatUCS2Str(SSUTF8Str* pSSUTF8Str, const uint16_t* pUCS2Str,
                                      uint32_t count);

/**
 * @brief Appends a UTF-8 text converted to UCS-2.
 *
 * The whole source is converted (UTF8StrToUCS2Str()) into a work buffer of
 * 2 x count + 2 bytes; nothing is appended when the conversion fails
 * (malformed text, or a source of more than count characters).
 * @param[in,out] pSSUCS2Str the sized string.
 * @param[in] pUTF8Str the source; null appends nothing.
 * @param[in] count the source's length in bytes; 0: measured.
 * @return pStr after the call (null for a record not allocated).
 */
ZKVQAT_API uint16_t* SSUCS2StrNCatUTF8Str(SSUCS2Str* pSSUCS2Str, const char* pUTF8Str,
                                          uint32_t count);

/**
 * @brief Appends a whole sized UTF-8 string converted to UCS-2; nothing when
 * the conversion fails.
 * @param[in,out] pSSUCS2Str the sized string appended to.
 * @param[in] pSSUTF8Str the sized string appended; null appends nothing.
 * @return pStr after the call (null for a record not allocated).
 */
ZKVQAT_API uint16_t* SSUCS2StrCatSSUTF8Str(SSUCS2Str* pSSUCS2Str, const SSUTF8Str* pSSUTF8Str);

/**
 * @brief Frees the block of a sized UTF-8 string, if any: pStr null,
 * bufSize and strLen 0.
 * @param[in,out] pSSUTF8Str the record.
 */
ZKVQAT_API void SSUTF8StrFree(SSUTF8Str* pSSUTF8Str);

/**
 * @brief Frees the block of a sized UCS-2 string, if any: pStr null,
 * bufSize and strLen 0.
 * @param[in,out] pSSUCS2Str the record.
 */
ZKVQAT_API void SSUCS2StrFree(SSUCS2Str* pSSUCS2Str);

/** @} */

/**
 * @name UTF-8 text utilities
 *
 * Trimming removes tab, line feed, carriage return and space (not vertical
 * tab, form feed or other control characters) by overwriting them with zero
 * bytes.
 * @{
 */

/**
 * @brief Trims the start of a text.
 * @param[in,out] pUTF8Str the text; each byte skipped is overwritten with a
 *   zero byte.
 * @return the first byte that is not trimmed, or null for a null text.
 */
ZKVQAT_API char* UTF8ltrim(char* pUTF8Str);

/**
 * @brief Trims the end of a text, overwriting each trailing byte trimmed
 * with a zero byte.
 * @param[in,out] pUTF8Str the text.
 * @return pUTF8Str (null for a null text).
 */
ZKVQAT_API char* UTF8rtrim(char* pUTF8Str);

/**
 * @brief Copies a text to the heap and tells its size.
 * @param[in] pUTF8Str the text.
 * @param[out] pSize when not null: the copy's size (length + 1), or 0 with
 *   a null result.
 * @return the copy from malloc (release it with free), or null for a null
 *   text or no memory.
 */
ZKVQAT_API char* UTF8Strdupn(const char* pUTF8Str, uint32_t* pSize);

/**
 * @brief Copies a text to the heap: UTF8Strdupn() without the size.
 * @param[in] pUTF8Str the text.
 * @return the copy from malloc (release it with free), or null.
 */
ZKVQAT_API char* UTF8Strdup(const char* pUTF8Str);

/**
 * @brief Compares at most count bytes with A to Z folded to a to z (no other
 * folding).
 * @param[in] pUTF8Str1, pUTF8Str2 the texts.
 * @param[in] count the most bytes to compare.
 * @return 0 for count 0; else the signed difference of the last two folded
 *   bytes compared (compared as unsigned values, stopping at the first
 *   difference, at the end of the first text or after count bytes).
 */
ZKVQAT_API int32_t UTF8Strnicmp(const char* pUTF8Str1, const char* pUTF8Str2, uint32_t count);

/** @} */

/**
 * @name Hexadecimal text
 *
 * All hexadecimal output is upper case.  The hex dump has 81 characters per
 * 16 bytes of data: the offset as 0x and eight digits, a colon and a space;
 * the bytes as two digits each, separated by spaces, with a colon instead
 * of the space before bytes 4, 8 and 12; three spaces; the bytes 0x20 to
 * 0x7A as themselves and the others as full stops; a space; carriage return
 * and line feed.  A last, shorter line keeps the full width.
 * @{
 */

/**
 * @brief Appends the hex dump of data to a sized UTF-8 string.
 * @param[in,out] pSSUTF8Str the sized string.
 * @param[in] pData the data; null appends nothing.
 * @param[in] dataLen its length in bytes; 0 appends nothing.
 * @param[in] baseOffset the offset shown for the first byte.
 * @retval SM_STATUS_SUCCESS appended (or nothing to append).
 * @retval SM_STATUS_UNSUCCESSFUL an append failed (the record is not
 *   allocated, or it could not grow); the string is left as it was.
 */
ZKVQAT_API int32_t BufToSSUTF8Str(SSUTF8Str* pSSUTF8Str, const void* pData, uint32_t dataLen,
                                  uint32_t baseOffset);

/**
 * @brief Appends the hex dump of data to a sized UCS-2 string.
 * @param[in,out] pSSUCS2Str the sized string.
 * @param[in] pData the data.
 * @param[in] dataLen its length in bytes.
 * @param[in] baseOffset the offset shown for the first byte.
 * @retval SM_STATUS_SUCCESS appended.
 * @retval SM_STATUS_NO_MEMORY the dump's working string cannot be had.
 * @retval SM_STATUS_UNSUCCESSFUL the dump failed, the record is not
 *   allocated, or the dump could not be appended.
 */
ZKVQAT_API int32_t BufToSSUCS2Str(SSUCS2Str* pSSUCS2Str, const void* pData, uint32_t dataLen,
                                  uint32_t baseOffset);

/**
 * @brief The hex dump of data as a text of its own.
 * @param[in] pData the data.
 * @param[in,out] pSize the data's length on entry; on success the text's
 *   length + 1 (untouched on failure).
 * @param[in] baseOffset the offset shown for the first byte.
 * @return the text from malloc (release it with free), or null.
 */
ZKVQAT_API char* BinaryToUTF8HexDump(const void* pData, uint32_t* pSize, uint32_t baseOffset);

/**
 * @brief Data as a hex list: 0x and two digits per byte, joined by commas
 * (the bytes 0x01 0xAB give 0x01,0xAB).
 * @param[in] pData the data.
 * @param[in,out] pSize the data's length n on entry; 5n (the text's length
 *   + 1) on return.
 * @return the text from malloc (release it with free), or null for a null
 *   argument, a size of 0 or no memory.
 */
ZKVQAT_API char* BinaryToUTF8HexList(const void* pData, uint32_t* pSize);

/**
 * @brief Data as plain hex digits, two per byte (the bytes 0x01 0xAB give
 * 01AB).
 * @param[in] pData the data.
 * @param[in,out] pSize the data's length n on entry; 2n (the text's length,
 *   the terminator not counted) on return.
 * @return the text from malloc (release it with free), or null for a null
 *   argument, a size of 0 or no memory.
 */
ZKVQAT_API char* BinaryToUTF8Hex(const void* pData, uint32_t* pSize);

/**
 * @brief Reads a hex list (as BinaryToUTF8HexList() writes it) back into
 * bytes.
 *
 * The list is split at its commas as strtok splits it (the commas become
 * zero bytes), but with a position of its own, so threads may read lists at
 * once; each item is read as a hexadecimal number (blanks before it and a
 * 0x are allowed) until one does not read.  Values beyond the block are
 * dropped.
 * @param[in,out] pHexList the list; changed.
 * @param[in,out] pSize on entry the list's size as BinaryToUTF8HexList()
 *   reports it, a multiple of 5 (else null, size untouched); on return the
 *   number of bytes stored.
 * @return a block of *pSize / 5 bytes from malloc (release it with free);
 *   null for a null argument, a size that is no multiple of 5, no memory,
 *   or a value above 255 (the size then 0).
 */
ZKVQAT_API uint8_t* UTF8HexListToBinary(char* pHexList, uint32_t* pSize);

/**
 * @brief Reads hex digits, two per byte, back into bytes.
 *
 * A pair that does not read ends the conversion; a last single digit is a
 * value of its own.  Values beyond the block are dropped.
 * @param[in] pHex the digits.
 * @param[in,out] pSize the text's length on entry; the number of bytes
 *   stored on return.
 * @return a block of *pSize / 2 + 1 bytes from malloc (release it with
 *   free), or null for a null argument or no memory.
 */
ZKVQAT_API uint8_t* UTF8HexToBinary(const char* pHex, uint32_t* pSize);

/** @} */

/**
 * @brief The escaped 7-bit text of a UCS-2 string.
 *
 * Tab, line feed, carriage return and backslash become a backslash and t,
 * n, r or a second backslash; the other units 0x20 to 0x7F stay as they
 * are; every other unit (surrogates and all non-ASCII units included)
 * becomes a backslash, the letter u and four lower-case hexadecimal digits.
 * @param[out] pEscStr the buffer for the text and its terminator, or null
 *   to ask for the size; with no size argument the caller guarantees the
 *   room.
 * @param[in,out] pSize when not null: the capacity in bytes on entry; the
 *   size needed (the text's length + 1) on return.
 * @param[in] pUCS2Str the string.
 * @retval SM_STATUS_SUCCESS the text is in pEscStr (when given).
 * @retval SM_STATUS_BUFFER_TOO_SMALL *pSize is smaller than the size
 *   needed, which it now holds.
 * @retval SM_STATUS_BAD_ARGUMENT pUCS2Str is null.
 * @retval SM_STATUS_UNSUCCESSFUL the working string cannot be had; pEscStr
 *   is untouched.
 */
ZKVQAT_API int32_t UCS2ToEscape(char* pEscStr, uint32_t* pSize, const uint16_t* pUCS2Str);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_CICHAR_H */
