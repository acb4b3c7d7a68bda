/*
 * Works out what a code-first project runs and starts it as a watched process. The launch function
 * hands its request to the planner, which settles the folder, then the command, then whether that
 * command is a file or a shell line. Planning starts nothing, so a bad folder or a missing command
 * is reported before a process exists. Each later source of a command is consulted only while the
 * earlier ones leave it open.
 */
#include "engines/custom_launch.hpp"

#include <filesystem>
#include <system_error>

#include "engines/project_manifest.hpp"
#include "text/unicode_text.hpp"
#include "engines/watched_process.hpp"

namespace tovren::engines {
namespace fs = std::filesystem;
namespace {

std::string trimmed(std::string_view value) { return std::string(text::trim_unicode_whitespace(value)); }

// A blank `run_command` falls through to `executable`, and without a usable value `chosen` comes
// back unchanged, so an empty command stays empty and the caller goes on to the defaults.
std::string command_from_manifest(const fs::path& workspace, std::string chosen) {
  const auto manifest = read_project_manifest(workspace);
  if (!manifest) return chosen;
  if (auto run = text::non_blank(manifest->run_command)) return trimmed(*run);
  if (auto executable = text::non_blank(manifest->executable)) return trimmed(*executable);
  return chosen;
}

std::optional<std::string> default_command(const fs::path& workspace) {
  for (const DefaultRunCommand& entry : DEFAULT_RUN_COMMANDS) {
    std::error_code ec;
    if (fs::exists(workspace / entry.marker, ec)) return std::string(entry.command);
  }
  return std::nullopt;
}

// With "cargo run" and the extra argument "--release", no file has that name, so the interpreter
// gets the single line "cargo run --release". For a file in the workspace the extras stay separate
// arguments, spaces intact. An absolute `chosen` replaces the workspace in the join, so it can
// also start directly.
ProgramInvocation invocation_for(const fs::path& workspace, const std::string& chosen,
                                 const std::vector<std::string>& extra_args) {
  const fs::path program = workspace / fs::path(chosen);
  std::error_code ec;
  if (fs::is_regular_file(program, ec)) return {path_text(program), extra_args};
  // The line goes to the interpreter as the user wrote it: extra arguments are appended with
  // single spaces and nothing is quoted.
  std::string line = chosen;
  for (const std::string& arg : extra_args) line += " " + arg;
  return command_interpreter(std::move(line));
}

}  // namespace

std::expected<CustomLaunchPlan, std::string> plan_custom_launch(std::string working_dir, std::string_view launch_command,
                                                                const std::vector<std::string>& extra_args) {
  std::string workspace = to_native_separators(std::move(working_dir));
  const fs::path workspace_path(workspace);
  std::error_code ec;
  if (!fs::is_directory(workspace_path, ec)) {
    return std::unexpected("Project workspace directory does not exist:\n" + workspace);
  }

  std::string chosen = trimmed(launch_command);
  // Naming the manifest itself, in any ASCII case, means the same as giving no command: both ask
  // the manifest.
  if (chosen.empty() || text::equals_ignoring_ascii_case(chosen, project_manifest_name)) {
    chosen = command_from_manifest(workspace_path, std::move(chosen));
  }
  if (chosen.empty()) {
    auto fallback = default_command(workspace_path);
    if (!fallback) {
      return std::unexpected(std::string(
          "No custom run command configured and no Cargo.toml, build.zig, package.json, or orvel.project.json found in "
          "workspace."));
    }
    chosen = std::move(*fallback);
  }

  ProgramInvocation invocation = invocation_for(workspace_path, chosen, extra_args);
  return CustomLaunchPlan{std::move(workspace), std::move(chosen), std::move(invocation)};
}

std::expected<std::uint32_t, std::string> launch_custom_project(const desktop::EventEmitterPtr& events,
                                                                CustomLaunchRequest request) {
  auto plan = plan_custom_launch(std::move(request.working_dir), request.launch_command, request.extra_args);
  if (!plan) return std::unexpected(std::move(plan.error()));
  // `workspace` and `chosen_command` are not moved out of the plan, because the failure message
  // below still needs the command.
  auto pid = start_watched_process(events, std::move(plan->invocation.program), std::move(plan->invocation.args),
                                   plan->workspace,
                                   {std::move(request.app_id), std::move(request.user_id),
                                    std::move(request.display_name), std::move(request.game_key)});
  if (!pid) return std::unexpected("Failed to launch custom project (`" + plan->chosen_command + "`): " + pid.error());
  return *pid;
}

}  // namespace tovren::engines
