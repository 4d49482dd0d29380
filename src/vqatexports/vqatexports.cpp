// vqatexports.cpp - the exported probes: thin forwarders, so that hosts see
// one stable set of names whatever the probe does inside.
#include <zkvqat/vqatexports.h>
#include <zkvqat/vqatsupt.h>

int32_t VQATGetSystemInfo(uint8_t* pSysID, uint16_t* pExtSysID, uint32_t* pThird,
                          uint16_t* pCmdFlag) {
  return VQATSuptGetSystemInfo(pSysID, pExtSysID, pThird, pCmdFlag);
}

int32_t VQATGetSysType(uint32_t* pType) {
  return VQATSuptGetSysType(pType);
}

int32_t VQATGetSupportedSysType(uint32_t* pType) {
  return VQATSuptGetSupportedSysType(pType);
}
