/*
 * ossuptexports.h - the SM entry layer: portable names of the
 * operating-system services.
 *
 * Hosts are written against these names.  Each one calls the OS operation of
 * the same name with its arguments unchanged and returns that operation's
 * result unchanged, adding no checks of its own; the few exceptions (argument
 * and result widths) are noted at the entry.  Handles are the records of the
 * OS layer and opaque to the host; a null handle means failure.
 */
#ifndef ZKVQAT_OSSUPTEXPORTS_H
#define ZKVQAT_OSSUPTEXPORTS_H

#include "vqatsuptmod.h"
#include "lxsupt.h"

ZKVQAT_BEGIN_DECLS

/* ---- Export context ----------------------------------------------------- */

ZKVQAT_API void SMGetExportContext(uint32_t* pContext);
ZKVQAT_API void SMSetExportContext(uint32_t* pContextBlock, uint32_t context);
ZKVQAT_API void SMResetExportContext(uint32_t* pContextBlock);

/* ---- Threads ------------------------------------------------------------ */

ZKVQAT_API OSThreadInfo* SMThreadStart(OSThreadStartFN pfnStart, void* pArg);
ZKVQAT_API int32_t SMThreadStop(OSThreadInfo* pThreadInfo);
ZKVQAT_API int32_t SMThreadKill(OSThreadInfo* pThreadInfo);
ZKVQAT_API int32_t SMThreadYield(void);
ZKVQAT_API unsigned long SMThreadGetID(void);

/* ---- Dynamic libraries -------------------------------------------------- */

ZKVQAT_API OSLibInfo* SMLibLoad(const char* pFileName);
ZKVQAT_API int32_t SMLibUnLoad(OSLibInfo* pLibInfo);
ZKVQAT_API void* SMLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);
ZKVQAT_API int32_t SMLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/* ---- Process services --------------------------------------------------- */

ZKVQAT_API int32_t SMkbhit(void);
ZKVQAT_API int32_t SMLongFileNamesEnable(void);
ZKVQAT_API int32_t SMLongFileNamesDisable(void);

/*
 * Widens both 16-bit arguments with their sign for OSShutdown, and returns
 * its result cut to 16 bits and widened again with its sign (1).
 */
ZKVQAT_API int32_t SMOSShutdown(int16_t reserved, int16_t mode);

/* The full 64-bit millisecond count of OSRefTicksGet. */
ZKVQAT_API uint64_t SMRefTicksGet(void);

/* ---- System log --------------------------------------------------------- */

/* OSAppendToSysLog with its arguments unchanged. */
ZKVQAT_API int32_t SMAppendToOSSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                                      const char* pSource, const char* pDescription,
                                      const void* pData, uint32_t dataLen);

ZKVQAT_END_DECLS

#endif /* ZKVQAT_OSSUPTEXPORTS_H */
