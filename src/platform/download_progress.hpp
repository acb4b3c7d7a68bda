#pragma once
// Progress of a download as the page sees it: at most one "downloading" event per 80 ms while
// bytes arrive, plus one the moment a known total is reached; the percentage is a 32-bit float.

#include <chrono>
#include <cstdint>
#include <functional>

#include "json/value.hpp"

namespace tovren::platform {

inline constexpr std::chrono::milliseconds PROGRESS_EMIT_INTERVAL{80};

// bytes / total × 100 in 32-bit arithmetic, unclamped; 0 when the total is unknown (0).
float progress_percentage(std::uint64_t bytes_downloaded, std::uint64_t total_bytes);

// The percentage as a JSON number, or null when it is not finite.
json::Value percentage_value(float percentage);

// Decides when the next "downloading" event is due. Starts counting from its construction.
class ProgressThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit ProgressThrottle(std::uint64_t total_bytes, Clock clock = std::chrono::steady_clock::now);

  // True (and the interval restarts) when an event should be sent for this count.
  bool due(std::uint64_t bytes_downloaded);

 private:
  std::uint64_t m_total;
  Clock m_clock;
  std::chrono::steady_clock::time_point m_last;
};

}  // namespace tovren::platform
