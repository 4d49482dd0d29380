// sysv_counter.hpp - counts the semaphore operations the library makes, to
// check the polling rule, and lets a test run a step of its own right after
// the library attaches a segment.
//
// The test binary that includes this header once (sysvsem_test.cpp defines
// the functions) supplies semop() and shmat() for the whole process, the
// library's calls included.
#pragma once

#include <atomic>
#include <functional>

namespace zkvqat_test {

// Calls of semop whose every operation carries IPC_NOWAIT (the tries of a
// bounded wait).
std::atomic<int>& NoWaitSemops();

// Run once, inside the next shmat of this process, after the segment was
// attached.
std::function<void()>& AfterNextShmat();

}  // namespace zkvqat_test
