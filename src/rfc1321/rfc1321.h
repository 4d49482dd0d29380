/*
 * rfc1321.h - the MD5 message digest of RFC 1321.
 */
#ifndef ZKVQAT_RFC1321_H
#define ZKVQAT_RFC1321_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* @@MD5@@ */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_RFC1321_H */
