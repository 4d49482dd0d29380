/*
 * vqatexports.h - system type probe: the exported probes.
 */
#ifndef ZKVQAT_VQATEXPORTS_H
#define ZKVQAT_VQATEXPORTS_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup vqatexports The system type probes of hosts
 *
 * `#include <zkvqat/vqatexports.h>`: the probes hosts call; each forwards
 * unchanged to its counterpart in @ref vqatsupt.
 * @{
 */

/**
 * @brief The system identification: VQATSuptGetSystemInfo().
 * @param[out] pSysID the one-byte system ID.
 * @param[out] pExtSysID the extended system ID.
 * @param[out] pThird a third value the classification does not use.
 * @param[out] pCmdFlag 1 when the identification command succeeded with
 *   status 0, else 0.
 * @retval SM_STATUS_SUCCESS the four values are filled.
 * @retval SM_STATUS_UNSUCCESSFUL the sibling library libzkruml32.so or one
 *   of its entry points is missing, or it did not answer.
 */
ZKVQAT_API int32_t VQATGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                                     uint16_t* pCmdFlag);

/**
 * @brief The system type, 1, 2 or 4: VQATSuptGetSysType().
 * @param[out] pType the type; 0 on failure.
 * @retval SM_STATUS_SUCCESS the type is stored.
 * @retval SM_STATUS_UNSUCCESSFUL the identification failed.
 */
ZKVQAT_API int32_t VQATGetSysType(uint32_t* pType);

/**
 * @brief The supported system type, 1, 2, 4 or 5:
 * VQATSuptGetSupportedSysType().
 * @param[out] pType the type; 0 on failure.
 * @retval SM_STATUS_SUCCESS the type is stored.
 * @retval SM_STATUS_UNSUCCESSFUL the identification failed.
 */
ZKVQAT_API int32_t VQATGetSupportedSysType(uint32_t* pType);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATEXPORTS_H */
