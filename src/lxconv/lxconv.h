/*
 * lxconv.h - byte-string routines and character encoding conversions.
 */
#ifndef ZKVQAT_LXCONV_H
#define ZKVQAT_LXCONV_H

#include <time.h>

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup lxconv Byte strings, encodings, language identifiers, numbers as text, typed values
 *
 * `#include <zkvqat/lxconv.h>`: byte-string routines the C library lacks,
 * the conversions between UTF-8, UCS-2 (UTF-16), code points and the
 * locale's multibyte text, the language identifiers of the suite's locales,
 * numbers, truth values and times as text, and the typed value translation
 * (XLTTypeValueToUTF8(), XLTUTF8ToTypeValue()) with its type codes.
 *
 * The encoding conversions return an unsigned 32-bit status code and take
 * the output first, then its size or capacity, then the input.  The string
 * conversions count their size argument in BYTES, also where the buffer
 * holds 16-bit units: on entry the capacity of the output, the terminator
 * included; on success the size of the result, the terminator included.  A
 * null output asks for the size alone.  #SM_STATUS_BUFFER_TOO_SMALL leaves
 * the size argument as it was: ask with a null output, allocate, convert
 * again.  The single-character encoders count their capacity in the
 * output's own unit.  UCS-2 strings are read as UTF-16: a high surrogate
 * followed by a low one is one character.
 *
 * UTF-8 is read leniently: one to six bytes, overlong forms decode to their
 * value, following bytes are not checked for the form 10xxxxxx, and a zero
 * byte inside a sequence makes it malformed (so no read passes the
 * terminator).
 *
 * Everything is reentrant: the time texts come from ctime_r, the dotted
 * addresses from a writer of the library's own, and the hex lists are split
 * with strtok_r.  The locale conversions depend on the process's locale,
 * which the library never sets.
 * @{
 */

/**
 * @name Byte-string routines
 *
 * Strings are zero-terminated; no routine checks its pointers.
 * @{
 */

/**
 * @brief Writes a 32-bit value as text in a radix.
 *
 * Radix 2 writes the binary digits of dec2bin() (the 32 bits of the two's
 * complement), 8 octal and 16 lower-case hexadecimal digits of the 32 bits
 * taken unsigned (no prefix), 10 and every other radix signed decimal.
 * @param[in] value the value.
 * @param[out] buf the buffer: 33 bytes for radix 2, 12 for the others.
 * @param[in] radix 2, 8, 10 or 16.
 * @return the number of characters stored, the terminator not counted.
 */
ZKVQAT_API int32_t ltoa(int32_t value, char* buf, int32_t radix);

/**
 * @brief Writes the binary digits of a value, most significant first,
 * without leading zeros (0 for zero), and a terminator.
 * @param[out] buf the buffer, 33 bytes.
 * @param[in] value the value.
 * @return the number of digits stored.
 */
ZKVQAT_API int32_t dec2bin(char* buf, uint32_t value);

/**
 * @brief Reverses the bytes of a string in place.
 * @param[in,out] s the string.
 * @return s.
 */
ZKVQAT_API char* strrev(char* s);

/**
 * @brief Maps each byte of a string in place through the current locale's
 * toupper.
 * @param[in,out] s the string.
 * @return s.
 */
ZKVQAT_API char* strupr(char* s);

/**
 * @brief Maps each byte of a string in place through the current locale's
 * tolower.
 * @param[in,out] s the string.
 * @return s.
 */
ZKVQAT_API char* strlwr(char* s);

/** @} */

/**
 * @name Character encoding conversions
 * @{
 */

/**
 * @brief A code point as one UTF-16 unit, or two (a surrogate pair) above
 * U+FFFF.  The values 0xD800 to 0xDFFF are stored as they are.
 * @param[out] pUTF16Buf the units, or null to ask for their number.
 * @param[in,out] pUTF16BufSize the capacity in units on entry; the number
 *   of units needed or stored (1 or 2) on success.
 * @param[in] ucs4Char the code point.
 * @retval SM_STATUS_SUCCESS stored, or counted.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the units do not fit; nothing is
 *   stored.
 * @retval SM_STATUS_BAD_OBJECT the code point is above 0x10FFFF.
 */
ZKVQAT_API uint32_t UCS4CharToUTF16Chars(uint16_t* pUTF16Buf, uint32_t* pUTF16BufSize,
                                         uint32_t ucs4Char);

/**
 * @brief One UTF-16 unit, or a surrogate pair, as a code point.
 *
 * The caller knows from the first unit whether two were read.
 * @param[out] pUCS4Char the code point; on failure the first unit's value.
 * @param[in] pUTF16Buf the unit or units.
 * @retval SM_STATUS_SUCCESS decoded (a zero unit gives 0).
 * @retval SM_STATUS_BAD_OBJECT a low surrogate first, or a high surrogate
 *   not followed by a low one.
 */
ZKVQAT_API uint32_t UTF16CharsToUCS4Char(uint32_t* pUCS4Char, const uint16_t* pUTF16Buf);

/**
 * @brief A code point (up to 0x7FFFFFFF) as 1 to 6 UTF-8 bytes, without a
 * terminator.  Surrogate values are encoded like any other.
 * @param[out] pUTF8Buf the bytes, or null to ask for their number.
 * @param[in,out] pUTF8BufSize the capacity in bytes on entry; the number of
 *   bytes needed or stored on success.
 * @param[in] ucs4Char the code point.
 * @retval SM_STATUS_SUCCESS stored, or counted.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the bytes do not fit; nothing is
 *   stored.
 * @retval SM_STATUS_BAD_OBJECT the code point is above 0x7FFFFFFF.
 */
ZKVQAT_API uint32_t UCS4CharToUTF8Chars(char* pUTF8Buf, uint32_t* pUTF8BufSize, uint32_t ucs4Char);

/**
 * @brief The first UTF-8 character of a text as a code point.
 * @param[out] pUCS4Char the code point (0 first, whatever follows).
 * @param[in] pUTF8Buf the text.
 * @param[out] pUTF8Len the character's length in bytes.
 * @retval SM_STATUS_SUCCESS decoded (a zero byte gives 0 with length 1).
 * @retval SM_STATUS_BAD_OBJECT no lead byte of the forms of one to six
 *   bytes, or a zero byte within the sequence.
 */
ZKVQAT_API uint32_t UTF8CharsToUCS4Char(uint32_t* pUCS4Char, const char* pUTF8Buf,
                                        uint32_t* pUTF8Len);

/**
 * @brief A UCS-2 string, read as UTF-16, as a UTF-8 string.
 *
 * On a failure the buffer holds the characters stored before it, without a
 * terminator, and the size is as given.
 * @param[out] pUTF8Str the buffer, or null to ask for the size.
 * @param[in,out] pUTF8StrSize the capacity in bytes on entry; the UTF-8
 *   size, bytes + 1, on success.
 * @param[in] pUCS2Str the string.
 * @retval SM_STATUS_SUCCESS converted, or measured.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the text and its terminator do not
 *   fit.
 * @retval SM_STATUS_BAD_OBJECT an unpaired surrogate.
 * @retval SM_STATUS_INVALID_PARAMETER pUCS2Str or pUTF8StrSize is null.
 */
ZKVQAT_API uint32_t UCS2StrToUTF8Str(char* pUTF8Str, uint32_t* pUTF8StrSize,
                                     const uint16_t* pUCS2Str);

/**
 * @brief A UTF-8 string as a UCS-2 string, code points above U+FFFF as
 * surrogate pairs.
 *
 * On a failure the buffer holds the units stored before it, without a
 * terminator, and the size is as given.
 * @param[out] pUCS2Str the buffer, or null to ask for the size.
 * @param[in,out] pUCS2StrSize the capacity in bytes on entry; 2 x units + 2
 *   on success.
 * @param[in] pUTF8Str the string.
 * @retval SM_STATUS_SUCCESS converted, or measured.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the units and the zero unit do not
 *   fit.
 * @retval SM_STATUS_BAD_OBJECT a malformed sequence, or a code point above
 *   0x10FFFF.
 * @retval SM_STATUS_INVALID_PARAMETER pUTF8Str or pUCS2StrSize is null.
 */
ZKVQAT_API uint32_t UTF8StrToUCS2Str(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                     const char* pUTF8Str);

/** @} */

/**
 * @name The locale's multibyte text
 *
 * Multibyte text of the process's current locale to and from UCS-2, through
 * mbsrtowcs and wcsrtombs.  The library never sets a locale, so in a
 * process that kept the default one only 7-bit ASCII converts.  The two
 * names of each pair behave identically.  Towards UCS-2 each character is
 * stored as its low 16 bits (no surrogates); towards the locale each unit
 * is a character of its own (a UTF-8 locale rejects surrogate halves).
 * @{
 */

/**
 * @brief Multibyte text of the locale as a UCS-2 string.
 * @param[out] pUCS2Str the buffer, or null to ask for the size.
 * @param[in,out] pUCS2StrSize the capacity in bytes on entry (0 asks for
 *   the size); 2 x units + 2 on success.
 * @param[in] pLocalStr the text.
 * @retval SM_STATUS_SUCCESS converted, or measured (an empty text gives the
 *   zero unit and size 2 whatever the other arguments).
 * @retval SM_STATUS_BUFFER_TOO_SMALL the text does not fit; the size is as
 *   given.
 * @retval SM_STATUS_UNSUCCESSFUL a sequence invalid in the locale, or no
 *   memory for the work array.
 * @retval SM_STATUS_INVALID_PARAMETER pLocalStr or pUCS2StrSize is null.
 */
ZKVQAT_API uint32_t LocalToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                   const char* pLocalStr);

