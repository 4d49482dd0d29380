// failalloc.cpp - the counting allocator of failalloc.hpp.
//
// The definitions below replace the C library's allocator entry points for
// the whole process (the C library supports such replacement: its own
// internal allocations go through them too).  Each forwards to the C
// library's allocator under its internal name (__libc_malloc and kin), so
// blocks keep the C library's layout and anything may free them.  Counting
// costs a few atomic operations; outside a count the entry points only
// forward, apart from free and realloc looking up blocks remembered while
// counting, which they forget.
//
// Remembered blocks live in a fixed open-addressing table and the numbered
// allocations in a fixed trace, both in static storage, so that nothing
// here allocates.  Callers are told apart by their return address: in the
// C library or the dynamic loader (an allocation inside fopen, say), in the
// test program or the C++ runtime (test code), or anywhere else (the
// library under test).
#include "support/failalloc.hpp"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// The text ranges of the loaded objects that matter, found at the first
// Begin(): allocations called from them are told apart.
enum class Where { kOther, kCLibrary, kLoader, kTestCode };
struct Range {
  uintptr_t lo, hi;
  Where where;
};
constexpr int kMaxRanges = 32;
Range g_ranges[kMaxRanges];
int g_rangeCount = 0;

bool Contains(const char* name, const char* part) {
  return name != nullptr && std::strstr(name, part) != nullptr;
}

int AddRanges(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  Where where = Where::kOther;
  if (Contains(name, "/ld-linux"))
    where = Where::kLoader;
  else if (Contains(name, "/libc.so") || Contains(name, "/libm.so"))
    where = Where::kCLibrary;
  else if (name == nullptr || name[0] == '\0' || Contains(name, "/libstdc++") ||
           Contains(name, "/libgtest") || Contains(name, "/libgcc_s"))
    where = Where::kTestCode;
  if (where == Where::kOther) return 0;
  for (int i = 0; i < info->dlpi_phnum && g_rangeCount < kMaxRanges; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0) continue;
    const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
    g_ranges[g_rangeCount++] = {lo, lo + ph.p_memsz, where};
  }
  return 0;
}

Where WhereIs(const void* caller) {
  const auto a = reinterpret_cast<uintptr_t>(caller);
  for (int i = 0; i < g_rangeCount; ++i)
    if (a >= g_ranges[i].lo && a < g_ranges[i].hi) return g_ranges[i].where;
  return Where::kOther;
}

// The state of the count.
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_count{0};
uint64_t g_failAt = 0;
bool g_onward = false;
std::atomic<bool> g_failed{false};
std::atomic<bool> g_testCodeAllocated{false};
const void* g_failedCaller = nullptr;
failalloc::Origin g_failedFrom = failalloc::Origin::kNone;
thread_local int t_paused = 0;

bool Counting() {
  return g_counting.load(std::memory_order_relaxed) && t_paused == 0;
}

