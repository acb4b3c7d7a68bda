/*
 * Checks the UTC time text where calendar arithmetic tends to slip: leap days, the last second of
 * a day and a year of five digits.
 */
#include "settings/timestamp.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tovren::settings {
namespace {

TEST(Timestamp, CivilDatesInUtc) {
  struct Case {
    std::int64_t seconds;
    std::string expected;
  };
  // Negative times are held at the epoch, down to INT64_MIN. 951782400 is exactly 11016 days, a
  // leap day, because 2000 divides by 400.
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1970-01-01T00:00:00Z"},
      {INT64_MIN, "1970-01-01T00:00:00Z"},
      {86399, "1970-01-01T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {951868799, "2000-02-29T23:59:59Z"},
      {951868800, "2000-03-01T00:00:00Z"},
      {1709208000, "2024-02-29T12:00:00Z"},
      {4107456000, "2100-02-28T00:00:00Z"},  // 2100 is no leap year
      {4107542400, "2100-03-01T00:00:00Z"},
      {1234567890, "2009-02-13T23:31:30Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
      {253402300800, "10000-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(utc_timestamp(c.seconds), c.expected) << c.seconds;
}

TEST(Timestamp, NowHasTheFixedForm) {
  // Matches the years 2000 to 2099 only.
  EXPECT_TRUE(std::regex_match(utc_timestamp_now(), std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

}  // namespace
}  // namespace tovren::settings
