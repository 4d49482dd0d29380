// failalloc.hpp - a counting allocator that makes one chosen allocation fail.
//
// Linked into a test program (never into the library), failalloc.cpp
// defines malloc, calloc, realloc, free and the aligned allocators; the
// dynamic linker binds the library's calls, and the C library's own calls
// inside fopen, stdio buffers, newlocale, dlopen and the rest, to them.
// While a test counts, every allocation of any thread gets the next number,
// and the one with the chosen number fails (null, errno ENOMEM) instead of
// reaching the C library's allocator.  Blocks allocated while counting are
// remembered until they are freed, so a test sees what a call left behind.
//
// It cannot be combined with a sanitizer, whose runtime brings its own
// allocator; the tests that use it are not built with the sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace failalloc {

// Where the allocation that failed was called from.
enum class Origin {
  kNone,     // nothing failed
  kDirect,   // the caller itself (the library) called the allocator
  kCLibrary  // the C library or the dynamic loader, inside a call made to it
};

// Starts a count: numbers restart at 1 and allocation failAt fails (0: none
// fails); with onward, every allocation after it fails too (memory that
// stays exhausted).  Counting itself begins with Resume().
void Begin(uint64_t failAt, bool onward = false);
// Counts (and remembers) allocations from now on, until Suspend().
void Resume();
void Suspend();

// Allocations numbered since Begin(), the failed one included.
uint64_t Counted();
// Whether allocation failAt was reached, and where it was called from (with
// onward, kCLibrary when any failed allocation was the C library's).
bool Failed();
Origin FailedFrom();
// The module and offset of the failed allocation's caller ("" when none).
std::string FailedCaller();

// Blocks allocated while counting and not freed since.
size_t Held();
// One line per such block: number, size and caller.
std::string DescribeHeld();
// Forgets the held blocks (they stay allocated).
void ForgetHeld();
// Forgets the held blocks that the dynamic loader allocated: it keeps some
// of a load that was undone until a later load or unload frees them.
void ForgetLoaderBlocks();

// True when the test program's own code allocated while counting (which
// would number, and could fail, allocations that are not the library's).
bool TestCodeAllocated();

// While one exists on a thread, that thread's allocations are neither
// counted nor remembered: for test code that must allocate in a counted
// stretch.
class Pause {
 public:
  Pause();
  ~Pause();
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;
};

}  // namespace failalloc
