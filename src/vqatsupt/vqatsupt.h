/*
 * vqatsupt.h - system type probe: the work behind the probes.
 *
 * The probe asks the suite's sibling base library libzkruml32.so (loaded by
 * file name along the loader's search path, and unloaded again before every
 * probe returns) for the system identification, and classifies it by fixed
 * tables of system identifiers.  Nothing is cached between calls.
 *
 * Types: 1 and 2 are the two server families the tables know, 4 every other
 * system, 5 (supported-type probe only) the systems of the extended-ID table
 * that the suite supports as such.
 */
#ifndef ZKVQAT_VQATSUPT_H
#define ZKVQAT_VQATSUPT_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/* The one-byte system ID that defers to the extended system ID. */
#define VQAT_SYSID_EXTENDED 0xFEu

/*
 * Asks the sibling library for the system identification: the one-byte system
 * ID, the extended system ID, a third value the classification does not use,
 * and the command flag (1 when the identification command succeeded with
 * status 0, else 0).  Returns 0, or SM_STATUS_UNSUCCESSFUL when the library or
 * one of its entry points is missing, the command fails or the host
 * information cannot be read.  A missing library or entry point, or a null
 * pointer, leaves every output untouched.
 */
ZKVQAT_API int32_t VQATSuptGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                                         uint16_t* pCmdFlag);

/*
 * The system type (1, 2 or 4) of the running system.  *pType is 0 on
 * failure.  Returns 0 or SM_STATUS_UNSUCCESSFUL (also for a null pType).
 */
ZKVQAT_API int32_t VQATSuptGetSysType(uint32_t* pType);

/*
 * As VQATSuptGetSysType, but 5 for a supported system named by its extended
 * system ID, whatever the command flag.
 */
ZKVQAT_API int32_t VQATSuptGetSupportedSysType(uint32_t* pType);

/* Classifies a system identification: 1, 2 or 4.  third is not used. */
ZKVQAT_API uint32_t VQATSuptFindSysType(uint8_t sysID, uint16_t extSysID, uint32_t third,
                                        uint16_t cmdFlag);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_VQATSUPT_H */
