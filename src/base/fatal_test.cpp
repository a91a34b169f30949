/*
 * Checks the ways out of WithFaultsAsFatal: a plain result, two translated exceptions and a Fatal
 * left alone.
 */
#include "base/fatal.h"

#include <gtest/gtest.h>

#include <new>

#include "expect_fatal.h"

namespace vostel {
namespace {

TEST(WithFaultsAsFatalTest, GivesTheResultOrOneFatalError) {
  EXPECT_EQ(WithFaultsAsFatal([] { return 7; }), 7);
  EXPECT_FATAL(WithFaultsAsFatal([]() -> int { throw std::bad_alloc(); }), "not enough memory");
  EXPECT_FATAL(WithFaultsAsFatal([]() -> int { throw FormatMismatch("%u given a string"); }),
               "internal error #0 (%u given a string)");
  // Fatal derives straight from std::exception, so neither catch clause takes it and its message
  // arrives unwrapped.
  EXPECT_FATAL(WithFaultsAsFatal([]() -> int { FatalError("as it was"); }), "as it was");
}

}  // namespace
}  // namespace vostel
