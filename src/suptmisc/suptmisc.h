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

/* ---- Versions, file locks, reference ticks, file properties, lists ------- */

/* The library's version: major 5 (the one in the shared object's name), minor
 * 3, revision 0. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);

/* ---- PCI device table ---------------------------------------------------- */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
