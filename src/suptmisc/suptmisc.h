/*
 * suptmisc.h - support utilities.
 */
#ifndef ZKVQAT_SUPTMISC_H
#define ZKVQAT_SUPTMISC_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@MD5KEY@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
