/*
 * Starts the Godot or Unreal editor on a project through the shared watched-process starter,
 * returning the process id or an error text for the page. Both functions put the project path
 * ahead of the caller's extra arguments. The Unreal one first checks that the project file exists
 * and derives the working folder from it, while the Godot one uses the project folder as given.
 */
#include "engines/editor_launch.hpp"

#include <filesystem>
#include <system_error>

#include "engines/path_rules.hpp"
#include "engines/watched_process.hpp"

namespace tovren::engines {

std::expected<std::uint32_t, std::string> launch_godot_editor(const desktop::EventEmitterPtr& events,
                                                              GodotLaunchRequest request) {
  std::string project = to_native_separators(std::move(request.project_dir));
  // `project` is copied into the arguments here, before the call below moves it away as the
  // working folder.
  std::vector<std::string> args{"--editor", "--path", project};
  args.insert(args.end(), std::make_move_iterator(request.extra_args.begin()),
              std::make_move_iterator(request.extra_args.end()));
  auto pid = start_watched_process(events, std::move(request.godot_exe), std::move(args), std::move(project),
                                   {std::move(request.app_id), std::move(request.user_id),
                                    std::move(request.display_name), std::move(request.game_key)});
  if (!pid) return std::unexpected("Failed to spawn Godot Editor: " + pid.error());
  return *pid;
}

std::expected<std::uint32_t, std::string> launch_unreal_editor(const desktop::EventEmitterPtr& events,
                                                               UnrealLaunchRequest request) {
  std::string project = to_native_separators(std::move(request.uproject_path));
  const std::filesystem::path project_path(project);
  std::error_code ec;
  const auto status = std::filesystem::status(project_path, ec);
  // A status that cannot be read, for instance behind a folder without search permission, is
  // reported like a missing file.
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    return std::unexpected("Descriptor file not found:\n" + project + "\nPlease verify your project file configuration.");
  }
  // A bare file name was found in the launcher's own folder, so the editor starts there too.
  const std::filesystem::path folder = project_path.parent_path();
  // "/work/Game/Game.uproject" gives "/work/Game"; plain "Game.uproject" has an empty parent and
  // gives ".".
  std::string working_dir = folder.empty() ? std::string(".") : path_text(folder);

  std::vector<std::string> args{project};
  args.insert(args.end(), std::make_move_iterator(request.extra_args.begin()),
              std::make_move_iterator(request.extra_args.end()));
  // The Unreal request carries no user id or display name, so those fields keep their defaults.
  auto pid = start_watched_process(events, std::move(request.editor_path), std::move(args), std::move(working_dir),
                                   {.app_id = std::move(request.app_id), .game_key = std::move(request.game_key)});
  if (!pid) return std::unexpected("Failed to spawn Unreal Editor: " + pid.error());
  return *pid;
}

}  // namespace tovren::engines
