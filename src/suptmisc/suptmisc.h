/*
 * suptmisc.h - support utilities, grouped by family.
 */
#ifndef ZKVQAT_SUPTMISC_H
#define ZKVQAT_SUPTMISC_H

#include "vqatsuptmod.h"

ZKVQAT_BEGIN_DECLS

/*
 * Turns a zero-terminated string into the 32 upper-case hexadecimal digits of
 * the MD5 digest of its bytes together with the terminating zero byte.  *size
 * is the capacity of key on entry and 33 on success.  Returns
 * SM_STATUS_INVALID_PARAMETER for a null argument, SM_STATUS_BUFFER_TOO_SMALL
 * with *size set to 33 (key untouched) for a capacity below 33.
 */
ZKVQAT_API int32_t SUPTMiscGetUTF8MD5KeyFromStr(const char* str, char* key, uint32_t* size);

/* ---- Registry configuration file, products, path trimming --------------- */

/* ---- Versions, file locks, reference ticks, file properties, lists ------- */

/* The library's version: major 5 (the one in the shared object's name), minor
 * 3, revision 0. */
ZKVQAT_API uint32_t SUPTMiscGetMajorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetMinorVersion(void);
ZKVQAT_API uint32_t SUPTMiscGetRevision(void);

/* ---- PCI device table ---------------------------------------------------- */

/*
 * The longest line the PCI device table reader takes at once; a longer line
 * is read in pieces of this many characters, each taken as a line.  A name
 * buffer of SUPTMISC_PCI_LINE_MAX + 1 bytes holds every name it can deliver.
 */
#define SUPTMISC_PCI_LINE_MAX 8449

/*
 * Looks up a PCI device in the table file at pPath: lines of tab-separated
 * fields "type, hexadecimal ID, name", a ";" starting a comment, types "V"
 * vendor, "D" device of the vendor above, "O" subsystem vendor of the device
 * above, "S" subsystem device of the subsystem vendor above (any case).
 * Delivers the vendor's name and the most specific name of the device (the
 * device's, replaced by a matching subsystem vendor's, replaced by a matching
 * subsystem device's), zero-terminated, and their lengths without the
 * terminator (0 for nothing found).  The buffers carry no capacity: each must
 * hold SUPTMISC_PCI_LINE_MAX + 1 bytes.
 * Returns 0 when vendor and device were found; SM_STATUS_FILE_CREATE_FAILED
 * when the file cannot be opened or the vendor or the device is not in it
 * (the vendor's name stays valid if it was found); SM_STATUS_INVALID_PARAMETER
 * for a null pointer or an empty path; SM_STATUS_NO_MEMORY.
 */
ZKVQAT_API uint32_t SuptMISCReadPCIDevFile(uint16_t vendorID, uint16_t deviceID,
                                           uint16_t subVendorID, uint16_t subDeviceID,
                                           const char* pPath, char* pVendorName,
                                           uint32_t* pVendorNameLen, char* pDeviceName,
                                           uint32_t* pDeviceNameLen);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_SUPTMISC_H */
