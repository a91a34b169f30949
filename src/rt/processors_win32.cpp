/*
 * Counts the bits set in the process's affinity mask; 0x0B gives 3.
 */
#include <windows.h>

#include <bitset>

#include "rt/processors.h"

namespace vostel {

std::size_t UsableProcessors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
      process_mask != 0) {
    return std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count();
  }
  // Reached also when the mask is zero, as it can be for a process with threads in several
  // processor groups.
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace vostel
