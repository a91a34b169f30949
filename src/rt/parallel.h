// The one parallel loop of the program: a range cut into chunks that the
// calling thread and, where the work is heavy enough to pay for them, a few
// started threads take in turn. What a chunk computes may not depend on which
// thread computes it, so the result is the same with one thread or many.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace vostel {

// The most workers that ParallelFor uses: one for each processor that the
// process may run on, at most 8; the environment variable VOSTEL_WORKERS, a
// whole number from 1, sets another count (for tests: VOSTEL_WORKERS=1 keeps
// every run on one thread).
std::size_t WorkerCount();

// For tests, in one place: from now on ParallelFor uses exactly `workers`
// workers (as far as there are chunks) and chunks of at most `chunk` items,
// whatever the weight of the work; none puts the usual rule back.
struct ParallelForTesting {
  std::size_t workers;
  std::size_t chunk;
};
void SetParallelForTesting(std::optional<ParallelForTesting> testing);

// Calls body(worker, begin, end) once for each chunk [begin, end) of
// [0, count), consecutive chunks of `chunk` items (the last maybe fewer).
// `worker` is below WorkerCount(), and no two calls at once have the same:
// it picks per-thread scratch. Worker 0 is the calling thread; it takes the
// first chunk, and more threads are started only when the time that chunk
// took projects enough work to pay for them, so a light range runs on the
// calling thread alone. The threads started take no interrupts and have
// ended when this returns. When chunks throw, no further chunk is begun and
// the exception of the earliest chunk that threw is rethrown here.
void ParallelFor(
    std::size_t count, std::size_t chunk,
    const std::function<void(std::size_t worker, std::size_t begin, std::size_t end)>& body);

}  // namespace vostel
