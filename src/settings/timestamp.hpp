#pragma once
// UTC timestamps as the native side writes them: YYYY-MM-DDTHH:MM:SSZ.

#include <cstdint>
#include <string>

namespace tovren::settings {

// Whole seconds since 1970-01-01T00:00:00Z on the proleptic Gregorian calendar; a time before
// 1970 gives 1970-01-01T00:00:00Z. The year has at least four digits.
std::string utc_timestamp(std::int64_t seconds_since_epoch);

// The system clock now, fraction dropped.
std::string utc_timestamp_now();

}  // namespace tovren::settings