/**
 * @brief LocalToUnicode(), for callers that know their text to be ASCII.
 * @param[out] pUCS2Str the buffer, or null to ask for the size.
 * @param[in,out] pUCS2StrSize the capacity in bytes; the size on success.
 * @param[in] pASCIIStr the text.
 * @return as LocalToUnicode().
 */
ZKVQAT_API uint32_t ASCIIToUnicode(uint16_t* pUCS2Str, uint32_t* pUCS2StrSize,
                                   const char* pASCIIStr);

/**
 * @brief A UCS-2 string as multibyte text of the locale.
 * @param[out] pLocalStr the buffer, or null to ask for the size.
 * @param[in,out] pLocalStrSize the capacity in bytes on entry (0 asks for
 *   the size); bytes + 1 on success.
 * @param[in] pUCS2Str the string.
 * @retval SM_STATUS_SUCCESS converted, or measured (an empty string gives
 *   the zero byte and size 1 whatever the other arguments).
 * @retval SM_STATUS_BUFFER_TOO_SMALL the text does not fit: the buffer
 *   holds the whole characters that fit, without a terminator.
 * @retval SM_STATUS_UNSUCCESSFUL a unit the locale cannot write, a capacity
 *   too small for the first character, or no memory for the work array.
 * @retval SM_STATUS_INVALID_PARAMETER pUCS2Str or pLocalStrSize is null.
 */
