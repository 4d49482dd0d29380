// heap.hpp - ownership of malloc'd memory inside the library.
//
// Memory handed to callers comes from malloc and is released by them with
// free, so the library allocates with malloc throughout and never throws.
// HeapPtr is the one owner of such a block until release() hands it out.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace zkvqat {

template <typename T>
class HeapPtr {
 public:
  HeapPtr() noexcept = default;
  explicit HeapPtr(T* p) noexcept : p_(p) {}
  HeapPtr(const HeapPtr&) = delete;
  HeapPtr& operator=(const HeapPtr&) = delete;
  HeapPtr(HeapPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  HeapPtr& operator=(HeapPtr&& o) noexcept {
    reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~HeapPtr() { std::free(p_); }

  // Allocates count elements of T (uninitialised); null on failure or when
  // the byte size would overflow.  A count of 0 still gets a block of its
  // own: malloc is never asked for 0 bytes, which it may answer with null.
  static HeapPtr allocate(std::size_t count) noexcept {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) return HeapPtr();
    return HeapPtr(static_cast<T*>(std::malloc(count != 0 ? count * sizeof(T) : 1)));
  }

  T* get() const noexcept { return p_; }
  T& operator[](std::size_t i) const noexcept { return p_[i]; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T* release() noexcept { return std::exchange(p_, nullptr); }
  void reset(T* p = nullptr) noexcept {
    std::free(p_);
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace zkvqat
