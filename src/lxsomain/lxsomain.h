/*
 * lxsomain.h - load and unload hooks and the module attach count.
 */
#ifndef ZKVQAT_LXSOMAIN_H
#define ZKVQAT_LXSOMAIN_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@LIFECYCLE@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSOMAIN_H */
