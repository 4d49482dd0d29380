/*
 * lxconv.h - byte-string routines and character encoding conversions.
 */
#ifndef ZKVQAT_LXCONV_H
#define ZKVQAT_LXCONV_H

#include <time.h>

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

/* ---- Numeric text ---- */

/*
 * Numbers, truth values and times as text.  The validators return
 * SM_STATUS_SUCCESS when the text passes and SM_STATUS_INVALID_PARAMETER when
 * it does not; a null or empty text never passes.  They test plain ASCII.
 *
 * The VT readers take a radix format (XLT_FORMAT_DEFAULT or _DECIMAL for
 * decimal, _OCTAL, _HEX; _BINARY and any other value are refused) and set
 * *pStatus to the check's result before reading: SM_STATUS_SUCCESS, or
 * SM_STATUS_INVALID_PARAMETER for text that fails the radix check or a
 * refused format.  The value is 0 whenever the status is not 0.  Text that
 * passes a check but holds no digit (a lone sign, "0x") reads as 0.
 *
 * The 32-bit readers saturate as the platform's 32-bit strtol and strtoul
 * do: a signed decimal text beyond the range gives INT32_MAX or INT32_MIN;
 * the unsigned and the octal and hexadecimal readings give UINT32_MAX for a
 * magnitude beyond 32 bits, and a "-" negates modulo 2^32 (so "-1" reads as
 * 4294967295).  The signed readers take octal and hexadecimal text as the
 * 32 bits of the value ("ffffffff" reads as -1).  The 64-bit readers wrap
 * modulo 2^64 in every radix.
 */

/* Every character is 0 to 9, after one leading "-" or "+" when signAllowed
 * is non-zero.  A lone sign passes. */
ZKVQAT_API uint32_t IsASCIIIntNum(const char* pStr, uint16_t signAllowed);
/* After an optional "0x" (lower-case x only), every character is 0 to 9 or a
 * to f (lowerCase non-zero) or A to F (lowerCase zero); mixed case never
 * passes.  "0x" alone passes. */
ZKVQAT_API uint32_t IsASCIIHexNum(const char* pStr, uint16_t lowerCase);
/* Every character is 0 to 7; no sign, no prefix. */
ZKVQAT_API uint32_t IsASCIIOctalNum(const char* pStr);

/* Leading white space skipped, one optional "-" or "+", then decimal digits
 * up to the first non-digit; no digits (or a null text) give 0; overflow
 * wraps modulo 2^64.  No error is reported. */
ZKVQAT_API int64_t ASCIIToSigned64(const char* pStr);
/* As ASCIIToSigned64, but only "+" is a sign: a "-" gives 0. */
ZKVQAT_API uint64_t ASCIIToUnSigned64(const char* pStr);
/* Writes the decimal text of value (a leading "-" when negative) into pBuf,
 * which holds 21 bytes; returns a pointer to the first digit (one past the
 * sign for a negative value). */
ZKVQAT_API char* Signed64ToASCII(char* pBuf, int64_t value);
/* Writes the decimal text of value into pBuf (21 bytes); returns pBuf. */
ZKVQAT_API char* UnSigned64ToASCII(char* pBuf, uint64_t value);
/* OSsnprintf(pBuf, size, "%.3f", value): the bytes stored, terminator not
 * counted; a longer text is cut to the size. */
ZKVQAT_API int32_t DoubleToASCII(char* pBuf, uint32_t size, double value);
/* The double that sscanf "%lf" reads; 0.0 when the text (or a null pointer)
 * holds no number. */
ZKVQAT_API double ASCIIToDouble(const char* pStr);
/* The local-time text of *pTime as ctime writes it (24 characters, as in
 * "Thu Jan  1 00:00:00 1970") without its line feed, into pBuf (26 bytes);
 * 0, or -1 with pBuf untouched when the time cannot be shown. */
ZKVQAT_API int32_t TimeToUTF8Str(const time_t* pTime, char* pBuf);

ZKVQAT_API int32_t ASCIIToSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus);
ZKVQAT_API uint32_t ASCIIToUnSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus);
ZKVQAT_API int64_t ASCIIToSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus);
ZKVQAT_API uint64_t ASCIIToUnSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus);
/* An integer in the format's radix as a double; any other text is read by
 * ASCIIToDouble (0.0 when it holds no number).  *pStatus is always 0. */
ZKVQAT_API double ASCIIToDoubleVT(const char* pStr, uint32_t format, uint32_t* pStatus);
/* 1 for "true", 0 for "false", in any case; any other text (a null pointer
 * included) gives 0 with *pStatus SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API uint16_t ASCIIToBoolnV(const char* pStr, uint32_t* pStatus);

/*
 * UCS-2 forms.  The writers produce the UTF-8 text and convert it with
 * UTF8StrToUCS2Str: *pSize counts bytes with the terminator, a null output
 * asks for the size; they return 0, or -1 on any failure (the size then holds
 * what UTF8StrToUCS2Str leaves in it).  The readers convert the text to ASCII
 * first; a null text, a non-ASCII character or a text without a number gives
 * 0.
 */

/* The text of ltoa with that radix. */
ZKVQAT_API int32_t UCS2Signed32ToStr(int32_t value, int32_t radix, uint16_t* pUCS2Buf,
                                     uint32_t* pSize);
/* The same as UCS2Signed32ToStr: with radix 10 values from 2^31 up are
 * written as negative numbers. */
