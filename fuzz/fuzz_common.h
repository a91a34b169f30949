// Shared by the fuzz harnesses: a fatal error is a normal end of a run.
#pragma once

#include "base/fatal.h"

namespace vostel {

template <typename Fn>
void RunEndingInFatal(Fn&& fn) {
  try {
    fn();
  } catch (const Fatal&) {
  }
}

}  // namespace vostel