ZKVQAT_API uint32_t UnicodeToLocal(char* pLocalStr, uint32_t* pLocalStrSize,
                                   const uint16_t* pUCS2Str);

/**
 * @brief UnicodeToLocal(), for callers that know their text to be ASCII.
 * @param[out] pASCIIStr the buffer, or null to ask for the size.
 * @param[in,out] pASCIIStrSize the capacity in bytes; the size on success.
 * @param[in] pUCS2Str the string.
 * @return as UnicodeToLocal().
 */
ZKVQAT_API uint32_t UnicodeToASCII(char* pASCIIStr, uint32_t* pASCIIStrSize,
                                   const uint16_t* pUCS2Str);

/** @} */

/**
 * @name Language and locale identifiers
 *
 * The language identifiers (numbered as LANGIDs) of the suite's ten
 * locales: es 0x040A, de 0x0407, en_US 0x0409, en_GB 0x0809, fr 0x040C, ja
 * 0x0411, ko 0x0812, pt_BR 0x0416, zh 0x0804, zh_TW 0x0404.  The default
 * is en_US, 0x0409, in both directions.
 * @{
 */

/**
 * @brief The identifier of a locale name, compared whole and
 * case-sensitively (a name with an encoding, as en_US.UTF-8, is not in the
 * table).
 * @param[in] pLocaleName the name; may be null.
 * @param[out] pStatus when not null: 0 for a name of the table, 0xFFFFFFFF
 *   for any other (a null name included).
 * @return the identifier; 0x0409 for a name not in the table.
 */
ZKVQAT_API uint32_t GetLangIDFromLocaleName(const char* pLocaleName, uint32_t* pStatus);

/**
 * @brief The locale name of an identifier.
 * @param[in] langID the identifier.
 * @return the constant name (not to be modified or freed); en_US for an
 *   identifier not in the table.
 */
