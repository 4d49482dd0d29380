// refticks.cpp - tests and differences of reference tick counts.
//
// Ticks are unsigned 64-bit milliseconds with all bits set meaning invalid.
// Differences are taken as signed 64-bit values so that an end before the
// start (the wall clock was set back) counts as no time passed.
#include <zkvqat/suptmisc.h>

extern "C" {

uint16_t SUPTMiscRefTicksIsValid(uint64_t ticks) {
  return ticks == SUPTMISC_REFTICKS_INVALID ? 0 : 1;
}

uint64_t SUPTMiscRefTicksDiff(uint64_t startTicks, uint64_t endTicks) {
  const uint64_t diff = endTicks - startTicks;
  return static_cast<int64_t>(diff) > 0 ? diff : 0;
}

int16_t SUPTMiscRefTicksDiffCheckTimer(uint64_t startTicks, uint64_t endTicks,
                                       uint64_t timeoutTicks, uint64_t* pElapsedTicks,
                                       uint16_t* pTimePassed, uint16_t* pExpired) {
  if (!SUPTMiscRefTicksIsValid(startTicks) || !SUPTMiscRefTicksIsValid(endTicks)) return 0;
  const uint64_t elapsed = SUPTMiscRefTicksDiff(startTicks, endTicks);
  uint16_t timePassed;
  uint16_t expired;
  if (SUPTMiscRefTicksIsValid(timeoutTicks)) {
    // Signed, so a timeout with the top bit set counts as already passed.
    timePassed = static_cast<int64_t>(elapsed) > static_cast<int64_t>(timeoutTicks) ? 1 : 0;
    expired = timePassed;
  } else {
    timePassed = elapsed > 0 ? 1 : 0;
    expired = 0;
  }
  if (pElapsedTicks != nullptr) *pElapsedTicks = elapsed;
  if (pTimePassed != nullptr) *pTimePassed = timePassed;
  if (pExpired != nullptr) *pExpired = expired;
  return 1;
}

}  // extern "C"
