/*
 * Lets a newly started program wait for the one before it to exit, and deletes an old file by
 * repeated tries. wait_for_previous_instance takes the pid from the command line; without one, or
 * when the wait on it returns false, it pauses briefly if a file with the extension .old lies
 * beside the executable.
 */
#include "updater/previous_instance.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/process.hpp"

namespace tovren::updater {
namespace {

constexpr auto previous_instance_wait = std::chrono::milliseconds(5000);
constexpr auto settle_pause = std::chrono::milliseconds(150);
constexpr auto pause_without_previous_instance = std::chrono::milliseconds(600);
constexpr int old_file_attempts = 10;
constexpr auto old_file_pause = std::chrono::seconds(1);

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at each digit, so the 64-bit value cannot wrap however long the text is; 4294967296
    // is refused.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool file_exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::filesystem::path sibling_path(const std::filesystem::path& executable, std::string_view extension) {
  std::filesystem::path sibling = executable;
  // An existing extension is replaced, not kept: with "old", both app and app.bin give app.old.
  sibling.replace_extension(extension);
  return sibling;
}

std::optional<std::uint32_t> parse_wait_pid(const std::vector<std::string>& argv) {
  const auto flag = std::find(argv.begin(), argv.end(), "--wait-pid");
  // Only the first --wait-pid counts; as the last argument it has no value and gives no pid.
  if (flag == argv.end() || flag + 1 == argv.end()) return std::nullopt;
  return parse_u32(*(flag + 1));
}

void wait_for_previous_instance(const std::vector<std::string>& argv) {
  if (const auto pid = parse_wait_pid(argv)) {
    if (platform::wait_for_process_exit(*pid, previous_instance_wait)) {
      std::this_thread::sleep_for(settle_pause);
      return;
    }
  }
  const auto executable = platform::current_executable_path();
  if (!executable) return;
  if (file_exists(sibling_path(*executable, "old"))) std::this_thread::sleep_for(pause_without_previous_instance);
}

bool remove_file_with_retries(const std::filesystem::path& path, int attempts, std::chrono::milliseconds pause) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // The pause comes before each try, the first included, so even an immediate success costs one
    // pause.
    std::this_thread::sleep_for(pause);
    if (::unlink(path.c_str()) == 0) return true;
  }
  return false;
}

void remove_old_executable(std::filesystem::path old_path) {
  // Blocks for up to ten one-second pauses and drops the result, so a caller does not learn
  // whether the file went.
  remove_file_with_retries(old_path, old_file_attempts, old_file_pause);
}

}  // namespace tovren::updater
