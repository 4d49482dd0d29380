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
 * most 8450 characters.  A missing key, a null key or a file that cannot be
 * opened give a malloc'ed copy of pDefault, or null when pDefault is null.
 * Null when memory runs out.  The caller frees the result.
 */
ZKVQAT_API char* SUPTMiscIPCGetConfigUTF8Value(const char* pFileName, const char* pKey,
                                               const char* pDefault);

/* ---- Versions, file locks, reference ticks, file properties, lists ------- */

/* The library's version: major 5 (the one in the shared object's name), minor
 * 3, revision 0. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);

/* ---- PCI device table ---------------------------------------------------- */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
