/*
 * cichar.h - UCS-2 string routines under their public names, sized strings, hex and escaped text.
 */
#ifndef ZKVQAT_CICHAR_H
#define ZKVQAT_CICHAR_H

#include "vqatsuptmod.h"
#include "lxstring.h"
#include "lxconv.h"

ZKVQAT_BEGIN_DECLS

/*
 * The public names of the UCS-2 string routines of lxstring.h: each forwards
 * its arguments unchanged to the Uni_ routine of the same name and returns its
 * result.
 */
ZKVQAT_API int32_t UCS2Strlen(const uint16_t* s);
ZKVQAT_API uint16_t* UCS2Strcpy(uint16_t* dst, const uint16_t* src);
ZKVQAT_API uint16_t* UCS2Strncpy(uint16_t* dst, const uint16_t* src, uint32_t n);
ZKVQAT_API uint16_t* UCS2Strcat(uint16_t* dst, const uint16_t* src);
ZKVQAT_API uint16_t* UCS2Strncat(uint16_t* dst, const uint16_t* src, uint32_t n);
ZKVQAT_API uint32_t UCS2Strcmp(const uint16_t* a, const uint16_t* b);
ZKVQAT_API uint16_t* UCS2Strchr(const uint16_t* s, uint16_t c);
ZKVQAT_API uint16_t* UCS2Strstr(const uint16_t* haystack, const uint16_t* needle);
ZKVQAT_API int32_t UCS2Strspn(const uint16_t* s, const uint16_t* set);
ZKVQAT_API int32_t UCS2Strcspn(const uint16_t* s, const uint16_t* set);
ZKVQAT_API uint16_t* UCS2Strtok(uint16_t* s, const uint16_t* delim);
ZKVQAT_API uint16_t* UCS2Strrev(uint16_t* s);
ZKVQAT_API uint16_t* UCS2Strset(uint16_t* s, uint16_t c);
ZKVQAT_API void UCS2Strnset(uint16_t* s, uint16_t c, uint32_t n);

/*
 * Sized strings: a heap block with its capacity and length beside it, so that
 * appends are amortised and need no scanning.  While allocated, bufSize >=
 * (strLen + 1) x unit size and the unit at strLen is zero.  The record belongs
 * to its holder; the block is released only by the Free operation.
 *
 * Growth: when an append needs more than bufSize, the block doubles while
 * bufSize <= 0xFFFFF and grows by a quarter beyond, or takes the need itself
 * when that is more.  A failed resize leaves the record as it was and is not
 * reported (compare strLen before and after).  Every append returns pStr
 * after the call: null only for a record that is not allocated, on which
 * appends do nothing.  A null source appends nothing.
 */
typedef struct SSUTF8Str {
  char* pStr;       /* zero-terminated UTF-8 text, null while not allocated */
  uint32_t bufSize; /* size of the block in bytes */
  uint32_t strLen;  /* length in bytes, terminator not counted */
} SSUTF8Str;

typedef struct SSUCS2Str {
  uint16_t* pStr;   /* zero-terminated UCS-2 text, null while not allocated */
  uint32_t bufSize; /* size of the block in BYTES */
  uint32_t strLen;  /* length in UNITS, terminator not counted */
} SSUCS2Str;

/* Allocates size bytes holding the empty text; null (pStr null, bufSize and
 * strLen untouched) for size 0, a UCS-2 size below 2, or no memory. */
ZKVQAT_API char* SSUTF8StrAlloc(SSUTF8Str* pSSUTF8Str, uint32_t size);
ZKVQAT_API uint16_t* SSUCS2StrAlloc(SSUCS2Str* pSSUCS2Str, uint32_t size);

/* Appends exactly count units of the source (0: its length); the copy does
 * not stop at a terminator, so the source must hold count units. */
ZKVQAT_API char* SSUTF8StrNCatUTF8Str(SSUTF8Str* pSSUTF8Str, const char* pUTF8Str, uint32_t count);
ZKVQAT_API uint16_t* SSUCS2StrNCatUCS2Str(SSUCS2Str* pSSUCS2Str, const uint16_t* pUCS2Str,
                                          uint32_t count);

/* Converting appends: count is the source's length (0: measured) and sizes
 * the work buffer; the whole source is converted, and nothing is appended
 * when the conversion fails (malformed text or a source longer than count). */
ZKVQAT_API char* SSUTF8StrNCatUCS2Str(SSUTF8Str* pSSUTF8Str, const uint16_t* pUCS2Str,
                                      uint32_t count);
