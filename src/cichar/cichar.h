/*
 * cichar.h - UCS-2 string routines under their public names, sized strings, hex and escaped text.
 */
#ifndef ZKVQAT_CICHAR_H
#define ZKVQAT_CICHAR_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@UCS2STR@@ */

/* @@SIZEDSTRINGS@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_CICHAR_H */
