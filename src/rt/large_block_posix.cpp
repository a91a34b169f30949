/*
 * Picks operator new or aligned_alloc by size; freeing repeats the same test on the same size to
 * pick the matching release.
 */
#include <sys/mman.h>

#include <cstdlib>

#include "rt/large_block.h"

namespace vostel {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes, std::nothrow);
  // aligned_alloc is given a multiple of the alignment: 3 MiB becomes 4 MiB.
  std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
  if (block != nullptr) ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint: failure is harmless
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(block);
  } else {
    std::free(block);
  }
}

}  // namespace vostel
