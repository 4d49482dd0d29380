/*
 * ossuptexports.h - the SM entry layer: portable names of the
 * operating-system services.
 */
#ifndef ZKVQAT_OSSUPTEXPORTS_H
#define ZKVQAT_OSSUPTEXPORTS_H

#include "vqatsuptmod.h"
#include "lxsupt.h"

ZKVQAT_BEGIN_DECLS

/**
 * @defgroup ossuptexports The SM entry layer
 *
 * `#include <zkvqat/ossuptexports.h>`: the portable names of the
 * operating-system services, which hosts are written against.  Each `SM`
 * entry calls the `OS` operation of the same name (@ref vqatsuptmod, @ref
 * lxsupt) with its arguments unchanged and returns that operation's result
 * unchanged, adding no check of its own: a null handle reaches the `OS`
 * operation, which answers as it says.  The few entries whose argument or
 * result widths differ say so.
 *
 * Handles are the records of the OS layer (@ref lxsupt), opaque to the
 * host, released by the entry that pairs the one that made them; a null
 * handle means failure.  Timeouts follow the OS layer's rule
 * (#SM_WAIT_INFINITE waits without limit).
 * @{
 */

/**
 * @name The export context
 * @{
 */

/** @brief OSGetExportContext(): reads the calling thread's export context.
 *  @param[out] pContext where the context (0) goes. */
ZKVQAT_API void SMGetExportContext(uint32_t* pContext);
/** @brief OSSetExportContext(): applies an export context (nothing on
 *  Linux).
 *  @param[in,out] pContextBlock the caller's block, left as it is.
 *  @param[in] context the value to apply. */
ZKVQAT_API void SMSetExportContext(uint32_t* pContextBlock, uint32_t context);
/** @brief OSResetExportContext(): undoes SMSetExportContext() (nothing on
 *  Linux).
 *  @param[in,out] pContextBlock the block given to SMSetExportContext(),
 *  left as it is. */
ZKVQAT_API void SMResetExportContext(uint32_t* pContextBlock);

/** @} */

/**
 * @name Threads
 * @{
 */

/** @brief OSThreadStart(): starts a thread running pfnStart(pArg).
 *  @param[in] pfnStart the routine. @param[in] pArg its argument.
 *  @return the handle, released by SMThreadStop() or SMThreadKill(); null
 *  on failure. */
ZKVQAT_API OSThreadInfo* SMThreadStart(OSThreadStartFN pfnStart, void* pArg);
/** @brief OSThreadStop(): waits for the thread to end and frees its handle.
 *  @param[in] pThreadInfo the handle.
 *  @return 0, or #SM_STATUS_INVALID_PARAMETER for a null handle. */
ZKVQAT_API int32_t SMThreadStop(OSThreadInfo* pThreadInfo);
/** @brief OSThreadKill(): sends SIGKILL to the thread, which ends the whole
 *  process, and frees its handle.
 *  @param[in] pThreadInfo the handle.
 *  @return 0, or #SM_STATUS_INVALID_PARAMETER for a null handle. */
ZKVQAT_API int32_t SMThreadKill(OSThreadInfo* pThreadInfo);
/** @brief OSThreadYield(): gives up the processor.
 *  @return 0, or -1 when the yield failed. */
ZKVQAT_API int32_t SMThreadYield(void);
/** @brief OSThreadGetID(): the identifier of the calling thread.
 *  @return its pthread_t. */
ZKVQAT_API unsigned long SMThreadGetID(void);

/** @} */

/**
 * @name Dynamic libraries
 * @{
 */

/** @brief OSLibLoad(): loads a shared library.
 *  @param[in] pFileName the file.
 *  @return the handle, released by SMLibUnLoad(); null on failure. */
ZKVQAT_API OSLibInfo* SMLibLoad(const char* pFileName);
/** @brief OSLibUnLoad(): unloads the library and frees its handle.
 *  @param[in] pLibInfo the handle.
 *  @return 0; #SM_STATUS_INVALID_PARAMETER, #SM_STATUS_BAD_OBJECT, or -1
 *  when the loader refuses (the handle stays valid). */
ZKVQAT_API int32_t SMLibUnLoad(OSLibInfo* pLibInfo);
/** @brief OSLibLinkToExportFN(): the address of an exported symbol.
 *  @param[in] pLibInfo the handle. @param[in] pSymbolName the symbol.
 *  @return the address, or null. */
