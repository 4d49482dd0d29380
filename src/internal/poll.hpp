// poll.hpp - the polling rule of every bounded wait on a named object.
//
// A bounded wait tries once without blocking; while the elapsed count is
// below the timeout it pauses 1000 microseconds, adds 4 to the count and tries
// again.  A timeout of 0 is therefore exactly one try, and 40 is eleven tries
// with ten pauses.  The count is 64-bit so that a timeout close to the 32-bit
// limit still ends instead of wrapping around.  A pause that a signal cuts
// short goes on for the rest of its time, so that a process which handles
// signals waits as long as one that does not.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>

#include <zkvqat/vqatsuptmod.h>

namespace zkvqat {

// Sleeps the whole time, also when signals interrupt the sleep.
inline void PauseFor(long microseconds) noexcept {
  timespec left{microseconds / 1000000, (microseconds % 1000000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// What one non-blocking attempt found.
enum class Attempt { kDone, kBusy, kFailed };

// Runs tryOnce() by the polling rule.  Returns SM_STATUS_SUCCESS when an
// attempt succeeded, SM_STATUS_TIMEOUT when the count reached the timeout,
// and SM_STATUS_UNSUCCESSFUL as soon as an attempt failed for good.
template <typename TryOnce>
int32_t PollWait(uint32_t timeout, TryOnce&& tryOnce) {
  constexpr long kPauseMicroseconds = 1000;
  constexpr uint64_t kCountPerPause = 4;
  for (uint64_t elapsed = 0;; elapsed += kCountPerPause) {
    switch (tryOnce()) {
      case Attempt::kDone:
        return SM_STATUS_SUCCESS;
      case Attempt::kFailed:
        return SM_STATUS_UNSUCCESSFUL;
      case Attempt::kBusy:
        break;
    }
    if (elapsed >= timeout) return SM_STATUS_TIMEOUT;
    PauseFor(kPauseMicroseconds);
  }
}

}  // namespace zkvqat
