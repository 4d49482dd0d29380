/*
 * suptmisc.h - support utilities, grouped by family.
 */
#ifndef ZKVQAT_SUPTMISC_H
#define ZKVQAT_SUPTMISC_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * Turns a zero-terminated string into the 32 upper-case hexadecimal digits of
 * the MD5 digest of its bytes together with the terminating zero byte.  *size
 * is the capacity of key on entry and 33 on success.  Returns
 * SM_STATUS_INVALID_PARAMETER for a null argument, SM_STATUS_BUFFER_TOO_SMALL
 * with *size set to 33 (key untouched) for a capacity below 33.
 */
ZKVQAT_API int32_t SUPTMiscGetUTF8MD5KeyFromStr(const char* str, char* key, uint32_t* size);

/* ---- Registry configuration file, products, path trimming --------------- */

/*
 * Reads a file of key=value lines (such as the registry "/etc/qmreg.cfg") and
 * returns a malloc'ed copy of the value of pKey: the text after the first "="
 * of the first line whose text before that "=" (leading blanks skipped) is
 * exactly pKey, without the blanks around it and the line feed.  Lines whose
 * first non-blank is ";" or "#" are comments; lines are read in pieces of at
 * most 8450 characters.  A missing key, a null key, a null file name or a
 * file that cannot be opened give a malloc'ed copy of pDefault, or null when
 * pDefault is null.  Null when memory runs out.  The caller frees the result.
 */
ZKVQAT_API char* SUPTMiscIPCGetConfigUTF8Value(const char* pFileName, const char* pKey,
                                               const char* pDefault);

/* One row of the product table: the product's name and its ID. */
typedef struct SUPTMiscKnownProductID {
  const char* pName;
  int32_t productID;
} SUPTMiscKnownProductID;

#define SUPTMISC_KNOWN_PRODUCT_COUNT 6

/*
 * The suite's products, in this order: "nyro" -1 (the suite as a whole),
 * "kesh" 33, "Velocore" 34, "mivo" 44, "plovik" 45 (this library),
 * "Halvorsk" 35.  Constant.
 */
ZKVQAT_API extern const SUPTMiscKnownProductID pGKnownProductIDS[SUPTMISC_KNOWN_PRODUCT_COUNT];

/* The ID of the product named pProductSID (ASCII case ignored); 0 for a null
 * or unknown name. */
ZKVQAT_API int32_t SUPTMiscProductSIDToID(const char* pProductSID);
/* A malloc'ed copy of the name of product productID, spelled as in the table;
 * null for an unknown ID or when memory runs out.  The caller frees it. */
ZKVQAT_API char* SUPTMiscProductIDToSID(int32_t productID);

/* Removes one trailing "/" from pPath in place and, when pSize is not null,
 * sets *pSize to the new length + 1.  A null or empty path, or one that does
 * not end in "/", stays as it is, and so does *pSize. */
ZKVQAT_API void SUPTMiscRemoveTrailingPathSeparator(char* pPath, uint32_t* pSize);
/* Cuts pPath in place at its last "/" unless that is its first character (or
 * there is none) and sets *pSize to the new length + 1.  A path ending in "/"
 * loses only the empty component after it.  Nothing changes otherwise, *pSize
 * included; a null pPath or pSize is allowed. */
ZKVQAT_API void SUPTMiscRemoveSubDir(char* pPath, uint32_t* pSize);

/* ---- Versions, file locks, reference ticks, file properties, lists ------- */

/* The library's version: major 5 (the one in the shared object's name), minor
 * 3, revision 0. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);

/* ---- PCI device table ---------------------------------------------------- */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
