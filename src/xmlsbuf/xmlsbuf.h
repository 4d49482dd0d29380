/*
 * xmlsbuf.h - building XML documents as one growing UTF-8 string.
 */
#ifndef ZKVQAT_XMLSBUF_H
#define ZKVQAT_XMLSBUF_H

#include "vqatsuptmod.h"
#include "cichar.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup xmlsbuf The XML generation buffer
 *
 * `#include <zkvqat/xmlsbuf.h>`: building an XML document as one growing
 * UTF-8 string.
 *
 * An XML buffer (#XGBuf) is a heap-allocated sized string (@ref cichar)
 * whose text is the document so far.  The operations append exactly the
 * characters they name: no line breaks, no indentation, element and
 * attribute names copied unchecked.  Values are written as text by the
 * typed value translation (XLTTypeValueToUTF8() in @ref lxconv), string
 * values escaped on request.  A second #XGBuf (or any #SSUTF8Str) built
 * with XGBufCatAttribute() serves as the attribute list of one element.
 *
 * Memory: XGBufAlloc() makes the buffer and XGBufFree() releases it (or
 * hands its text to the caller, who releases it with XGBufFreeContent());
 * XGEscapeXMLUTF8Str() returns text from malloc.  An operation whose text
 * cannot grow (memory runs out) answers #SM_STATUS_NO_MEMORY and leaves the
 * text as it was, so a document never holds part of a tag, value or
 * attribute (the sized-string appends themselves do not report it).
 *
 * An #XGBuf has no lock: one thread builds a document at a time.
 * @{
 */

/** @brief An XML buffer: a sized string whose text is the document so far
 *  (SSUTF8Str::strLen bytes written). */
typedef SSUTF8Str XGBuf;

/** @brief The formatting of one value. */
typedef struct XGBufValueFormat {
  /** ORed into the type code of the typed translation: a format such as
   *  #XLT_FORMAT_HEX in bits 8 to 15; bits 0 to 7 are ignored, so they
   *  cannot change the value's type. */
  uint16_t fmtFlags;
  /** For string values: how many times the text is escaped (0 not at all,
   *  above 16 as 16). */
  uint8_t escapeLevel;
} XGBufValueFormat;

/**
 * @name Value types
 *
 * The value types of XGBufCatNodeValue(): 0 to 14 are the XLT_TYPE_ types of
 * @ref lxconv (0 to 12 written by XLTTypeValueToUTF8(), #XLT_TYPE_ASTRING a
 * UTF-8 string whose value size counts its terminator, #XLT_TYPE_USTRING a
 * UCS-2 string); the three below point at a pointer to a string.  The types
 * 33 to 35 and 37 to 40 reach the translation, which refuses them with
 * #SM_STATUS_BAD_ARGUMENT; every other type (15 and 16 among them) appends
 * nothing and gives #SM_STATUS_UNSUCCESSFUL.
 * @{
 */
#define XGBUF_TYPE_ASTRING_PTR 48  /**< A `const char**`, written as #XLT_TYPE_ASTRING. */
#define XGBUF_TYPE_USTRING_PTR 49  /**< A `const uint16_t**`, written as #XLT_TYPE_USTRING. */
#define XGBUF_TYPE_ASTRING_PTR2 50 /**< A `const char**`, written as #XLT_TYPE_ASTRING. */
/** @} */

/** The header that XGBufAlloc() and XGBufReAllocContent() write with a
 *  header flag of 1, 65 characters with no line break after them: the
 *  processing instruction xml-stylesheet with the attributes type, version
 *  and encoding of the values text/xsl, 1.0 and UTF-8, each value in double
 *  quotes.
 *  @hideinitializer */
#define XGBUF_HEADER_TEXT "<?xml-stylesheet type=\"text/xsl\" version=\"1.0\" encoding=\"UTF-8\"?>"

/**
 * @brief Makes an XML buffer.
 * @param[in] capacity the text's first capacity in bytes; at least 64 is
 *   taken.
 * @param[in] headerFlag 1: the text starts with #XGBUF_HEADER_TEXT; any other
 *   value: the text starts empty.
 * @return the buffer, released with XGBufFree(); null when memory runs out,
 *   for the header too (nothing is left allocated).
 */
ZKVQAT_API XGBuf* XGBufAlloc(uint32_t capacity, uint16_t headerFlag);

/**
 * @brief Empties a buffer for reuse: frees its text and creates a new one of
 * exactly the capacity given (no minimum).
 * @param[in,out] pXGBuf the buffer.
 * @param[in] capacity the new text's capacity in bytes.
 * @param[in] headerFlag 1: the new text starts with #XGBUF_HEADER_TEXT.
 * @return the new text (owned by the buffer), or null for a null buffer or
 *   when the text, or the header asked for, cannot be created (a capacity
 *   of 0 included); the buffer then holds no text.
 */
ZKVQAT_API char* XGBufReAllocContent(XGBuf* pXGBuf, uint32_t capacity, uint16_t headerFlag);

/**
 * @brief Releases a buffer, keeping its text on request.
 *
 * The record is cleared and freed in both cases.
 * @param[in] pXGBuf the buffer, made by XGBufAlloc(); may be null.
 * @param[in] keepFlag 1: the text is handed to the caller; any other value:
 *   it is freed too.
 * @return with keepFlag 1 the text, which now belongs to the caller (release
 *   it with XGBufFreeContent()); otherwise, and for a null buffer, null.
 */
ZKVQAT_API char* XGBufFree(XGBuf* pXGBuf, uint16_t keepFlag);

/**
 * @brief Releases a text handed out by XGBufFree().
 * @param[in] pContent the text; null does nothing.
 */
ZKVQAT_API void XGBufFreeContent(char* pContent);

/**
 * @brief Escapes a text for XML, byte by byte, as many times as the level
 * says.
 *
 * Up to its terminator, each byte of the text becomes:
 * @verbatim
   the double quote   &quot;
   the ampersand      &amp;
   the apostrophe     &apos;
   the less-than      &lt;
   the greater-than   &gt;
   the other bytes 0x20 to 0x7E: themselves
   every other byte:  &#x%04x; of its value (each byte of a multibyte
                      character gets a reference of its own)
   @endverbatim
 * The result is escaped again while the level is above 1, so level 2 turns
 * an ampersand into the nine characters \&amp;amp;.
 * @param[in] pUTF8Str the text.
 * @param[in,out] pLength on entry the capacity to start from (0 gives
 *   null); on return the escaped text's length.
 * @param[in] level how many times to escape, 1 to 16 (above 16 is taken as
 *   16; 0 gives null).
 * @return the escaped text from malloc (release it with free), or null for
 *   a null text or length, a level or a length of 0, or no memory.
 */
ZKVQAT_API char* XGEscapeXMLUTF8Str(const char* pUTF8Str, uint32_t* pLength, uint8_t level);

/**
 * @brief Appends a start tag: `<`, the name, a space and the attribute text
 * when the list holds some, `>`.
 * @param[in,out] pXGBuf the buffer.
 * @param[in] pNodeName the element's name, copied unchecked.
 * @param[in] pAttrList the attribute list (see XGBufCatAttribute()); may be
 *   null.
 * @retval SM_STATUS_SUCCESS appended.
 * @retval SM_STATUS_INVALID_PARAMETER the buffer or the name is null.
 * @retval SM_STATUS_NO_MEMORY the text cannot grow; nothing is appended.
 */
ZKVQAT_API int32_t XGBufCatBeginNode(XGBuf* pXGBuf, const char* pNodeName,
                                     const SSUTF8Str* pAttrList);

/**
 * @brief Appends an end tag: `</`, the name, `>`.
 * @param[in,out] pXGBuf the buffer.
 * @param[in] pNodeName the element's name.
 * @retval SM_STATUS_SUCCESS appended.
 * @retval SM_STATUS_INVALID_PARAMETER the buffer or the name is null.
 * @retval SM_STATUS_NO_MEMORY the text cannot grow; nothing is appended.
 */
ZKVQAT_API int32_t XGBufCatEndNode(XGBuf* pXGBuf, const char* pNodeName);

/**
 * @brief Appends an empty-element tag: `<`, the name, the attributes as for
 * a start tag, ` />`.
 * @param[in,out] pXGBuf the buffer.
 * @param[in] pNodeName the element's name.
 * @param[in] pAttrList the attribute list; may be null.
 * @retval SM_STATUS_SUCCESS appended.
 * @retval SM_STATUS_INVALID_PARAMETER the buffer or the name is null.
 * @retval SM_STATUS_NO_MEMORY the text cannot grow; nothing is appended.
 */
ZKVQAT_API int32_t XGBufCatEmptyNode(XGBuf* pXGBuf, const char* pNodeName,
                                     const SSUTF8Str* pAttrList);

/**
 * @brief Appends the text of a typed value.
 *
 * Values of the translated types are written by XLTTypeValueToUTF8() with
 * the type ORed with XGBufValueFormat::fmtFlags.  A UTF-8 string is
 * appended up to its terminator or value size - 1 bytes, whichever comes
 * first, or escaped whole (up to its terminator) when
 * XGBufValueFormat::escapeLevel is not 0; a UCS-2 string is converted to
 * UTF-8 first.  On a failure nothing is appended.
 * @param[in,out] pXGBuf the buffer.
 * @param[in] pValue the value, of the type given.
 * @param[in] valueSize the value's size in bytes: for UTF-8 strings the
 *   terminator included (0 or 1: up to the terminator, and unescaped).
 * @param[in] valueType one of the value types (see above).
 * @param[in] pFormat the formatting; may be null (no format, no escaping).
 * @retval SM_STATUS_SUCCESS text was appended.
 * @retval SM_STATUS_INVALID_PARAMETER the buffer is null.
 * @retval SM_STATUS_NOT_FOUND the value is null (or the string behind a
 *   pointer type); nothing is appended.
 * @retval SM_STATUS_NO_MEMORY the translation's work buffer cannot grow,
 *   memory ran out for the escaped or converted string (which is then not
 *   appended at all, never unescaped), or the text cannot grow.
 * @retval SM_STATUS_UNSUCCESSFUL a UCS-2 string that does not convert, or a
 *   type not handled.
 * @return otherwise the status of the translation (#SM_STATUS_BAD_ARGUMENT
 *   for the types it refuses).
 */
ZKVQAT_API int32_t XGBufCatNodeValue(XGBuf* pXGBuf, const void* pValue, uint32_t valueSize,
                                     uint8_t valueType, const XGBufValueFormat* pFormat);

/**
 * @brief Appends a whole element: start tag, value, end tag.
 *
 * A failed start tag is returned at once.  A value status other than 0 and
 * #SM_STATUS_NOT_FOUND is returned at once, leaving the element open without
 * its end tag; otherwise the end tag follows (a null value gives an empty
 * element written as start and end tag).  When memory runs out
 * (#SM_STATUS_NO_MEMORY) nothing of the element stays.
 * @param[in,out] pXGBuf the buffer.
 * @param[in] pNodeName the element's name.
 * @param[in] pAttrList the attribute list; may be null.
 * @param[in] pValue the value; may be null.
 * @param[in] valueSize the value's size (see XGBufCatNodeValue()).
 * @param[in] valueType its type.
 * @param[in] pFormat its formatting; may be null.
 * @return the status of the start tag, of the value, or of the end tag, as
 *   above.
 */
ZKVQAT_API int32_t XGBufCatNode(XGBuf* pXGBuf, const char* pNodeName, const SSUTF8Str* pAttrList,
                                const void* pValue, uint32_t valueSize, uint8_t valueType,
                                const XGBufValueFormat* pFormat);

/**
 * @brief Appends one attribute to an attribute list: a space when the list
 * holds text already, the name, an equals sign and a double quote, the
 * value's text and a closing double quote.
 *
 * The closing quote comes whatever the value's status, so a failed value
 * leaves an attribute with an empty value; when memory runs out
 * (#SM_STATUS_NO_MEMORY) nothing of the attribute stays.
 * @param[in,out] pAttrList the attribute list (an #XGBuf or any
 *   #SSUTF8Str).
 * @param[in] pAttrName the attribute's name, copied unchecked.
 * @param[in] pValue the value.
 * @param[in] valueSize the value's size (see XGBufCatNodeValue()).
 * @param[in] valueType its type.
 * @param[in] pFormat its formatting; may be null.
 * @retval SM_STATUS_INVALID_PARAMETER the list, the name or the value is
 *   null.
 * @return otherwise the status of the value (XGBufCatNodeValue()).
 */
ZKVQAT_API int32_t XGBufCatAttribute(SSUTF8Str* pAttrList, const char* pAttrName,
                                     const void* pValue, uint32_t valueSize, uint8_t valueType,
                                     const XGBufValueFormat* pFormat);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_XMLSBUF_H */
