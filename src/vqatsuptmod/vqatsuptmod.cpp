// vqatsuptmod.cpp - the operating-system support attach and the export context.
//
// Other platforms carry a per-thread value in the export context; Linux has
// none, so the context is always 0 and applying or undoing it does nothing.
// The calls stay so that callers keep the same order on every platform.
#include <zkvqat/vqatsuptmod.h>

#include "internal/exportcontext.hpp"

uint32_t g_origECI = 0;

uint32_t OSSuptAttach(void) {
  OSGetExportContext(&g_origECI);
  return 1;
}

void OSSuptDetach(void) {}

void OSGetExportContext(uint32_t* pContext) {
  if (pContext != nullptr) *pContext = 0;
}

void OSSetExportContext(uint32_t* pContextBlock, uint32_t context) {
  zkvqat::SetExportContext(pContextBlock, context);
}

void OSResetExportContext(uint32_t* pContextBlock) {
  zkvqat::ResetExportContext(pContextBlock);
}
