/*
 * vqatexports.h - system type probe: the exported probes.
 */
#ifndef ZKVQAT_VQATEXPORTS_H
#define ZKVQAT_VQATEXPORTS_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATEXPORTS_H */
