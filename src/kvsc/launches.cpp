/*
 * Both launches take one path: find the program, describe the process, spawn it, then hand the
 * child to a reaper thread and return at once. An error text therefore covers only the search and
 * the start; how the program fares afterwards is not reported. The overloads without search places
 * fill them in from the current process.
 */
#include "kvsc/launches.hpp"

#include <fmt/format.h>

#include "kvsc/client_runs.hpp"
#include "kvsc/output_text.hpp"
#include "launch/exit_watcher.hpp"
#include "platform/process.hpp"

namespace tovren::kvsc {

std::expected<void, std::string> launch_kvsc_gui(std::optional<std::string> dir,
                                                 std::optional<std::string> custom_gui_path,
                                                 const KvscSearchPlaces& places) {
  const auto gui = find_kvsc_gui(std::move(custom_gui_path), places);
  // The text names the fixed folder even when a configured path was given and did not fit.
  if (!gui)
    return std::unexpected(fmt::format("{} not found. Please verify {} or configure its path in settings.",
                                       gui_file_name, path_text(source_control_folder(places))));

  platform::ProcessSpec spec{
      .program = gui->string(),
      .stdin_mode = platform::Stdio::inherit,
      .stdout_mode = platform::Stdio::inherit,
      .stderr_mode = platform::Stdio::inherit,
      .new_process_group = true,
  };
  // With an error code, exists does not throw. A failed query counts as a missing path, and the
  // GUI then starts with neither a working folder nor an argument.
  std::error_code ignored;
  if (dir && std::filesystem::exists(std::filesystem::path(*dir), ignored)) {
    spec.working_dir = std::filesystem::path(*dir);
    spec.args.push_back(*dir);
  }
  auto child = platform::spawn(spec);
  if (!child)
    return std::unexpected(fmt::format("Failed to start TovrenSourceControl GUI ({}): {}", path_text(*gui), child.error()));
  launch::start_child_reaper(std::move(*child));
  return {};
}

std::expected<void, std::string> launch_kvsc_gui(std::optional<std::string> dir,
                                                 std::optional<std::string> custom_gui_path) {
  return launch_kvsc_gui(std::move(dir), std::move(custom_gui_path), KvscSearchPlaces::for_current_process());
}

std::expected<void, std::string> launch_godot_via_kvsc(std::string_view dir, std::optional<std::string> custom_cli_path,
                                                       const KvscSearchPlaces& places) {
  auto command = build_kvsc_command(dir, std::move(custom_cli_path), places);
  if (!command) return std::unexpected(std::move(command.error()));
  // The built command carries no arguments yet, so this assignment discards nothing.
  command->args = {"open-godot"};
  // The builder covers standard input only; the two output streams have to be silenced here.
  command->stdout_mode = platform::Stdio::null;
  command->stderr_mode = platform::Stdio::null;
  command->new_process_group = true;
  auto child = platform::spawn(*command);
  if (!child) return std::unexpected("Failed to launch Godot via kvsc: " + child.error());
  // The start has succeeded by now, so the child can be moved out of the result.
  launch::start_child_reaper(std::move(*child));
  return {};
}

std::expected<void, std::string> launch_godot_via_kvsc(std::string_view dir,
                                                       std::optional<std::string> custom_cli_path) {
  return launch_godot_via_kvsc(dir, std::move(custom_cli_path), KvscSearchPlaces::for_current_process());
}

}  // namespace tovren::kvsc
