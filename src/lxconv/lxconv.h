/*
 * lxconv.h - byte-string routines and character encoding conversions.
 */
#ifndef ZKVQAT_LXCONV_H
#define ZKVQAT_LXCONV_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@BYTEROUTINES@@ */

/* @@ENCODINGS@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXCONV_H */
