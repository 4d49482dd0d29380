// ossuptexports.cpp - the SM entry layer.
//
// Pure forwarders: the OS layer is the per-platform implementation and owns
// every check, so an SM entry reports exactly what its OS operation reports.
#include <zkvqat/ossuptexports.h>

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

int32_t SMThreadStop(OSThreadInfo* pThreadInfo) {
  return OSThreadStop(pThreadInfo);
}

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

int32_t SMkbhit(void) {
  return OSkbhit();
}

int32_t SMLongFileNamesEnable(void) {
  return OSLongFileNamesEnable();
}

int32_t SMLongFileNamesDisable(void) {
  return OSLongFileNamesDisable();
}

int32_t SMOSShutdown(int16_t reserved, int16_t mode) {
  return static_cast<int16_t>(OSShutdown(static_cast<int32_t>(reserved), mode));
}

uint64_t SMRefTicksGet(void) {
  return OSRefTicksGet();
}

int32_t SMAppendToOSSysLog(uint16_t eventType, uint16_t categoryID, uint32_t eventID,
                           const char* pSource, const char* pDescription, const void* pData,
                           uint32_t dataLen) {
  return OSAppendToSysLog(eventType, categoryID, eventID, pSource, pDescription, pData, dataLen);
}
