// thread.cpp - threads started, joined and killed through OSThreadInfo records.
//
// Every started thread runs OSThreadStub, which applies the export context
// captured by the starter around the caller's routine.  The record belongs to
// the starter: the stub never frees it, and exactly one OSThreadStop or
// OSThreadKill does.  Threads are never detached, so a stop always joins.
#include <zkvqat/lxsupt.h>

#include <sched.h>
#include <signal.h>

#include <cstdlib>

#include "internal/heap.hpp"

namespace {

// Releases the context block and the record (after the thread was joined or
// killed).
void FreeThreadInfo(OSThreadInfo* pInfo) {
  std::free(pInfo->pExportContext);
  pInfo->pExportContext = nullptr;
  std::free(pInfo);
}

}  // namespace

OSThreadInfo* OSThreadStart(OSThreadStartFN pfnStart, void* pArg) {
  if (pfnStart == nullptr) return nullptr;
  auto info = zkvqat::HeapPtr<OSThreadInfo>::allocate(1);
  if (!info) return nullptr;
  auto context = zkvqat::HeapPtr<uint32_t>::allocate(1);
  if (!context) return nullptr;

  info->pfnStart = pfnStart;
  info->pArg = pArg;
  info->threadID = pthread_t();
  OSGetExportContext(context.get());
  info->pExportContext = context.get();
  if (pthread_create(&info->threadID, nullptr, OSThreadStub, info.get()) != 0) return nullptr;
  context.release();
  return info.release();
}

void* OSThreadStub(void* pThreadInfo) {
  auto* pInfo = static_cast<OSThreadInfo*>(pThreadInfo);
  if (pInfo == nullptr) return nullptr;
  uint32_t localContext = 0;
  OSSetExportContext(&localContext, *pInfo->pExportContext);
  pInfo->pfnStart(pInfo->pArg);
  OSResetExportContext(&localContext);
  return nullptr;
}

int32_t OSThreadStop(OSThreadInfo* pThreadInfo) {
  if (pThreadInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  pthread_join(pThreadInfo->threadID, nullptr);
  FreeThreadInfo(pThreadInfo);
  return SM_STATUS_SUCCESS;
}

int32_t OSThreadKill(OSThreadInfo* pThreadInfo) {
  if (pThreadInfo == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // SIGKILL cannot be caught: it ends the whole process, this thread too, so
  // in practice nothing after this call runs.
  pthread_kill(pThreadInfo->threadID, SIGKILL);
  FreeThreadInfo(pThreadInfo);
  return SM_STATUS_SUCCESS;
}

int32_t OSThreadYield(void) {
  return sched_yield() == 0 ? SM_STATUS_SUCCESS : SM_STATUS_UNSUCCESSFUL;
}

unsigned long OSThreadGetID(void) {
  return static_cast<unsigned long>(pthread_self());
}