ZKVQAT_API const char* GetLocaleNameFromLangID(uint32_t langID);

/**
 * @brief The identifier of the machine's locale, the one the environment
 * variable LANG names.
 * @return its identifier; 0x0409 when LANG is unset or not in the table.
 */
ZKVQAT_API uint32_t GetLocalLanguageID(void);

/**
 * @brief The locale name of GetLocalLanguageID(), as a copy.
 * @return the copy from malloc (release it with free); null when memory
 *   runs out.
 */
ZKVQAT_API char* GetOSLocaleName(void);

/** @} */

/**
 * @name Numbers, truth values and times as text
 *
 * The validators return #SM_STATUS_SUCCESS when the text passes and
 * #SM_STATUS_INVALID_PARAMETER when it does not; a null or empty text never
 * passes.  They test plain ASCII.
 *
 * The VT readers take a radix format (#XLT_FORMAT_DEFAULT or
 * #XLT_FORMAT_DECIMAL for decimal, #XLT_FORMAT_OCTAL, #XLT_FORMAT_HEX;
 * #XLT_FORMAT_BINARY and any other value are refused) and set *pStatus to
 * the check's result before reading: #SM_STATUS_SUCCESS, or
 * #SM_STATUS_INVALID_PARAMETER for text that fails the radix check or a
 * refused format.  The value is 0 whenever the status is not 0.  Text that
 * passes a check but holds no digit (a lone sign, 0x) reads as 0.
 *
 * The 32-bit readers saturate as the C library's 32-bit strtol and strtoul
 * do: a signed decimal text beyond the range gives INT32_MAX or INT32_MIN;
 * the unsigned and the octal and hexadecimal readings give UINT32_MAX for a
 * magnitude beyond 32 bits, and a minus sign negates modulo 2^32 (so -1
 * reads as 4294967295).  The signed readers take octal and hexadecimal text
 * as the 32 bits of the value (ffffffff reads as -1).  The 64-bit readers
 * wrap modulo 2^64 in every radix.
 * @{
 */

/**
 * @brief Whether a text is a decimal integer: every character 0 to 9, after
 * one leading minus or plus sign when signs are allowed.  A lone sign
 * passes.
 * @param[in] pStr the text.
 * @param[in] signAllowed non-zero: one leading sign is allowed.
 * @retval SM_STATUS_SUCCESS it passes.
 * @retval SM_STATUS_INVALID_PARAMETER it does not (or is null or empty).
 */
ZKVQAT_API uint32_t IsASCIIIntNum(const char* pStr, uint16_t signAllowed);

/**
 * @brief Whether a text is a hexadecimal integer in one case.
 *
 * After an optional 0x (lower-case x only), every character must be 0 to 9
 * or a to f (lower case) or A to F (upper case); mixed case never passes.
 * 0x alone passes.
 * @param[in] pStr the text.
 * @param[in] lowerCase non-zero: the digits a to f; zero: A to F.
 * @retval SM_STATUS_SUCCESS it passes.
 * @retval SM_STATUS_INVALID_PARAMETER it does not (or is null or empty).
 */
ZKVQAT_API uint32_t IsASCIIHexNum(const char* pStr, uint16_t lowerCase);

/**
 * @brief Whether a text is an octal integer: every character 0 to 7, no
 * sign, no prefix.
 * @param[in] pStr the text.
 * @retval SM_STATUS_SUCCESS it passes.
 * @retval SM_STATUS_INVALID_PARAMETER it does not (or is null or empty).
 */
ZKVQAT_API uint32_t IsASCIIOctalNum(const char* pStr);

/**
 * @brief Reads a signed decimal 64-bit integer: leading white space
 * skipped, one optional sign, then the digits up to the first non-digit.
 * @param[in] pStr the text; may be null.
 * @return the value, wrapped modulo 2^64; 0 without digits (or for a null
 *   text).  No error is reported.
 */
ZKVQAT_API int64_t ASCIIToSigned64(const char* pStr);

/**
 * @brief Reads an unsigned decimal 64-bit integer as ASCIIToSigned64(), but
 * only a plus sign is a sign: a minus sign gives 0.
 * @param[in] pStr the text; may be null.
 * @return the value, wrapped modulo 2^64; 0 without digits.
 */
ZKVQAT_API uint64_t ASCIIToUnSigned64(const char* pStr);

