// The processors that this process may run on: what the parallel loop may
// use. A process limited to some of the machine's processors (taskset, a
// container's CPU set, an affinity mask) gets that many, not the machine's.
#pragma once

#include <cstddef>

namespace vostel {

// At least 1.
std::size_t UsableProcessors();

}  // namespace vostel
