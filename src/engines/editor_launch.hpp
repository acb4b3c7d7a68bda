#pragma once
// Opening a project in the Godot or Unreal editor as a watched child of the launcher. Both
// answer at once with the process id; the page hears of the editor's end through
// `game-process-exited`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/event_emitter.hpp"

namespace tovren::engines {

// The arguments of `launch_godot`, in the order of its keys (the command layer builds the
// request from its decoded arguments in that order). An absent optional is JSON null or a
// missing key.
struct GodotLaunchRequest {
  std::string godot_exe;
  std::string project_dir;
  std::vector<std::string> extra_args;
  std::optional<std::string> app_id;
  std::optional<std::string> user_id;
  std::optional<std::string> display_name;
  // Not the page's: the key the command layer minted for this launch, which the program and
  // what it starts send to the game server.
  std::optional<std::string> game_key{};
};

// The arguments of `launch_unreal`, in the order of its keys.
struct UnrealLaunchRequest {
  std::string editor_path;
  std::string uproject_path;
  std::vector<std::string> extra_args;
  std::optional<std::string> app_id;
  // Not the page's, as above.
  std::optional<std::string> game_key{};
};

// Starts `godot_exe --editor --path <project_dir> <extra_args…>` in the project folder.
std::expected<std::uint32_t, std::string> launch_godot_editor(const desktop::EventEmitterPtr& events,
                                                              GodotLaunchRequest request);

// Starts `editor_path <uproject_path> <extra_args…>` in the folder that holds the project file,
// once the project file has been found.
std::expected<std::uint32_t, std::string> launch_unreal_editor(const desktop::EventEmitterPtr& events,
                                                               UnrealLaunchRequest request);

}  // namespace tovren::engines