/**
 * @brief Writes the decimal text of a signed 64-bit value, with a leading
 * minus sign when negative.
 * @param[out] pBuf the buffer, 21 bytes.
 * @param[in] value the value.
 * @return the first digit: pBuf, or one past the sign for a negative value.
 */
ZKVQAT_API char* Signed64ToASCII(char* pBuf, int64_t value);

/**
 * @brief Writes the decimal text of an unsigned 64-bit value.
 * @param[out] pBuf the buffer, 21 bytes.
 * @param[in] value the value.
 * @return pBuf.
 */
ZKVQAT_API char* UnSigned64ToASCII(char* pBuf, uint64_t value);

/**
 * @brief Writes a double with three decimals: OSsnprintf() with the format
 * \%.3f.
 * @param[out] pBuf the buffer.
 * @param[in] size its size in bytes; a longer text is cut to it.
 * @param[in] value the value.
 * @return the number of bytes stored, the terminator not counted.
 */
ZKVQAT_API int32_t DoubleToASCII(char* pBuf, uint32_t size, double value);

/**
 * @brief Reads a double as sscanf with \%lf reads it (so in the caller's
 * locale).
 * @param[in] pStr the text; may be null.
 * @return the value; 0.0 when the text holds no number.
 */
ZKVQAT_API double ASCIIToDouble(const char* pStr);

/**
 * @brief The local-time text of a time, as ctime writes it (24 characters,
 * as in Thu Jan  1 00:00:00 1970), without its line feed.
 *
 * Uses ctime_r, so no result area is shared with other threads.
 * @param[in] pTime the time.
 * @param[out] pBuf the buffer, 26 bytes; untouched on failure.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_UNSUCCESSFUL the time cannot be shown.
 */
ZKVQAT_API int32_t TimeToUTF8Str(const time_t* pTime, char* pBuf);

/**
 * @brief Reads a signed 32-bit integer in a radix format, checked first.
 * @param[in] pStr the text.
 * @param[in] format the radix format (see above).
 * @param[out] pStatus #SM_STATUS_SUCCESS, or #SM_STATUS_INVALID_PARAMETER
 *   for text that fails the check or a refused format.
 * @return the value (saturated as strtol); 0 when the status is not 0.
 */
ZKVQAT_API int32_t ASCIIToSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus);

/**
 * @brief Reads an unsigned 32-bit integer in a radix format, checked first.
 * @param[in] pStr the text.
 * @param[in] format the radix format.
 * @param[out] pStatus #SM_STATUS_SUCCESS or #SM_STATUS_INVALID_PARAMETER.
 * @return the value (saturated as strtoul, a minus sign negating modulo
 *   2^32); 0 when the status is not 0.
 */
ZKVQAT_API uint32_t ASCIIToUnSigned32VT(const char* pStr, uint32_t format, uint32_t* pStatus);

/**
 * @brief Reads a signed 64-bit integer in a radix format, checked first.
 * @param[in] pStr the text.
 * @param[in] format the radix format.
 * @param[out] pStatus #SM_STATUS_SUCCESS or #SM_STATUS_INVALID_PARAMETER.
 * @return the value, wrapped modulo 2^64; 0 when the status is not 0.
 */
ZKVQAT_API int64_t ASCIIToSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus);

/**
 * @brief Reads an unsigned 64-bit integer in a radix format, checked first
 * (in decimal a minus sign gives 0).
 * @param[in] pStr the text.
 * @param[in] format the radix format.
 * @param[out] pStatus #SM_STATUS_SUCCESS or #SM_STATUS_INVALID_PARAMETER.
 * @return the value, wrapped modulo 2^64; 0 when the status is not 0.
 */
ZKVQAT_API uint64_t ASCIIToUnSigned64VT(const char* pStr, uint32_t format, uint32_t* pStatus);

/**
 * @brief Reads a double: an integer in the format's radix, or else any text
 * ASCIIToDouble() reads.
 * @param[in] pStr the text.
 * @param[in] format the radix format of the integer reading.
 * @param[out] pStatus always #SM_STATUS_SUCCESS: this reader never fails.
 * @return the value; 0.0 when the text holds no number.
 */
ZKVQAT_API double ASCIIToDoubleVT(const char* pStr, uint32_t format, uint32_t* pStatus);

