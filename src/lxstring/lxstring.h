/*
 * lxstring.h - UCS-2 string routines.
 */
#ifndef ZKVQAT_LXSTRING_H
#define ZKVQAT_LXSTRING_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@UNI@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSTRING_H */
