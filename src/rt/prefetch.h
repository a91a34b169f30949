// A hint that memory will soon be read, so that the wait for it overlaps
// other work; it does nothing where the compiler offers no such hint.
#pragma once

namespace vostel {

inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace vostel
