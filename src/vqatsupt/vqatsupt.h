/*
 * vqatsupt.h - system type probe: the work behind the probes.
 */
#ifndef ZKVQAT_VQATSUPT_H
#define ZKVQAT_VQATSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATSUPT_H */
