// Memory for the large tables of a run (the area list): on POSIX, blocks of
// 2 MiB and more are asked for in huge pages where the system offers them, so
// that filling them costs few page faults. Other blocks come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace vostel {

// A block of `bytes`, or null when memory cannot be had.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block of AllocateLargeBlock, with the same size.
void FreeLargeBlock(void* block, std::size_t bytes);

template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) {
    void* block =
        n > static_cast<std::size_t>(-1) / sizeof(T) ? nullptr : AllocateLargeBlock(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) { FreeLargeBlock(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace vostel
