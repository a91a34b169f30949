// Test helper: asserts that a statement ends the run with exactly `message`.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"

// Runs the statement in a try block and compares the text of the caught Fatal; finishing normally
// records a test failure, while an exception of another type passes on to the caller.
#define EXPECT_FATAL(statement, expected)                       \
  do {                                                          \
    try {                                                       \
      statement;                                                \
      ADD_FAILURE() << "no fatal error from " #statement;       \
    } catch (const ::vostel::Fatal& fatal_error_) {             \
      EXPECT_EQ(fatal_error_.message(), std::string(expected)); \
    }                                                           \
  } while (0)
