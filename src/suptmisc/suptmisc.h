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

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
