/*
 * ossuptexports.h - the SM entry layer: portable names of the operating-system services.
 */
#ifndef ZKVQAT_OSSUPTEXPORTS_H
#define ZKVQAT_OSSUPTEXPORTS_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@SM@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_OSSUPTEXPORTS_H */