/**
 * @brief Reads a truth value: true or false, in any case.
 * @param[in] pStr the text; may be null.
 * @param[out] pStatus #SM_STATUS_SUCCESS, or #SM_STATUS_INVALID_PARAMETER
 *   for any other text (a null pointer included).
 * @return 1 for true, 0 for false and for any other text.
 */
ZKVQAT_API uint16_t ASCIIToBoolnV(const char* pStr, uint32_t* pStatus);

/** @} */

/**
 * @name Numbers and times as UCS-2 text
 *
 * The writers produce the UTF-8 text and convert it with
 * UTF8StrToUCS2Str(), whose size rules apply: *pSize counts bytes with the
 * terminator, and a null output asks for the size.  They return 0, or -1 on
 * any failure (the size then holds what UTF8StrToUCS2Str() leaves in it).
 * The readers convert the text to ASCII first; a null text, a non-ASCII
 * character or a text without a number gives 0.
 * @{
 */

/**
 * @brief The text of ltoa() in a radix, as UCS-2.
 * @param[in] value the value.
 * @param[in] radix 2, 8, 10 or 16 (others: decimal).
 * @param[out] pUCS2Buf the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity in bytes; the size of the text on
 *   success.
 * @retval SM_STATUS_SUCCESS written, or measured.
 * @retval SM_STATUS_UNSUCCESSFUL the buffer is too small or the conversion
 *   failed.
 */
ZKVQAT_API int32_t UCS2Signed32ToStr(int32_t value, int32_t radix, uint16_t* pUCS2Buf,
                                     uint32_t* pSize);

/**
 * @brief The same as UCS2Signed32ToStr(): with radix 10, values from 2^31 up
 * are written as negative numbers.
 * @param[in] value the value.
 * @param[in] radix 2, 8, 10 or 16 (others: decimal).
 * @param[out] pUCS2Buf the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity in bytes; the size of the text on
 *   success.
 * @retval SM_STATUS_SUCCESS written, or measured.
 * @retval SM_STATUS_UNSUCCESSFUL the buffer is too small or the conversion
 *   failed.
 */
ZKVQAT_API int32_t UCS2UnSigned32ToStr(uint32_t value, int32_t radix, uint16_t* pUCS2Buf,
                                       uint32_t* pSize);

/**
 * @brief A double with a number of decimals (as \%.2f for 2), as UCS-2.
 * @param[in] value the value.
 * @param[in] decimals the number of decimals, 0 or more.
 * @param[out] pUCS2Buf the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity in bytes; the size of the text on
 *   success.
 * @retval SM_STATUS_SUCCESS written, or measured.
 * @retval SM_STATUS_UNSUCCESSFUL a negative count of decimals, a text
 *   longer than 127 characters, a buffer too small or a failed conversion.
 */
ZKVQAT_API int32_t UCS2DoubleToStr(double value, int32_t decimals, uint16_t* pUCS2Buf,
                                   uint32_t* pSize);

/**
 * @brief The text of TimeToUTF8Str(), as UCS-2.
 * @param[in] pTime the time.
 * @param[out] pUCS2Buf the buffer, or null to ask for the size.
 * @param[in,out] pSize the capacity in bytes; the size of the text on
 *   success.
 * @retval SM_STATUS_SUCCESS written, or measured.
 * @retval SM_STATUS_UNSUCCESSFUL the time cannot be shown, the buffer is
 *   too small or the conversion failed.
 */
ZKVQAT_API int32_t UCS2TimeToStr(const time_t* pTime, uint16_t* pUCS2Buf, uint32_t* pSize);

/**
 * @brief Reads a signed decimal 32-bit integer from UCS-2 text (white space
 * and a sign allowed before it).
 * @param[in] pUCS2Str the text.
 * @return the value, saturated at the 32-bit limits; 0 without a number.
 */
ZKVQAT_API int32_t UCS2ToSigned32(const uint16_t* pUCS2Str);

/**
 * @brief Reads an unsigned decimal 32-bit integer from UCS-2 text.
 * @param[in] pUCS2Str the text.
 * @return the value (a minus sign negates modulo 2^32, a magnitude beyond
 *   32 bits gives UINT32_MAX); 0 without a number.
 */
ZKVQAT_API uint32_t UCS2ToUnSigned32(const uint16_t* pUCS2Str);

