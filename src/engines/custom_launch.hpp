#pragma once
// Running a code-first project from its workspace folder: the configured command line, else the
// manifest's command, else a default chosen by the build or entry file found there. A command
// that names a file in the workspace starts directly; any other goes to the command interpreter.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/path_rules.hpp"
#include "platform/desktop/event_emitter.hpp"

namespace tovren::engines {

struct DefaultRunCommand {
  std::string_view marker;
  std::string_view command;
};

// Tested in this order; the first marker present in the workspace decides.
inline constexpr std::array<DefaultRunCommand, 4> DEFAULT_RUN_COMMANDS = {{
    {"Cargo.toml", "cargo run"},
    {"build.zig", "zig build run"},
    {"package.json", "npm run dev"},
    {"main.py", "python main.py"},
}};

struct CustomLaunchPlan {
  std::string workspace;       // the workspace folder, the child's working folder
  std::string chosen_command;  // what the start-failure message names
  ProgramInvocation invocation;

  friend bool operator==(const CustomLaunchPlan&, const CustomLaunchPlan&) = default;
};

// Decides what runs, reading only the file system; the error is the text the page shows.
std::expected<CustomLaunchPlan, std::string> plan_custom_launch(std::string working_dir, std::string_view launch_command,
                                                                const std::vector<std::string>& extra_args);

// The arguments of `launch_custom`, in the order of its keys (the command layer builds the
// request from its decoded arguments in that order). An absent optional is JSON null or a
// missing key.
struct CustomLaunchRequest {
  std::string working_dir;
  std::string launch_command;
  std::vector<std::string> extra_args;
  std::optional<std::string> app_id;
  std::optional<std::string> user_id;
  std::optional<std::string> display_name;
  // Not the page's: the key the command layer minted for this launch, which the program and
  // what it starts send to the game server.
  std::optional<std::string> game_key{};
};

std::expected<std::uint32_t, std::string> launch_custom_project(const desktop::EventEmitterPtr& events,
                                                                CustomLaunchRequest request);

}  // namespace tovren::engines
