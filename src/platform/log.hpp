#pragma once
// The logging facade: records carry a target, a level and their source location. The program
// installs no sink, so by default nothing is written anywhere; tests install one to observe.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace tovren::log {

enum class Level { error, warn, info, debug, trace };

inline constexpr std::string_view lib_target = "tovren_launcher_lib";
inline constexpr std::string_view local_server_target = "tovren_launcher_lib::local_server";

struct Record {
  Level level;
  std::string_view target;
  std::string message;
  std::source_location location;
};

using Sink = std::function<void(const Record&)>;

// Replaces the sink (an empty function removes it). Thread-safe.
void set_sink(Sink sink);

// True when a sink is installed, so callers can skip building expensive messages.
bool enabled();

void write(Level level, std::string_view target, std::string message,
           std::source_location location = std::source_location::current());

inline void error(std::string_view target, std::string message,
                  std::source_location location = std::source_location::current()) {
  write(Level::error, target, std::move(message), location);
}
inline void warn(std::string_view target, std::string message,
                 std::source_location location = std::source_location::current()) {
  write(Level::warn, target, std::move(message), location);
}
inline void info(std::string_view target, std::string message,
                 std::source_location location = std::source_location::current()) {
  write(Level::info, target, std::move(message), location);
}

}  // namespace tovren::log
