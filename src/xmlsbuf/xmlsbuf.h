/*
 * xmlsbuf.h - building XML documents as one growing UTF-8 string.
 */
#ifndef ZKVQAT_XMLSBUF_H
#define ZKVQAT_XMLSBUF_H

#include "vqatsuptmod.h"
#include "cichar.h"

ZKVQAT_BEGIN_DECLS

/*
 * An XML buffer is a heap-allocated sized string whose text is the document
 * so far.  The operations append exactly the characters they name: no line
 * breaks, no indentation, names and attribute text copied unchecked.  A
 * second XGBuf (or any SSUTF8Str) built with XGBufCatAttribute serves as the
 * attribute list of one element.  Appends that run out of memory stop the
 * text from growing without reporting it, as every sized-string append.
 * An XGBuf has no lock: one thread builds a document at a time.
 */
typedef SSUTF8Str XGBuf;

/* Formatting of one value: fmtFlags is ORed into the type code of the typed
 * translation and holds a format (XLT_FORMAT_HEX and so on) in bits 8 to 15
 * only (bits 0 to 7 are ignored, so they cannot change the value's type);
 * escapeLevel tells string values how many times to escape their text
 * (0 not at all, above 16 as 16). */
typedef struct XGBufValueFormat {
  uint16_t fmtFlags;
  uint8_t escapeLevel;
} XGBufValueFormat;

/*
 * Value types of XGBufCatNodeValue: 0 to 14 are the XLT_TYPE_* types of
 * lxconv.h (0 to 12 written by XLTTypeValueToUTF8, 13 a UTF-8 string whose
 * value size counts its terminator, 14 a UCS-2 string); the three below
 * point at a pointer to a string.  33 to 35 and 37 to 40 reach the
 * translation, which refuses them with SM_STATUS_BAD_ARGUMENT; every other
 * type (15 and 16 among them) appends nothing and gives SM_STATUS_UNSUCCESSFUL.
 */
#define XGBUF_TYPE_ASTRING_PTR 48  /* const char**, as XLT_TYPE_ASTRING */
#define XGBUF_TYPE_USTRING_PTR 49  /* const uint16_t**, as XLT_TYPE_USTRING */
#define XGBUF_TYPE_ASTRING_PTR2 50 /* const char**, as XLT_TYPE_ASTRING */

/* The header that XGBufAlloc and XGBufReAllocContent write with a flag of 1:
 * 65 characters, no line break after it. */
#define XGBUF_HEADER_TEXT "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?>"

/* A new buffer whose text has at least 64 bytes of capacity (more when
 * capacity asks); with headerFlag 1 the header is its first content.  Null
 * when memory runs out (nothing is left allocated). */
ZKVQAT_API XGBuf* XGBufAlloc(uint32_t capacity, uint16_t headerFlag);
/* Frees the text and creates a new one of exactly capacity bytes, with the
 * header when headerFlag is 1; returns the new text, or null for a null
 * buffer or when the text cannot be created (capacity 0 included). */
ZKVQAT_API char* XGBufReAllocContent(XGBuf* pXGBuf, uint32_t capacity, uint16_t headerFlag);
/* Frees the record.  With keepFlag 1 returns the text, which then belongs to
 * the caller (release it with XGBufFreeContent); otherwise frees the text too
 * and returns null.  A null buffer gives null. */
ZKVQAT_API char* XGBufFree(XGBuf* pXGBuf, uint16_t keepFlag);
/* Releases a text handed out by XGBufFree (nothing for null). */
ZKVQAT_API void XGBufFreeContent(char* pContent);

/*
 * Escapes the text up to its terminator, byte by byte: " & ' < > become
 * &quot; &amp; &apos; &lt; &gt;, the other bytes 0x20 to 0x7E stay, and every
 * other byte becomes "&#x%04x;" of its value (so each byte of a multibyte
 * character gets its own reference).  The result is escaped again while the
 * level (above 16 taken as 16) is above 1.  *pLength: on entry the capacity
 * to start from, on return the escaped text's length.  Returns a new heap
 * text (release it with free), or null for a null text or length, a level or
 * a length of 0, or no memory.
 */
ZKVQAT_API char* XGEscapeXMLUTF8Str(const char* pUTF8Str, uint32_t* pLength, uint8_t level);

/* "<" name, " " and the attribute text when pAttrList holds some, ">".
 * SM_STATUS_INVALID_PARAMETER for a null buffer or name, else 0. */
ZKVQAT_API int32_t XGBufCatBeginNode(XGBuf* pXGBuf, const char* pNodeName,
                                     const SSUTF8Str* pAttrList);
/* "</" name ">"; SM_STATUS_INVALID_PARAMETER or 0. */
ZKVQAT_API int32_t XGBufCatEndNode(XGBuf* pXGBuf, const char* pNodeName);
/* "<" name, the attributes as for a start tag, " />";
 * SM_STATUS_INVALID_PARAMETER or 0. */
ZKVQAT_API int32_t XGBufCatEmptyNode(XGBuf* pXGBuf, const char* pNodeName,
                                     const SSUTF8Str* pAttrList);

/*
 * Appends the text of a value of valueType (see above); valueSize counts the
 * bytes of the value (for UTF-8 strings the terminator included; 0 or 1: up
 * to the terminator, unescaped).  An escaped UTF-8 string is escaped whole,
 * up to its terminator, whatever its size.  pFormat may be null.  0 when
 * text was appended; SM_STATUS_INVALID_PARAMETER for a null buffer;
 * SM_STATUS_NOT_FOUND for a null value (or a null string behind a pointer
 * type), nothing appended; SM_STATUS_NO_MEMORY when the translation's work
 * buffer cannot grow; otherwise the translation's status, or
 * SM_STATUS_UNSUCCESSFUL for a UCS-2 string that does not convert and for
 * the types not handled.  On a failure nothing is appended.
 */
ZKVQAT_API int32_t XGBufCatNodeValue(XGBuf* pXGBuf, const void* pValue, uint32_t valueSize,
                                     uint8_t valueType, const XGBufValueFormat* pFormat);
/* Start tag, value and end tag.  A failed start tag is returned at once; a
 * value status other than 0 and SM_STATUS_NOT_FOUND is returned at once and
 * leaves the element open; otherwise the end tag follows (no value: an empty
 * element written as start and end tag) and its status is returned. */
ZKVQAT_API int32_t XGBufCatNode(XGBuf* pXGBuf, const char* pNodeName, const SSUTF8Str* pAttrList,
                                const void* pValue, uint32_t valueSize, uint8_t valueType,
                                const XGBufValueFormat* pFormat);
/* Appends to an attribute list " " (when it holds text already), the name,
 * "=\"", the value's text and "\"" - the closing quote whatever the value's
 * status, so a failed value leaves an empty attribute.
 * SM_STATUS_INVALID_PARAMETER for a null list, name or value, else the
 * status of the value. */
ZKVQAT_API int32_t XGBufCatAttribute(SSUTF8Str* pAttrList, const char* pAttrName,
                                     const void* pValue, uint32_t valueSize, uint8_t valueType,
                                     const XGBufValueFormat* pFormat);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_XMLSBUF_H */
