/*
 * lxsupt.h - Linux operating-system services: threads, libraries, critical sections, process services.
 */
#ifndef ZKVQAT_LXSUPT_H
#define ZKVQAT_LXSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@THREADS@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_LXSUPT_H */
