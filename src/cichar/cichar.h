/*
 * cichar.h - UCS-2 string routines under their public names, sized strings, hex and escaped text.
 */
#ifndef ZKVQAT_CICHAR_H
#define ZKVQAT_CICHAR_H

#include "vqatsuptmod.h"
#include "lxstring.h"

ZKVQAT_BEGIN_DECLS

/* @@UCS2STR@@ */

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

/* @@SIZEDSTRINGS@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_CICHAR_H */
