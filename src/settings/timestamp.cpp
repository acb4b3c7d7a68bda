/*
 * Breaks a count of seconds into date and time of day with integer arithmetic alone, so no time
 * zone or C library calendar takes part; the clock variant floors the system time to seconds and
 * takes the same path.
 */
#include "settings/timestamp.hpp"

#include <chrono>
#include <cstdio>

namespace tovren::settings {

std::string utc_timestamp(std::int64_t seconds_since_epoch) {
  const std::int64_t seconds = seconds_since_epoch < 0 ? 0 : seconds_since_epoch;
  const std::int64_t days = seconds / 86400;
  const std::int64_t second_of_day = seconds % 86400;

  // Days to civil date; every quantity is non-negative here, so plain integer division is exact.
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z % 146097;
  // Years here begin in March, which puts the leap day last: day 11016 gives era 4, doe 146096,
  // yoe 399, doy 365 and mp 11, hence 2000-02-29.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  const std::int64_t year = yoe + 400 * era + (month <= 2 ? 1 : 0);

  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(second_of_day / 3600), static_cast<long long>(second_of_day % 3600 / 60),
                static_cast<long long>(second_of_day % 60));
  return text;
}

std::string utc_timestamp_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return utc_timestamp(std::chrono::floor<std::chrono::seconds>(since_epoch).count());
}

}  // namespace tovren::settings
