// attach.cpp - the attach pair of the network-identity facility.
//
// The facility holds no resources: attaching only raises the flag every
// function of the module checks first, so a host that never attaches gets
// SM_STATUS_NOT_READY from all of them.  The status flag records that attach
// ran at least once and is never cleared.  The host calls the pair from one
// thread before others use the library, so the flags need no lock.
#include <zkvqat/ipsupt.h>

#include "internal/ipsupt.hpp"

int16_t bGIPSuptInit = 0;
int16_t bGIPSuptInitStatus = 0;

int32_t IPSuptAttach(void) {
  if (bGIPSuptInit != 1) {
    bGIPSuptInit = 1;
    bGIPSuptInitStatus = 1;
  }
  return bGIPSuptInitStatus;
}

void IPSuptDetach(void) {
  if (bGIPSuptInit == 1) bGIPSuptInit = 0;
}
