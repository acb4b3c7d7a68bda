/*
 * Works out a download's percentage and limits how often progress is reported.
 */
#include "platform/download_progress.hpp"

#include <cmath>
#include <utility>

namespace tovren::platform {

float progress_percentage(std::uint64_t bytes_downloaded, std::uint64_t total_bytes) {
  if (total_bytes == 0) return 0.0f;
  const float ratio = static_cast<float>(bytes_downloaded) / static_cast<float>(total_bytes);
  return ratio * 100.0f;
}

json::Value percentage_value(float percentage) {
  // JSON has no way to write NaN or infinity.
  return std::isfinite(percentage) ? json::Value(percentage) : json::Value(nullptr);
}

// `m_last` is set by calling `m_clock`, so the clock must stay declared before it.
ProgressThrottle::ProgressThrottle(std::uint64_t total_bytes, Clock clock)
    : m_total(total_bytes), m_clock(std::move(clock)), m_last(m_clock()) {}

bool ProgressThrottle::due(std::uint64_t bytes_downloaded) {
  const auto now = m_clock();
  // Without the zero check, an unknown total would make every call due.
  if (now - m_last >= PROGRESS_EMIT_INTERVAL || (m_total != 0 && bytes_downloaded >= m_total)) {
    m_last = now;
    return true;
  }
  return false;
}

}  // namespace tovren::platform