/**
 * @brief ASCIIToSigned64() of UCS-2 text.
 * @param[in] pUCS2Str the text.
 * @return the value; 0 without a number.
 */
ZKVQAT_API int64_t UCS2ToSigned64(const uint16_t* pUCS2Str);

/**
 * @brief ASCIIToUnSigned64() of UCS-2 text.
 * @param[in] pUCS2Str the text.
 * @return the value; 0 without a number.
 */
ZKVQAT_API uint64_t UCS2ToUnSigned64(const uint16_t* pUCS2Str);

/**
 * @brief The C library's strtod of UCS-2 text.
 * @param[in] pUCS2Str the text.
 * @return the value; 0.0 without a number.
 */
ZKVQAT_API double UCS2ToDouble(const uint16_t* pUCS2Str);

/** @} */

/**
 * @name Type codes of the typed value translation
 *
 * A type code holds the value type in bits 0 to 7 and the text format in
 * bits 8 to 15; higher bits are ignored.  The format values are also the
 * radix formats of the VT readers.  Signed values are widened to 32 bits
 * with their sign before they are written, so a negative value in octal,
 * hexadecimal or binary shows all 32 bits.
 * @{
 */
/** A uint16_t, 1 true and anything else false; written true or false. */
#define XLT_TYPE_BOOLN 0
#define XLT_TYPE_S8 1      /**< An int8_t. */
#define XLT_TYPE_S16 2     /**< An int16_t. */
#define XLT_TYPE_S32 3     /**< An int32_t. */
#define XLT_TYPE_S64 4     /**< An int64_t, written in decimal whatever the format. */
#define XLT_TYPE_U8 5      /**< A uint8_t. */
#define XLT_TYPE_U16 6     /**< A uint16_t. */
#define XLT_TYPE_U32 7     /**< A uint32_t. */
#define XLT_TYPE_U64 8     /**< A uint64_t, written in decimal whatever the format. */
#define XLT_TYPE_D64 9     /**< A double, written with three decimals. */
#define XLT_TYPE_LANGID 10 /**< A uint32_t language identifier, written as its locale name. */
#define XLT_TYPE_TIME 11   /**< A time_t, written as its local-time text; not read. */
/** A block of bytes: hex digits (#XLT_FORMAT_DEFAULT), a hex dump (#XLT_FORMAT_BINARY,
 *  written only) or a hex list (#XLT_FORMAT_HEX). */
#define XLT_TYPE_BINARY 12
#define XLT_TYPE_ASTRING 13 /**< A UTF-8 string. */
#define XLT_TYPE_USTRING 14 /**< A UCS-2 string, as UTF-8 text. */
#define XLT_TYPE_IPADDR 15  /**< A uint32_t IPv4 address in network byte order, as dotted text. */
#define XLT_TYPE_BYTES6 16  /**< Six bytes, as twelve upper-case hex digits. */

/** Integers in decimal; blocks as hex digits. */
#define XLT_FORMAT_DEFAULT 0x0000
/** Integers in binary digits (written only); blocks as a hex dump (written only). */
#define XLT_FORMAT_BINARY 0x0100
#define XLT_FORMAT_OCTAL 0x0200   /**< Integers in octal; not for blocks. */
#define XLT_FORMAT_DECIMAL 0x0300 /**< Integers in decimal; not for blocks. */
/** Integers in hexadecimal, written with 0x (not for 0); blocks as a hex list. */
#define XLT_FORMAT_HEX 0x0400

#define XLT_TYPE_MASK 0x00FFu   /**< The bits of a type code that hold the type. */
#define XLT_FORMAT_MASK 0xFF00u /**< The bits of a type code that hold the format. */
/** @} */

/**
 * @name Typed value translation
 * @{
 */

