#include "engines/editor_launch.hpp"

#include <filesystem>
#include <system_error>

#include "engines/path_rules.hpp"
#include "engines/watched_process.hpp"

namespace tovren::engines {

std::expected<std::uint32_t, std::string> launch_godot_editor(const desktop::EventEmitterPtr& events,
                                                              std::string godot_exe, std::string project_dir,
                                                              std::vector<std::string> extra_args,
                                                              std::optional<std::string> app_id,
                                                              std::optional<std::string> user_id,
                                                              std::optional<std::string> display_name) {
  std::string project = to_native_separators(std::move(project_dir));
  std::vector<std::string> args{"--editor", "--path", project};
  args.insert(args.end(), std::make_move_iterator(extra_args.begin()), std::make_move_iterator(extra_args.end()));
  auto pid = start_watched_process(events, std::move(godot_exe), std::move(args), std::move(project), std::move(app_id),
                                   std::move(user_id), std::move(display_name));
  if (!pid) return std::unexpected("Failed to spawn Godot Editor: " + pid.error());
  return *pid;
}

std::expected<std::uint32_t, std::string> launch_unreal_editor(const desktop::EventEmitterPtr& events,
                                                               std::string editor_path, std::string uproject_path,
                                                               std::vector<std::string> extra_args,
                                                               std::optional<std::string> app_id) {
  std::string project = to_native_separators(std::move(uproject_path));
  const std::filesystem::path project_path(project);
  std::error_code ec;
  const auto status = std::filesystem::status(project_path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    return std::unexpected("Descriptor file not found:\n" + project + "\nPlease verify your project file configuration.");
  }
  // A bare file name was found in the launcher's own folder, so the editor starts there too.
  const std::filesystem::path folder = project_path.parent_path();
  std::string working_dir = folder.empty() ? std::string(".") : path_text(folder);

  std::vector<std::string> args{project};
  args.insert(args.end(), std::make_move_iterator(extra_args.begin()), std::make_move_iterator(extra_args.end()));
  auto pid = start_watched_process(events, std::move(editor_path), std::move(args), std::move(working_dir),
                                   std::move(app_id), std::nullopt, std::nullopt);
  if (!pid) return std::unexpected("Failed to spawn Unreal Editor: " + pid.error());
  return *pid;
}

}  // namespace tovren::engines
