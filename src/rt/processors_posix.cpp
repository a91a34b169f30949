/*
 * Counts the processors in the affinity mask on Linux, and those online elsewhere or as the
 * fallback.
 */
#include <unistd.h>

#include "rt/processors.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace vostel {

std::size_t UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails when the kernel's mask needs more room than cpu_set_t has.
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace vostel