ZKVQAT_API int32_t UCS2UnSigned32ToStr(uint32_t value, int32_t radix, uint16_t* pUCS2Buf,
                                       uint32_t* pSize);
/* The value with that many decimals ("%.<decimals>f").  -1 as well for a
 * negative count and for a text longer than 127 characters. */
ZKVQAT_API int32_t UCS2DoubleToStr(double value, int32_t decimals, uint16_t* pUCS2Buf,
                                   uint32_t* pSize);
/* The text of TimeToUTF8Str. */
ZKVQAT_API int32_t UCS2TimeToStr(const time_t* pTime, uint16_t* pUCS2Buf, uint32_t* pSize);
/* Decimal text after optional white space and sign, saturating at the
 * 32-bit limits. */
ZKVQAT_API int32_t UCS2ToSigned32(const uint16_t* pUCS2Str);
/* Decimal text; a "-" negates modulo 2^32, a magnitude beyond 32 bits gives
 * UINT32_MAX. */
ZKVQAT_API uint32_t UCS2ToUnSigned32(const uint16_t* pUCS2Str);
ZKVQAT_API int64_t UCS2ToSigned64(const uint16_t* pUCS2Str);
ZKVQAT_API uint64_t UCS2ToUnSigned64(const uint16_t* pUCS2Str);
/* The platform's strtod of the text. */
ZKVQAT_API double UCS2ToDouble(const uint16_t* pUCS2Str);

/* ---- Typed value translation ---- */

/*
 * A type code holds the value type in bits 0 to 7 and the text format in
 * bits 8 to 15; higher bits are ignored.  The format values are also the
 * radix formats of the VT readers above.
 */
#define XLT_TYPE_BOOLN 0    /* uint16_t, 1 true; "true" / "false" */
#define XLT_TYPE_S8 1       /* int8_t */
#define XLT_TYPE_S16 2      /* int16_t */
#define XLT_TYPE_S32 3      /* int32_t */
#define XLT_TYPE_S64 4      /* int64_t, written in decimal whatever the format */
#define XLT_TYPE_U8 5       /* uint8_t */
#define XLT_TYPE_U16 6      /* uint16_t */
#define XLT_TYPE_U32 7      /* uint32_t */
#define XLT_TYPE_U64 8      /* uint64_t, written in decimal whatever the format */
#define XLT_TYPE_D64 9      /* double, written "%.3f" */
#define XLT_TYPE_LANGID 10  /* uint32_t language identifier; its locale name */
#define XLT_TYPE_TIME 11    /* time_t; its local-time text, written only */
#define XLT_TYPE_BINARY 12  /* a block of bytes; hex digits, hex dump or hex list */
#define XLT_TYPE_ASTRING 13 /* UTF-8 string */
#define XLT_TYPE_USTRING 14 /* UCS-2 string, as UTF-8 text */
#define XLT_TYPE_IPADDR 15  /* uint32_t IPv4 address in network byte order */
#define XLT_TYPE_BYTES6 16  /* six bytes, twelve upper-case hex digits */

#define XLT_FORMAT_DEFAULT 0x0000
#define XLT_FORMAT_BINARY 0x0100
#define XLT_FORMAT_OCTAL 0x0200
#define XLT_FORMAT_DECIMAL 0x0300
#define XLT_FORMAT_HEX 0x0400

#define XLT_TYPE_MASK 0x00FFu
#define XLT_FORMAT_MASK 0xFF00u

/*
 * Writes the value at pValue as text.  valueSize is read by XLT_TYPE_BINARY
 * (the block's size) and XLT_TYPE_ASTRING (the bytes to copy, terminator
 * included; a string without a terminator within valueSize is read no
 * further and is terminated in the buffer, demanding valueSize + 1).
 * *pSize: the capacity on entry; on success the text's length plus 1; with
 * SM_STATUS_BUFFER_TOO_SMALL the capacity the type demands (XLT_TYPE_D64
 * demands 32, or its text's length plus 1 when that is more: a long
 * double's text is never cut).  A null pUTF8Buf writes nothing and answers
 * SM_STATUS_BUFFER_TOO_SMALL with the demand (XLT_TYPE_IPADDR refuses it
 * with SM_STATUS_BAD_ARGUMENT).  A null pValue or pSize gives
 * SM_STATUS_INVALID_PARAMETER, a type above 16 SM_STATUS_BAD_ARGUMENT.
 */
ZKVQAT_API uint32_t XLTTypeValueToUTF8(const void* pValue, uint32_t valueSize, char* pUTF8Buf,
                                       uint32_t* pSize, uint32_t typeCode);
/*
 * Reads pUTF8Str into the value at pValue.  *pSize: the capacity on entry;
 * on return the bytes the value needs or holds.  A null pValue with *pSize 0
 * asks for the size (SM_STATUS_BUFFER_TOO_SMALL with it; XLT_TYPE_USTRING
 * answers 0 and the size).  Narrow integers out of range give
 * SM_STATUS_VALUE_TOO_LARGE or SM_STATUS_VALUE_TOO_SMALL; XLT_TYPE_TIME and
 * types above 16 give SM_STATUS_BAD_ARGUMENT with *pSize 0.  Nothing is
 * stored on failure (a UCS-2 conversion may leave the characters stored
 * before the failing one).  The text is not modified.
 */
ZKVQAT_API uint32_t XLTUTF8ToTypeValue(const char* pUTF8Str, void* pValue, uint32_t* pSize,
                                       uint32_t typeCode);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXCONV_H */
