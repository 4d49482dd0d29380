// ossuptexports.cpp - the SM entry layer.
//
// Pure forwarders: the OS layer is the per-platform implementation and owns
// every check, so an SM entry reports exactly what its OS operation reports.
#include <zkvqat/ossuptexports.h>

// Gives callers a second set of names for the OS layer, handing arguments and results straight
// through. No state is kept here: the thread, library and sync records that callers receive are
// the OS layer's own pointers, so they must be given back through the matching stop, unload,
// destroy or free entry.
void SMGetExportContext(uint32_t* pContext) {
  OSGetExportContext(pContext);
}

void SMSetExportContext(uint32_t* pContextBlock, uint32_t context) {
  OSSetExportContext(pContextBlock, context);
}

void SMResetExportContext(uint32_t* pContextBlock) {
  OSResetExportContext(pContextBlock);
}

OSThreadInfo* SMThreadStart(OSThreadStartFN pfnStart, void* pArg) {
  return OSThreadStart(pfnStart, pArg);
}

// Joins first, so it blocks until the thread's routine returns, and then frees the record; the
// pointer must not be used or stopped again.
int32_t SMThreadStop(OSThreadInfo* pThreadInfo) {
  return OSThreadStop(pThreadInfo);
}

// Sends SIGKILL, which ends the whole process rather than one thread.
int32_t SMThreadKill(OSThreadInfo* pThreadInfo) {
  return OSThreadKill(pThreadInfo);
}

int32_t SMThreadYield(void) {
  return OSThreadYield();
}

unsigned long SMThreadGetID(void) {
  return OSThreadGetID();
}

OSLibInfo* SMLibLoad(const char* pFileName) {
  return OSLibLoad(pFileName);
}

int32_t SMLibUnLoad(OSLibInfo* pLibInfo) {
  return OSLibUnLoad(pLibInfo);
}

void* SMLibLinkToExportFN(OSLibInfo* pLibInfo, const char* pSymbolName) {
  return OSLibLinkToExportFN(pLibInfo, pSymbolName);
}

int32_t SMLibUnLinkFromExportFN(OSLibInfo* pLibInfo, const char* pSymbolName) {
  return OSLibUnLinkFromExportFN(pLibInfo, pSymbolName);
}

OSSyncInfo* SMMutexCreate(const char* pName) {
  return OSMutexCreate(pName);
}

OSSyncInfo* SMMutexOpen(const char* pName) {
  return OSMutexOpen(pName);
}

int32_t SMMutexLock(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  return OSMutexLock(pSyncInfo, timeout);
}

int32_t SMMutexUnLock(OSSyncInfo* pSyncInfo) {
  return OSMutexUnLock(pSyncInfo);
}

void SMMutexDestroy(OSSyncInfo* pSyncInfo) {
  OSMutexDestroy(pSyncInfo);
}

// If the name already has a set, that set is used with its current value and initialCount has no
// effect.
OSSyncInfo* SMSemaphoreCreate(const char* pName, int32_t initialCount) {
  return OSSemaphoreCreate(pName, initialCount);
}

OSSyncInfo* SMSemaphoreOpen(const char* pName) {
  return OSSemaphoreOpen(pName);
}

int32_t SMSemaphoreAcquireWait(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  return OSSemaphoreAcquireWait(pSyncInfo, timeout);
}

// A count of 0 only reports the previous value. Going past 32767 fails and changes nothing: 32766
// plus 2 gives SM_STATUS_BUFFER_TOO_SMALL.
int32_t SMSemaphoreRelease(OSSyncInfo* pSyncInfo, int32_t count, int32_t* pPrevCount) {
  return OSSemaphoreRelease(pSyncInfo, count, pPrevCount);
}

void SMSemaphoreDestroy(OSSyncInfo* pSyncInfo) {
  OSSemaphoreDestroy(pSyncInfo);
}

OSSyncInfo* SMSharedMemCreate(const char* pName, uint32_t size) {
  return OSSharedMemCreate(pName, size);
}

// Returns null when the guard semaphore can be taken, since that means no creator is alive.
OSSyncInfo* SMSharedMemOpen(const char* pName) {
  return OSSharedMemOpen(pName);
}

void* SMSharedMemGetAddressPtr(OSSyncInfo* pSyncInfo) {
  return OSSharedMemGetAddressPtr(pSyncInfo);
}

void SMSharedMemFree(OSSyncInfo* pSyncInfo) {
  OSSharedMemFree(pSyncInfo);
}

OSSyncInfo* SMEventCreate(const char* pName, uint16_t manualReset, uint16_t initialState) {
  return OSEventCreate(pName, manualReset, initialState);
}

OSSyncInfo* SMEventOpen(const char* pName) {
  return OSEventOpen(pName);
}

int32_t SMEventWait(OSSyncInfo* pSyncInfo, uint32_t timeout) {
  return OSEventWait(pSyncInfo, timeout);
}

int32_t SMEventSet(OSSyncInfo* pSyncInfo) {
  return OSEventSet(pSyncInfo);
}

int32_t SMEventReset(OSSyncInfo* pSyncInfo) {
  return OSEventReset(pSyncInfo);
}

int32_t SMEventPulse(OSSyncInfo* pSyncInfo) {
  return OSEventPulse(pSyncInfo);
}

void SMEventDestroy(OSSyncInfo* pSyncInfo) {
  OSEventDestroy(pSyncInfo);
}

int32_t SMkbhit(void) {
  return OSkbhit();
}

int32_t SMLongFileNamesEnable(void) {
  return OSLongFileNamesEnable();
}

int32_t SMLongFileNamesDisable(void) {
  return OSLongFileNamesDisable();
}

// Mode 1 restarts and any other value halts. The result is 1 even if the command could not run, so
// it proves nothing.
int32_t SMOSShutdown(int16_t reserved, int16_t mode) {
  return static_cast<int16_t>(OSShutdown(static_cast<int32_t>(reserved), mode));
}

// Wall-clock milliseconds, so a clock change can move it backwards; 5 s and 1999 us give 5001. All
// bits set means the clock could not be read.
uint64_t SMRefTicksGet(void) {
  return OSRefTicksGet();
}

// pData and dataLen are ignored, and success does not mean that the logger received the message.
int32_t SMAppendToOSSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                           const char* pSource, const char* pDescription, const void* pData,
                           uint32_t dataLen) {
  return OSAppendToSysLog(eventType, categoryID, eventID, pSource, pDescription, pData, dataLen);
}