ZKVQAT_API uint16_t* SSUCS2StrNCatUTF8Str(SSUCS2Str* pSSUCS2Str, const char* pUTF8Str,
                                          uint32_t count);
ZKVQAT_API uint16_t* SSUCS2StrCatSSUTF8Str(SSUCS2Str* pSSUCS2Str, const SSUTF8Str* pSSUTF8Str);

/* Frees the block if any; pStr null, bufSize and strLen 0. */
ZKVQAT_API void SSUTF8StrFree(SSUTF8Str* pSSUTF8Str);
ZKVQAT_API void SSUCS2StrFree(SSUCS2Str* pSSUCS2Str);

/*
 * Text utilities.  Trimming removes tab, line feed, carriage return and space
 * by overwriting them with zero bytes.  Copies come from malloc.
 */
ZKVQAT_API char* UTF8ltrim(char* pUTF8Str);
ZKVQAT_API char* UTF8rtrim(char* pUTF8Str);
/* Heap copy; *pSize (may be null) = length + 1, or 0 with a null result. */
ZKVQAT_API char* UTF8Strdupn(const char* pUTF8Str, uint32_t* pSize);
ZKVQAT_API char* UTF8Strdup(const char* pUTF8Str);
/* Compares at most count bytes with A-Z folded to a-z; the signed difference
 * of the last two folded bytes compared, 0 for count 0. */
ZKVQAT_API int32_t UTF8Strnicmp(const char* pUTF8Str1, const char* pUTF8Str2, uint32_t count);

/*
 * Hexadecimal text, all upper case.  The dump is 81 characters per 16 bytes:
 * "0x%08X: " offset, the bytes in hex with ":" before bytes 4, 8 and 12, the
 * bytes 0x20 to 0x7A as themselves (others as "."), a space and CR LF.
 * Results handed out are released with free.
 */
/* Appends the dump; 0, or -1 when an append fails.  Null data or length 0
 * append nothing and give 0. */
ZKVQAT_API int32_t BufToSSUTF8Str(SSUTF8Str* pSSUTF8Str, const void* pData, uint32_t dataLen,
                                  uint32_t baseOffset);
/* Appends the dump to a UCS-2 string; 0, 272 without memory, -1 when the dump
 * fails, the record is not allocated or the dump could not be appended. */
ZKVQAT_API int32_t BufToSSUCS2Str(SSUCS2Str* pSSUCS2Str, const void* pData, uint32_t dataLen,
                                  uint32_t baseOffset);
/* The dump as heap text; *pSize: data length in, text length + 1 out.  Null
 * on failure, *pSize untouched. */
ZKVQAT_API char* BinaryToUTF8HexDump(const void* pData, uint32_t* pSize, uint32_t baseOffset);
/* "0x%02X" per byte joined by commas; *pSize = 5n (the text's length + 1). */
ZKVQAT_API char* BinaryToUTF8HexList(const void* pData, uint32_t* pSize);
/* "%02X" per byte; *pSize = 2n (the text's length). */
ZKVQAT_API char* BinaryToUTF8Hex(const void* pData, uint32_t* pSize);
/* Reads a comma-separated list with strtok (not reentrant; the commas become
 * zero bytes) into a block of *pSize / 5 bytes; *pSize must be a multiple of
 * 5 and becomes the number of bytes stored.  A value above 255 gives null and
 * size 0.  Values beyond the block are dropped. */
ZKVQAT_API uint8_t* UTF8HexListToBinary(char* pHexList, uint32_t* pSize);
/* Reads hex digits in pairs into a block of *pSize / 2 + 1 bytes (*pSize: the
 * text's length); *pSize becomes the number of bytes stored.  Values beyond
 * the block are dropped. */
ZKVQAT_API uint8_t* UTF8HexToBinary(const char* pHex, uint32_t* pSize);

/*
 * Escaped 7-bit text of a UCS-2 string: tab, line feed, carriage return and
 * backslash become a backslash and t, n, r or a second backslash; 0x20 to
 * 0x7F stay as they are; every other unit becomes a backslash, u and four
 * lowercase hex digits.  *pSize (may be null) = bytes + 1; a smaller size
 * fails with 16 and reports the size needed.  0; 2 for a null input; -1
 * without memory.
 */
ZKVQAT_API int32_t UCS2ToEscape(char* pEscStr, uint32_t* pSize, const uint16_t* pUCS2Str);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_CICHAR_H */
