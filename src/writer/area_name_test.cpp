/*
 * Runs the name step over a table of names and their successors, then over the names it must
 * refuse. Together they cover plain digits, carries, kept leading zeros and names without a final
 * digit.
 */
#include "writer/area_name.h"

#include <gtest/gtest.h>

#include "expect_fatal.h"

namespace vostel {
namespace {

TEST(UpdateAreaNameTest, Successors) {
  const char* table[][2] = {
      {"1", "2"},         {"9", "10"},
      {"A9", "A10"},      {"E07", "E08"},
      {"E09", "E10"},     {"E99", "E100"},
      {"099", "100"},     {"0", "1"},
      {"MUF", "MUF1"},    {"A1B", "A1B1"},
      {"X-", "X-1"},      {"1-2", "1-3"},
      {"E007", "E008"},   {"E999", "E1000"},
      {"65535", "65536"}, {"000999999", "001000000"},
      {"65534", "65535"}, {"99999999", "100000000"},
  };
  // The old name labels a failure, since the step overwrites it.
  for (auto& row : table) {
    std::string name = row[0];
    UpdateAreaName(name);
    EXPECT_EQ(name, row[1]) << row[0];
  }
}

TEST(UpdateAreaNameTest, Errors) {
  std::string nine = "ABCDEFGH9";
  EXPECT_FATAL(UpdateAreaName(nine), "area name too long [9 chars max] for [ABCDEFGH10]");
  // The successor is built apart and checked first, so a refused step leaves the name unchanged.
  EXPECT_EQ(nine, "ABCDEFGH9");
  std::string letters = "ABCDEFGHI";
  EXPECT_FATAL(UpdateAreaName(letters), "area name too long [9 chars max] for [ABCDEFGHI1]");
  std::string digits = "999999999";
  EXPECT_FATAL(UpdateAreaName(digits), "area name too long [9 chars max] for [1000000000]");
  // At eleven characters the name misses the last-digit shortcut, so the length check still
  // catches it.
  std::string long_name = "ABCDEFGHIJ1";
  EXPECT_FATAL(UpdateAreaName(long_name), "area name too long [9 chars max] for [ABCDEFGHIJ2]");
  std::string empty;
  EXPECT_FATAL(UpdateAreaName(empty), "internal error #5 (UpdateAreaName: empty name)");
}

}  // namespace
}  // namespace vostel
