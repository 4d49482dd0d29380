/*
 * pstore.h - file and directory utilities and the INI store.
 */
#ifndef ZKVQAT_PSTORE_H
#define ZKVQAT_PSTORE_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

ZKVQAT_END_DECLS

#endif /* ZKVQAT_PSTORE_H */