/**
 * @brief Writes a typed value as UTF-8 text.
 *
 * Each type demands a capacity (as much as its longest text needs): 5 for
 * true and 6 for false, 17 for the signed and 16 for the unsigned narrow
 * integers (33 in binary digits), 33 for #XLT_TYPE_S64, 32 for
 * #XLT_TYPE_U64 and #XLT_TYPE_D64 (or a double's text length plus 1 when
 * that is more: such a text is never cut), 16 for #XLT_TYPE_LANGID, 64 for
 * #XLT_TYPE_TIME, the text's length plus 1 for #XLT_TYPE_BINARY, the
 * value's size for #XLT_TYPE_ASTRING, 13 for #XLT_TYPE_BYTES6, and what the
 * conversion demands for #XLT_TYPE_USTRING and #XLT_TYPE_IPADDR.  Nothing
 * is written on a failure.
 * @param[in] pValue the value, of the type given.
 * @param[in] valueSize the value's size in bytes, read by #XLT_TYPE_BINARY
 *   (the block's size) and #XLT_TYPE_ASTRING (the bytes to copy, the
 *   terminator included; a string without a terminator within valueSize is
 *   read no further and terminated in the buffer, demanding valueSize + 1).
 * @param[out] pUTF8Buf the buffer, or null to ask for the demand.
 * @param[in,out] pSize the capacity on entry; on success the text's length
 *   plus 1; with #SM_STATUS_BUFFER_TOO_SMALL the capacity the type demands.
 * @param[in] typeCode the type and format.
 * @retval SM_STATUS_SUCCESS written.
 * @retval SM_STATUS_BUFFER_TOO_SMALL the capacity is below the demand, now
 *   in *pSize (also the answer to a null buffer).
 * @retval SM_STATUS_INVALID_PARAMETER pValue or pSize is null.
 * @retval SM_STATUS_BAD_ARGUMENT a type above 16, a block in a format other
 *   than default, binary or hex, or a null buffer for #XLT_TYPE_IPADDR.
 * @retval SM_STATUS_NOT_READY an address while network identity is not
 *   attached.
 * @retval SM_STATUS_NO_MEMORY no work block for #XLT_TYPE_BYTES6.
 * @retval SM_STATUS_UNSUCCESSFUL no hex text for a block (a size of 0, no
 *   memory), or a time that cannot be shown.
 * @return otherwise the status of the UCS-2 conversion (UCS2StrToUTF8Str())
 *   or of the address writer (IPAddrNetworkToASCII()).
 */
ZKVQAT_API uint32_t XLTTypeValueToUTF8(const void* pValue, uint32_t valueSize, char* pUTF8Buf,
                                       uint32_t* pSize, uint32_t typeCode);

/**
 * @brief Reads UTF-8 text as a typed value.
 *
 * The fixed-size types demand their width (2 for a truth value, 1, 2, 4 or
 * 8 for the integers, 8 for a double, 4 for a language identifier and an
 * address); the blocks the number of bytes the text decodes to (the hex
 * list decoder splits a copy of the text); a UTF-8 string the text's length
 * plus 1; a UCS-2 string what UTF8StrToUCS2Str() needs.  Nothing is stored
 * on a failure (a UCS-2 conversion may leave the characters stored before
 * the failing one).  The text is not modified.
 * @param[in] pUTF8Str the text.
 * @param[out] pValue the value, or null with *pSize 0 to ask for the size.
 * @param[in,out] pSize the capacity on entry; on return the bytes the value
 *   needs or holds (0 for #XLT_TYPE_TIME and types above 16).
 * @param[in] typeCode the type, and the format its reader takes.
 * @retval SM_STATUS_SUCCESS stored (a query for #XLT_TYPE_USTRING answers 0
 *   and the size).
 * @retval SM_STATUS_BUFFER_TOO_SMALL the capacity is below the demand, now
 *   in *pSize (also the answer to a size query).
 * @retval SM_STATUS_INVALID_PARAMETER a null text or size, a null value
 *   with a size other than 0, text that fails the radix check, a truth
 *   value that is neither true nor false.
 * @retval SM_STATUS_VALUE_TOO_LARGE a narrow integer above its type's
 *   largest value.
 * @retval SM_STATUS_VALUE_TOO_SMALL a narrow signed integer below its
 *   type's smallest value.
 * @retval SM_STATUS_BAD_ARGUMENT #XLT_TYPE_TIME, a type above 16, a block in
 *   a format other than default or hex.
 * @retval SM_STATUS_BAD_OBJECT malformed text for #XLT_TYPE_USTRING.
 * @retval SM_STATUS_NOT_READY an address while network identity is not
 *   attached.
 * @retval SM_STATUS_UNSUCCESSFUL a locale name not in the table, text that
 *   decodes to no byte, or text that is no dotted address.
 */
ZKVQAT_API uint32_t XLTUTF8ToTypeValue(const char* pUTF8Str, void* pValue, uint32_t* pSize,
                                       uint32_t typeCode);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXCONV_H */