// A small lock for the table; nothing inside it allocates or blocks.
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
class TableLock {
 public:
  TableLock() {
    while (g_lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~TableLock() { g_lock.clear(std::memory_order_release); }
};

// Blocks remembered while counting: linear probing, deleted by shifting
// back, so no tombstones.  Empty slots have ptr 0.
struct HeldBlock {
  uintptr_t ptr;
  size_t size;
  uint64_t number;
  const void* caller;
};
constexpr size_t kSlots = size_t{1} << 16;
HeldBlock g_table[kSlots];
std::atomic<size_t> g_held{0};

size_t SlotOf(uintptr_t p) {
  return static_cast<size_t>((p >> 4) * 0x9E3779B97F4A7C15ull) & (kSlots - 1);
}

void Remember(void* p, size_t size, uint64_t number, const void* caller) {
  TableLock lock;
  if (g_held.load(std::memory_order_relaxed) >= kSlots - 1) {
    std::fputs("failalloc: more blocks held than the table holds\n", stderr);
    std::abort();
  }
  size_t i = SlotOf(reinterpret_cast<uintptr_t>(p));
  while (g_table[i].ptr != 0) i = (i + 1) & (kSlots - 1);
  g_table[i] = {reinterpret_cast<uintptr_t>(p), size, number, caller};
  g_held.fetch_add(1, std::memory_order_relaxed);
}

// Takes a remembered block out; false when it was not remembered.
bool Forget(void* p, HeldBlock* was = nullptr) {
  if (p == nullptr || g_held.load(std::memory_order_relaxed) == 0) return false;
  TableLock lock;
  const auto key = reinterpret_cast<uintptr_t>(p);
  size_t i = SlotOf(key);
  while (g_table[i].ptr != key) {
    if (g_table[i].ptr == 0) return false;
    i = (i + 1) & (kSlots - 1);
  }
  if (was != nullptr) *was = g_table[i];
  // Shift back the entries after it whose probe sequence passes through i.
  size_t hole = i;
  for (size_t j = (i + 1) & (kSlots - 1); g_table[j].ptr != 0; j = (j + 1) & (kSlots - 1)) {
    const size_t home = SlotOf(g_table[j].ptr);
    const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!between) {
      g_table[hole] = g_table[j];
      hole = j;
    }
  }
  g_table[hole] = {};
  g_held.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

// Numbers one allocation; true when it is the one to fail.
bool Number(const void* caller, uint64_t* number) {
  const Where where = WhereIs(caller);
  if (where == Where::kTestCode) g_testCodeAllocated.store(true, std::memory_order_relaxed);
  *number = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  if (g_onward && g_failAt != 0 && *number > g_failAt) {
    // Of a run of failures, the C library's count: its statuses may be the
    // call's answer.
    if (where == Where::kCLibrary || where == Where::kLoader)
      g_failedFrom = failalloc::Origin::kCLibrary;
    return true;
  }
  if (*number != g_failAt) return false;
  g_failedCaller = caller;
  g_failedFrom = where == Where::kCLibrary || where == Where::kLoader ? failalloc::Origin::kCLibrary
                                                                      : failalloc::Origin::kDirect;
  g_failed.store(true, std::memory_order_release);
  return true;
}

void* Malloc(size_t size, const void* caller) {
  if (!Counting()) return __libc_malloc(size);
  uint64_t number;
  if (Number(caller, &number)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = __libc_malloc(size);
  if (p != nullptr) Remember(p, size, number, caller);
  return p;
}

void* Realloc(void* old, size_t size, const void* caller) {
  if (old == nullptr) return Malloc(size, caller);
  if (size == 0) {
    Forget(old);
    return __libc_realloc(old, 0);
  }
  uint64_t number = 0;
  const bool counting = Counting();
  if (counting && Number(caller, &number)) {
    errno = ENOMEM;
    return nullptr;
  }
  HeldBlock was;
  const bool wasHeld = Forget(old, &was);
  void* p = __libc_realloc(old, size);
  if (p == nullptr) {
    if (wasHeld) Remember(old, was.size, was.number, was.caller);
    return nullptr;
  }
  // A block stays remembered when it moves; one allocated before the count
  // becomes remembered when the count resizes it.
  if (counting)
    Remember(p, size, number, caller);
  else if (wasHeld)
    Remember(p, size, was.number, was.caller);
  return p;
}

template <typename Alloc>
void* Counted(size_t size, const void* caller, Alloc alloc) {
  if (!Counting()) return alloc();
  uint64_t number;
  if (Number(caller, &number)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = alloc();
  if (p != nullptr) Remember(p, size, number, caller);
  return p;
}

std::string DescribeCaller(const void* caller) {
  char text[512];
  Dl_info info;
  if (caller == nullptr) return "";
  if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) {
    std::snprintf(text, sizeof text, "%p", caller);
    return text;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  const char* file = slash != nullptr ? slash + 1 : info.dli_fname;
  const auto offset =
      reinterpret_cast<uintptr_t>(caller) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::snprintf(text, sizeof text, "%s+0x%lx%s%s", file, static_cast<unsigned long>(offset),
                info.dli_sname != nullptr ? " in " : "",
                info.dli_sname != nullptr ? info.dli_sname : "");
  return text;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  return Malloc(size, __builtin_return_address(0));
}

void free(void* p) {
  Forget(p);
  __libc_free(p);
}

void* calloc(size_t count, size_t size) {
  return Counted(count * size, __builtin_return_address(0),
                 [&] { return __libc_calloc(count, size); });
}

void* realloc(void* p, size_t size) {
  return Realloc(p, size, __builtin_return_address(0));
}

void* reallocarray(void* p, size_t count, size_t size) {
  if (size != 0 && count > static_cast<size_t>(-1) / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return Realloc(p, count * size, __builtin_return_address(0));
}

void* memalign(size_t alignment, size_t size) {
  return Counted(size, __builtin_return_address(0),
                 [&] { return __libc_memalign(alignment, size); });
}

void* aligned_alloc(size_t alignment, size_t size) {
  return Counted(size, __builtin_return_address(0),
                 [&] { return __libc_memalign(alignment, size); });
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  const int saved = errno;
  void* p =
      Counted(size, __builtin_return_address(0), [&] { return __libc_memalign(alignment, size); });
  if (p == nullptr) {
    errno = saved;
    return ENOMEM;
  }
  *out = p;
  return 0;
}

void* valloc(size_t size) {
  return Counted(size, __builtin_return_address(0), [&] { return __libc_valloc(size); });
}

void* pvalloc(size_t size) {
  return Counted(size, __builtin_return_address(0), [&] { return __libc_pvalloc(size); });
}

}  // extern "C"

namespace failalloc {

void Begin(uint64_t failAt, bool onward) {
  g_counting.store(false);
  if (g_rangeCount == 0) dl_iterate_phdr(AddRanges, nullptr);
  g_count.store(0);
  g_failAt = failAt;
  g_onward = onward;
  g_failed.store(false);
  g_failedCaller = nullptr;
  g_failedFrom = Origin::kNone;
  g_testCodeAllocated.store(false);
}

void Resume() {
  g_counting.store(true, std::memory_order_seq_cst);
}

void Suspend() {
  g_counting.store(false, std::memory_order_seq_cst);
}

uint64_t Counted() {
  return g_count.load();
}

bool Failed() {
  return g_failed.load(std::memory_order_acquire);
}

Origin FailedFrom() {
  return Failed() ? g_failedFrom : Origin::kNone;
}

std::string FailedCaller() {
  return Failed() ? DescribeCaller(g_failedCaller) : std::string();
}

size_t Held() {
  return g_held.load();
}

std::string DescribeHeld() {
  HeldBlock copy[64];
  size_t n = 0;
  {
    TableLock lock;
    for (size_t i = 0; i < kSlots && n < 64; ++i)
      if (g_table[i].ptr != 0) copy[n++] = g_table[i];
  }
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text += "  allocation " + std::to_string(copy[i].number) + ", " + std::to_string(copy[i].size) +
            " bytes, from " + DescribeCaller(copy[i].caller) + "\n";
  }
  return text;
}

void ForgetHeld() {
  TableLock lock;
  for (auto& slot : g_table) slot = {};
  g_held.store(0);
}

void ForgetLoaderBlocks() {
  uintptr_t loaders[64];
  size_t n = 0;
  {
    TableLock lock;
    for (const auto& slot : g_table)
      if (slot.ptr != 0 && WhereIs(slot.caller) == Where::kLoader && n < 64)
        loaders[n++] = slot.ptr;
  }
  for (size_t i = 0; i < n; ++i) Forget(reinterpret_cast<void*>(loaders[i]));
}

bool TestCodeAllocated() {
  return g_testCodeAllocated.load();
}

Pause::Pause() {
  ++t_paused;
}

Pause::~Pause() {
  --t_paused;
}

}  // namespace failalloc
