#include "rt/large_block.h"

namespace vostel {

// Every block comes from the heap. Large pages would need a privilege that
// ordinary accounts do not hold, and their allocation can stall while the
// system gathers contiguous memory, for no gain in a run of this size.
void* AllocateLargeBlock(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

void FreeLargeBlock(void* block, std::size_t bytes) {
  (void)bytes;
  ::operator delete(block);
}

}  // namespace vostel