ZKVQAT_API void* SMLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);
/** @brief OSLibUnLinkFromExportFN(): pairs a successful lookup.
 *  @param[in] pLibInfo the handle. @param[in] pSymbolName the symbol.
 *  @return 0, #SM_STATUS_INVALID_PARAMETER or #SM_STATUS_BAD_OBJECT. */
ZKVQAT_API int32_t SMLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName);

/** @} */

/**
 * @name Mutexes
 * @{
 */

/** @brief OSMutexCreate(): makes a mutex, named or (null name) in-process.
 *  @param[in] pName the name, or null.
 *  @return the handle, released by SMMutexDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMMutexCreate(const char* pName);
/** @brief OSMutexOpen(): opens a named mutex some process created.
 *  @param[in] pName the name.
 *  @return the handle, released by SMMutexDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMMutexOpen(const char* pName);
/** @brief OSMutexLock(): locks a mutex.
 *  @param[in] pSyncInfo the handle. @param[in] timeout how long to wait.
 *  @return 0, #SM_STATUS_TIMEOUT, -1, #SM_STATUS_BAD_OBJECT or
 *  #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout);
/** @brief OSMutexUnLock(): unlocks a mutex.
 *  @param[in] pSyncInfo the handle.
 *  @return 0, -1 (still locked), #SM_STATUS_BAD_OBJECT or
 *  #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMMutexUnLock(OSSyncInfo* pSyncInfo);
/** @brief OSMutexDestroy(): destroys a mutex handle.
 *  @param[in] pSyncInfo the handle; null or another kind is ignored. */
