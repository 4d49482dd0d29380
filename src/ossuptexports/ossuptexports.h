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

/* ---- Mutexes, semaphores, events and shared memory ----------------------- */

ZKVQAT_API OSSyncInfo* SMMutexCreate(const char* pName);
ZKVQAT_API OSSyncInfo* SMMutexOpen(const char* pName);
ZKVQAT_API int32_t SMMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t SMMutexUnLock(OSSyncInfo* pSyncInfo);
ZKVQAT_API void SMMutexDestroy(OSSyncInfo* pSyncInfo);

ZKVQAT_API OSSyncInfo* SMSemaphoreCreate(const char* pName, int32_t initialCount);
ZKVQAT_API OSSyncInfo* SMSemaphoreOpen(const char* pName);
ZKVQAT_API int32_t SMSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t SMSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount);
ZKVQAT_API void SMSemaphoreDestroy(OSSyncInfo* pSyncInfo);

ZKVQAT_API OSSyncInfo* SMSharedMemCreate(const char* pName, uint32_t size);
ZKVQAT_API OSSyncInfo* SMSharedMemOpen(const char* pName);
ZKVQAT_API void* SMSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo);
ZKVQAT_API void SMSharedMemFree(OSSyncInfo* pSyncInfo);

ZKVQAT_API OSSyncInfo* SMEventCreate(const char* pName, uint16_t manualReset,
                                     uint16_t initialState);
ZKVQAT_API OSSyncInfo* SMEventOpen(const char* pName);
ZKVQAT_API int32_t SMEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
ZKVQAT_API int32_t SMEventSet(OSSyncInfo* pSyncInfo);
ZKVQAT_API int32_t SMEventReset(OSSyncInfo* pSyncInfo);
ZKVQAT_API int32_t SMEventPulse(OSSyncInfo* pSyncInfo);
ZKVQAT_API void SMEventDestroy(OSSyncInfo* pSyncInfo);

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
