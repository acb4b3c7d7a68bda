#pragma once
// One running instance per user session and application identifier. The first start holds an
// exclusive flock on a lock file and listens on a Unix socket beside it, both in a private
// 0700 folder under $XDG_RUNTIME_DIR. A later start cannot take the lock, so it sends its
// working directory and arguments over the socket, waits a bounded time for the answer and
// ends; it never becomes a second primary while the first one lives, even a hung one. The
// kernel drops the lock when a primary dies, so a stale socket left by a killed primary is
// replaced by the next start.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/unique_fd.hpp"

namespace tovren::desktop {

struct HandOver {
  std::string cwd;
  std::vector<std::string> argv;
};

// The private folder for this identifier: $XDG_RUNTIME_DIR/<identifier>, or
// /tmp/<identifier>-<uid> where the runtime folder is not set. Created 0700; an existing one
// must be a real folder owned by us (its mode is narrowed to 0700).
std::expected<std::filesystem::path, std::string> instance_folder(std::string_view identifier);

// Whether a primary runs for `folder` (a start now would hand over to it): its lock is held. The
// lock file is not created. Tools outside the launcher ask this rather than guess the folder.
std::expected<bool, std::string> primary_is_running(const std::filesystem::path& folder);

class PrimaryInstance {
 public:
  PrimaryInstance(platform::UniqueFd lock, platform::UniqueFd listener);
  ~PrimaryInstance();
  PrimaryInstance(const PrimaryInstance&) = delete;
  PrimaryInstance& operator=(const PrimaryInstance&) = delete;

  // Answers hand-overs on a thread of its own; `on_hand_over` runs on that thread, before the
  // other start is told that its hand-over arrived.
  void serve(std::function<void(HandOver)> on_hand_over);

 private:
  void serve_loop(std::function<void(HandOver)> on_hand_over);

  platform::UniqueFd m_lock;
  platform::UniqueFd m_listener;
  platform::UniqueFd m_wake_read;
  platform::UniqueFd m_wake_write;
  std::thread m_thread;
};

enum class HandOverOutcome { answered, no_answer };

using GuardClaim = std::variant<std::unique_ptr<PrimaryInstance>, HandOverOutcome>;

// Becomes the primary, or hands `mine` to the primary and reports whether it answered within
// `answer_limit`. An error only when the folder, lock or socket cannot be set up at all.
std::expected<GuardClaim, std::string> claim_or_hand_over(
    const std::filesystem::path& folder, const HandOver& mine,
    std::chrono::milliseconds answer_limit = std::chrono::milliseconds(5000));

// The payload sent over the socket: the cwd and each argument, NUL-terminated, after a 32-bit
// little-endian length. Arguments never hold NUL (they come from a C argv).
std::string encode_hand_over(const HandOver& hand_over);
std::expected<HandOver, std::string> decode_hand_over(std::string_view payload);

}  // namespace tovren::desktop