ZKVQAT_API void SMMutexDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Counting semaphores
 * @{
 */

/** @brief OSSemaphoreCreate(): makes a semaphore, or a creator handle on the
 *  existing one of a name.
 *  @param[in] pName the name, or null for a private semaphore.
 *  @param[in] initialCount the value of a new semaphore, at most 32767.
 *  @return the handle, released by SMSemaphoreDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMSemaphoreCreate(const char* pName, int32_t initialCount);
/** @brief OSSemaphoreOpen(): opens the existing semaphore of a name.
 *  @param[in] pName the name.
 *  @return the handle, released by SMSemaphoreDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMSemaphoreOpen(const char* pName);
/** @brief OSSemaphoreAcquireWait(): takes 1, waiting while the value is 0.
 *  @param[in] pSyncInfo the handle. @param[in] timeout how long to wait.
 *  @return 0, #SM_STATUS_TIMEOUT, -1, #SM_STATUS_BAD_OBJECT or
 *  #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
/** @brief OSSemaphoreRelease(): changes the value by count.
 *  @param[in] pSyncInfo the handle. @param[in] count what to add (negative
 *  takes away).
 *  @param[out] pPrevCount the value before, when not null.
 *  @return 0, #SM_STATUS_BUFFER_TOO_SMALL (the value would pass 32767), -1,
 *  #SM_STATUS_BAD_OBJECT or #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount);
/** @brief OSSemaphoreDestroy(): frees a semaphore handle; a creator handle
 *  removes the semaphore.
 *  @param[in] pSyncInfo the handle; null or another kind is ignored. */
ZKVQAT_API void SMSemaphoreDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Named shared memory
 * @{
 */

/** @brief OSSharedMemCreate(): makes and guards an area, or takes over an
 *  orphaned one.
 *  @param[in] pName the name. @param[in] size its size in bytes.
 *  @return the handle, released by SMSharedMemFree(); null on failure. */
ZKVQAT_API OSSyncInfo* SMSharedMemCreate(const char* pName, uint32_t size);
/** @brief OSSharedMemOpen(): attaches the area of a live creator.
 *  @param[in] pName the name.
 *  @return the handle, released by SMSharedMemFree(); null on failure. */
ZKVQAT_API OSSyncInfo* SMSharedMemOpen(const char* pName);
/** @brief OSSharedMemGetAddressPtr(): where the area is attached.
 *  @param[in] pSyncInfo the handle.
 *  @return the address, or null for a null handle or one of another kind. */
ZKVQAT_API void* SMSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo);
/** @brief OSSharedMemFree(): detaches the area and frees the handle; an
 *  owner also removes segment and guard.
 *  @param[in] pSyncInfo the handle; null or another kind is ignored. */
ZKVQAT_API void SMSharedMemFree(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Events
 * @{
 */

/** @brief OSEventCreate(): makes an event, or a creator handle on the
 *  existing one of a name.
 *  @param[in] pName the name, or null for a private event.
 *  @param[in] manualReset 1 for manual reset.
 *  @param[in] initialState 1 to start signalled.
 *  @return the handle, released by SMEventDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMEventCreate(const char* pName, uint16_t manualReset,
                                     uint16_t initialState);
/** @brief OSEventOpen(): opens the existing event of a name.
 *  @param[in] pName the name.
 *  @return the handle, released by SMEventDestroy(); null on failure. */
ZKVQAT_API OSSyncInfo* SMEventOpen(const char* pName);
/** @brief OSEventWait(): waits until the event is signalled.
 *  @param[in] pSyncInfo the handle. @param[in] timeout how long to wait.
 *  @return 0, #SM_STATUS_TIMEOUT, -1, #SM_STATUS_BAD_OBJECT or
 *  #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout);
/** @brief OSEventSet(): makes the event signalled.
 *  @param[in] pSyncInfo the handle.
 *  @return 0, -1, #SM_STATUS_BAD_OBJECT or #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMEventSet(OSSyncInfo* pSyncInfo);
/** @brief OSEventReset(): makes the event not signalled.
 *  @param[in] pSyncInfo the handle.
 *  @return 0, -1, #SM_STATUS_BAD_OBJECT or #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMEventReset(OSSyncInfo* pSyncInfo);
/** @brief OSEventPulse(): makes the event signalled, as SMEventSet().
 *  @param[in] pSyncInfo the handle.
 *  @return 0, -1, #SM_STATUS_BAD_OBJECT or #SM_STATUS_INVALID_PARAMETER. */
ZKVQAT_API int32_t SMEventPulse(OSSyncInfo* pSyncInfo);
/** @brief OSEventDestroy(): frees an event handle; a creator handle removes
 *  the event.
 *  @param[in] pSyncInfo the handle; null or another kind is ignored. */
ZKVQAT_API void SMEventDestroy(OSSyncInfo* pSyncInfo);

/** @} */

/**
 * @name Process services
 * @{
 */

/** @brief OSkbhit(): whether a byte waits on standard input.
 *  @return 1 or 0. */
ZKVQAT_API int32_t SMkbhit(void);
/** @brief OSLongFileNamesEnable(): does nothing.
 *  @return 0. */
ZKVQAT_API int32_t SMLongFileNamesEnable(void);
/** @brief OSLongFileNamesDisable(): does nothing.
 *  @return 0. */
ZKVQAT_API int32_t SMLongFileNamesDisable(void);

/**
 * @brief OSShutdown(): starts the system's shutdown in the background.
 *
 * Both 16-bit arguments are widened with their sign; the result is cut to
 * 16 bits and widened again with its sign.
 * @param[in] reserved not used.
 * @param[in] mode 1 restarts the system; any other value halts it.
 * @return 1, always.
 */
ZKVQAT_API int32_t SMOSShutdown(int16_t reserved, int16_t mode);

/** @brief OSRefTicksGet(): the wall clock in milliseconds.
 *  @return the full 64-bit count since 1970-01-01 UTC, or all ones when the
 *  clock cannot be read. */
ZKVQAT_API uint64_t SMRefTicksGet(void);

/** @} */

/**
 * @name The system log
 * @{
 */

/**
 * @brief OSAppendToSysLog(): sends an event to the system log.
 * @param[in] eventType the event type. @param[in] categoryID the category,
 *   1 to 6. @param[in] eventID the event ID.
 * @param[in] pSource the identity, or null for the program's name.
 * @param[in] pDescription the description, or null.
 * @param[in] pData not used. @param[in] dataLen not used.
 * @return 0 (also when no system logger listens); -1 for a category outside
 *   1 to 6.
 */
ZKVQAT_API int32_t SMAppendToOSSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                                      const char* pSource, const char* pDescription,
                                      const void* pData, uint32_t dataLen);

/** @} */
/** @} */

ZKVQAT_END_DECLS

#endif /* ZKVQAT_OSSUPTEXPORTS_H */
