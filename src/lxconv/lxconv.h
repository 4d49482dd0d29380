/*
 * lxconv.h - byte-string routines and character encoding conversions.
 */
#ifndef ZKVQAT_LXCONV_H
#define ZKVQAT_LXCONV_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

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

/*
 * Character encoding conversions.  Every operation returns an unsigned 32-bit
 * status code (SM_STATUS_*) and takes the output first, then its size or
 * capacity, then the input.
 *
 * The string conversions count their size argument in BYTES, also where the
 * buffer holds 16-bit units: on entry the capacity of the output, terminator
 * included; on success the size of the result, terminator included.  A null
 * output asks for the size alone.  SM_STATUS_BUFFER_TOO_SMALL leaves the size
 * argument as it was: ask with a null output, allocate, convert again.  The
 * single-character encoders count their capacity in the output's own unit.
 *
 * UTF-8 is read leniently: one to six bytes, overlong forms decode to their
 * value, following bytes are not checked for 10xxxxxx, and a zero byte inside
 * a sequence makes it malformed (so no read passes the terminator).
 */

/* Code point to one or two UTF-16 units (surrogate pair above U+FFFF). */
ZKVQAT_API uint32_t UCS4CharToUTF16Chars(uint16_t* pUTF16Buf, uint32_t* pUTF16BufSize,
                                         uint32_t ucs4Char);
/* One or two UTF-16 units to a code point; a broken pair gives the first unit and 257. */
ZKVQAT_API uint32_t UTF16CharsToUCS4Char(uint32_t* pUCS4Char, const uint16_t* pUTF16Buf);
/* Code point (up to 0x7FFFFFFF) to 1 to 6 UTF-8 bytes, no terminator. */
ZKVQAT_API uint32_t UCS4CharToUTF8Chars(char* pUTF8Buf, uint32_t* pUTF8BufSize, uint32_t ucs4Char);
/* First UTF-8 character of pUTF8Buf to a code point and its length in bytes. */
ZKVQAT_API uint32_t UTF8CharsToUCS4Char(uint32_t* pUCS4Char, const char* pUTF8Buf,
                                        uint32_t* pUTF8Len);

/* UCS-2 (read as UTF-16) string to UTF-8 string; size = bytes + 1. */
ZKVQAT_API uint32_t UCS2StrToUTF8Str(char* pUTF8Str, uint32_t* pUTF8StrSize,
                                     const uint16_t* pUCS2Str);
/* UTF-8 string to UCS-2 string (pairs above U+FFFF); size = 2 x units + 2. */
ZKVQAT_API uint32_t UTF8StrToUCS2Str(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                     const char* pUTF8Str);

/*
 * Multibyte text of the current locale to and from UCS-2, through mbsrtowcs
 * and wcsrtombs.  The library never sets a locale.  The two names of each
 * pair behave identically.  A text that does not fit the capacity fails with
 * SM_STATUS_BUFFER_TOO_SMALL and leaves the size as it was; towards the
 * locale, a capacity too small for even the first character converts no byte
 * and fails with SM_STATUS_UNSUCCESSFUL, as an invalid character does.  A null
 * input or size argument (other than with the empty text) gives
 * SM_STATUS_INVALID_PARAMETER; a work array that cannot be allocated gives
 * SM_STATUS_UNSUCCESSFUL.
 */
ZKVQAT_API uint32_t LocalToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                   const char* pLocalStr);
ZKVQAT_API uint32_t ASCIIToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                   const char* pASCIIStr);
ZKVQAT_API uint32_t UnicodeToLocal(char* pLocalStr, uint32_t* pLocalStrSize,
                                   const uint16_t* pUCS2Str);
ZKVQAT_API uint32_t UnicodeToASCII(char* pASCIIStr, uint32_t* pASCIIStrSize,
                                   const uint16_t* pUCS2Str);

/* ---- Language and locale identifiers ------------------------------------- */

/*
 * Language identifiers (numbered as LANGIDs) of the suite's ten locales:
 * "es" 0x040A, "de" 0x0407, "en_US" 0x0409, "en_GB" 0x0809, "fr" 0x040C,
 * "ja" 0x0411, "ko" 0x0812, "pt_BR" 0x0416, "zh" 0x0804, "zh_TW" 0x0404.
 * The default is "en_US", 0x0409.
 */

/* The identifier of pLocaleName, compared whole and case-sensitively, with
 * *pStatus 0; for a name not in the table (a null name included) 0x0409 with
 * *pStatus 0xFFFFFFFF.  pStatus may be null. */
ZKVQAT_API uint32_t GetLangIDFromLocaleName(const char* pLocaleName, uint32_t* pStatus);
/* The constant locale name of langID, "en_US" for an identifier not in the
 * table.  Not to be modified or freed. */
ZKVQAT_API const char* GetLocaleNameFromLangID(uint32_t langID);
/* The identifier of the locale named by the environment variable "LANG";
 * 0x0409 when it is unset or not in the table. */
ZKVQAT_API uint32_t GetLocalLanguageID(void);
/* A malloc'ed copy of the locale name of GetLocalLanguageID(); null when
 * memory runs out.  The caller frees it. */
ZKVQAT_API char* GetOSLocaleName(void);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXCONV_H */
