/*
 * Checks the two halves of progress reporting: progress_percentage with percentage_value, which
 * give the number written to JSON, and ProgressThrottle, which decides when an event is due. The
 * throttle reads time through a function, so the test moves a variable instead of sleeping.
 */
#include "platform/download_progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/writer.hpp"

namespace tovren::platform {
namespace {

using namespace std::chrono_literals;

TEST(DownloadProgress, PercentageIsSinglePrecision) {
  struct Case {
    std::uint64_t bytes;
    std::uint64_t total;
    std::string written;
  };
  // A total of 0 gives 0.0 rather than a division by zero, and going past the total is not capped:
  // 400 of 300 stays at 133.33334.
  const std::vector<Case> cases = {
      // 1/3 is 0.33333334 in single precision, and times 100 rounds to 33.333336.
      {0, 0, "0.0"},
      {500, 0, "0.0"},
      {0, 300, "0.0"},
      {100, 300, "33.333336"},
      {300, 300, "100.0"},
      {400, 300, "133.33334"},
      {1, 3, "33.333336"},
      {1, 1000000000, "9.9999994e-8"},
      {4000000, 5000000, "80.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " of " + std::to_string(c.total));
    EXPECT_EQ(json::write_compact(percentage_value(progress_percentage(c.bytes, c.total))), c.written);
  }
  // JSON has no notation for infinity or NaN, so both are written as null.
  EXPECT_EQ(json::write_compact(percentage_value(std::numeric_limits<float>::infinity())), "null");
  EXPECT_EQ(json::write_compact(percentage_value(std::nanf(""))), "null");
}

TEST(DownloadProgress, ThrottleSendsEvery80MsAndAtTheKnownTotal) {
  struct Step {
    std::chrono::milliseconds at;
    std::uint64_t bytes;
    bool due;
  };
  struct Case {
    std::string what;
    std::uint64_t total;
    std::vector<Step> steps;
  };
  // In the slow row 80 ms is due, 120 ms is only 40 ms later, and 160 ms is a full 80 ms after the
  // last event. A total of 0 switches off the rule that reaching the total is always due.
  const std::vector<Case> cases = {
      {"unknown length, fast", 0, {{10ms, 100, false}, {20ms, 200, false}, {79ms, 300, false}}},
      {"unknown length, slow", 0, {{80ms, 100, true}, {120ms, 200, false}, {160ms, 300, true}, {161ms, 400, false}}},
      {"known length reached early", 1000, {{5ms, 500, false}, {6ms, 1000, true}}},
      {"known length reached right after an event", 1000, {{80ms, 900, true}, {81ms, 1000, true}}},
      {"more than announced", 1000, {{1ms, 1200, true}, {2ms, 1300, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto now = std::chrono::steady_clock::time_point{};
    const auto start = now;
    // The first interval counts from construction, so 79 ms is too early and 80 ms is due.
    ProgressThrottle throttle(c.total, [&] { return now; });
    for (const auto& step : c.steps) {
      now = start + step.at;
      EXPECT_EQ(throttle.due(step.bytes), step.due) << "at " << step.at.count() << " ms";
    }
  }
}

}  // namespace
}  // namespace tovren::platform
