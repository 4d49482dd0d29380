// sysvsem.hpp - semaphore operations on System V semaphore sets of one
// semaphore, for the semaphores, events and shared-memory guards.
#pragma once

#include <sys/sem.h>

#include <cstddef>
#include <cstdint>

namespace zkvqat {

// Permission bits of every semaphore set and segment: the owner and the
// group, like the lock files of named mutexes.
inline constexpr int kIpcObjectMode = 0660;

// Runs the count operations of ops on semaphore set semID as one atomic
// operation.  A timeout of SM_WAIT_INFINITE blocks until it succeeds, trying
// again after a signal.  Any other timeout tries without blocking by the
// polling rule; only an operation that would have to wait (or an interrupted
// one) counts as busy, so a set that was removed ends the wait at once.
// Returns SM_STATUS_SUCCESS, SM_STATUS_TIMEOUT or SM_STATUS_UNSUCCESSFUL.
// ops is changed (IPC_NOWAIT added for a bounded wait).
int32_t SemOpWait(int semID, struct sembuf* ops, size_t count, uint32_t timeout) noexcept;

// The current value of the set's semaphore, or -1 when it cannot be read.
int SemValue(int semID) noexcept;

}  // namespace zkvqat
