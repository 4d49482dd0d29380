/*
 * vqatexports.h - system type probe: the exported probes.
 *
 * Each forwards unchanged to its VQATSupt counterpart in <zkvqat/vqatsupt.h>,
 * which documents the arguments and results.
 */
#ifndef ZKVQAT_VQATEXPORTS_H
#define ZKVQAT_VQATEXPORTS_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

ZKVQAT_API int32_t VQATGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                                     uint16_t* pCmdFlag);
ZKVQAT_API int32_t VQATGetSysType(uint32_t* pType);
ZKVQAT_API int32_t VQATGetSupportedSysType(uint32_t* pType);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATEXPORTS_H */
