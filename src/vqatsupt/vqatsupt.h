/*
 * vqatsupt.h - system type probe: the work behind the probes.
 */
#ifndef ZKVQAT_VQATSUPT_H
#define ZKVQAT_VQATSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup vqatsupt The system type probe
 *
 * `#include <zkvqat/vqatsupt.h>`: what kind of server the host runs on.
 *
 * The probe asks the suite's sibling base library libzkruml32.so (loaded by
 * file name along the loader's search path, and unloaded again before every
 * probe returns) for the system identification, and classifies it by fixed
 * tables of system identifiers.  Nothing is cached between calls, and the
 * probes share no state.  Hosts call the exported probes of @ref
 * vqatexports, which forward to these.
 *
 * The system types: 1 and 2 are the two server families the tables know, 4
 * every other system, and 5 (the supported-type probe only) a system the
 * suite supports as such, named by its extended system ID.
 * @{
 */

/** The one-byte system ID that defers to the extended system ID. */
#define VQAT_SYSID_EXTENDED 0xFEu

/**
 * @brief Asks the sibling library for the system identification.
 *
 * A missing library or entry point leaves every output untouched.
 * @param[out] pSysID the one-byte system ID (#VQAT_SYSID_EXTENDED: see the
 *   extended ID).
 * @param[out] pExtSysID the extended system ID.
 * @param[out] pThird a third value the classification does not use.
 * @param[out] pCmdFlag 1 when the identification command succeeded with
 *   status 0, else 0.
 * @retval SM_STATUS_SUCCESS the four values are filled.
 * @retval SM_STATUS_UNSUCCESSFUL the library or one of its entry points is
 *   missing, the command fails, the host information cannot be read, or a
 *   pointer is null.
 */
ZKVQAT_API int32_t VQATSuptGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                                         uint16_t* pCmdFlag);

/**
 * @brief The system type of the running system: 1, 2 or 4.
 * @param[out] pType the type; 0 on failure.
 * @retval SM_STATUS_SUCCESS the type is stored.
 * @retval SM_STATUS_UNSUCCESSFUL the identification failed (see
 *   VQATSuptGetSystemInfo()), or pType is null.
 */
ZKVQAT_API int32_t VQATSuptGetSysType(uint32_t* pType);

/**
 * @brief The supported system type: as VQATSuptGetSysType(), but 5 for a
 * supported system named by its extended system ID, whatever the command
 * flag.
 * @param[out] pType the type (1, 2, 4 or 5); 0 on failure.
 * @retval SM_STATUS_SUCCESS the type is stored.
 * @retval SM_STATUS_UNSUCCESSFUL the identification failed, or pType is
 *   null.
 */
ZKVQAT_API int32_t VQATSuptGetSupportedSysType(uint32_t* pType);

/**
 * @brief Classifies a system identification.
 *
 * A system ID of one family's table gives 2 or 1; with the system ID
 * #VQAT_SYSID_EXTENDED and a command flag of 0, an extended ID of the
 * extended table gives 1; everything else 4.
 * @param[in] sysID the one-byte system ID.
 * @param[in] extSysID the extended system ID.
 * @param[in] third not used.
 * @param[in] cmdFlag the command flag of VQATSuptGetSystemInfo().
 * @return the type: 1, 2 or 4.
 */
ZKVQAT_API uint32_t VQATSuptFindSysType(uint8_t sysID, uint16_t extSysID, uint32_t third,
                                        uint16_t cmdFlag);

/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATSUPT_H */
