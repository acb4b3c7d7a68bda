/*
 * Builds an ordered list of paths for the client or the GUI and picks the first one that is an
 * executable file. Order is the whole policy: a usable configured path leads, then come the
 * folders under the shared data root, then the per-user ones. Only the client has a fallback
 * beyond files, a trial run by bare name. The search places are passed in, and the short overloads
 * take them from the environment on each call.
 */
#include "kvsc/locations.hpp"

#include <cstdlib>

#include "kvsc/output_text.hpp"
#include "platform/process.hpp"
#include "text/unicode_text.hpp"

namespace tovren::kvsc {
namespace {

// A value that is not valid UTF-8 is treated like an unset variable. The text is copied because a
// later change to the environment can invalidate the pointer from getenv.
std::optional<std::string> unicode_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// Turns the configured text into a candidate, or into nothing when it is unset or holds a NUL. For
// example " kvsc " becomes "./kvsc", while "/opt/kvsc" stays as it is.
std::optional<std::filesystem::path> configured_candidate(const std::optional<std::string>& custom_path) {
  // A NUL would cut the path short for the file-system query and test some other file.
  if (!custom_path || custom_path->find('\0') != std::string::npos) return std::nullopt;
  // Trimming comes before the test for a bare name. Blank text leaves an empty path, which the
  // test below excludes so that it does not turn into "./".
  std::filesystem::path path(trim_white_space(*custom_path));
  // A bare file name is the file in the launcher's folder; without "./" starting it would
  // search PATH and run some other program than the one found here.
  if (!path.empty() && !path.has_parent_path()) path = std::filesystem::path(".") / path;
  return path;
}

// The candidate test. On this platform "the program file" is an executable regular file, so a
// folder, a missing path or a file without an execute bit is passed over.
std::optional<std::filesystem::path> first_program(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    if (platform::is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool bare_name_answers_version() {
  // A failed start gives no probe, and a non-zero exit code gives one that is refused; both mean
  // the name is unusable.
  auto probe = platform::run_captured({.program = std::string(cli_file_name), .args = {"--version"}});
  return probe && probe->exit_code == 0;
}

}  // namespace

KvscSearchPlaces KvscSearchPlaces::for_current_process() {
  return KvscSearchPlaces{
      .fixed = platform::FixedLocations::for_current_user(),
      .local_app_data = unicode_variable("LOCALAPPDATA"),
      .user_profile = unicode_variable("USERPROFILE"),
  };
}

std::filesystem::path source_control_folder(const KvscSearchPlaces& places) {
  return places.fixed.data_root / "TovrenSourceControl";
}

std::vector<std::filesystem::path> cli_file_candidates(const std::optional<std::string>& custom_cli_path,
                                                       const KvscSearchPlaces& places) {
  std::vector<std::filesystem::path> out;
  if (auto configured = configured_candidate(custom_cli_path)) out.push_back(std::move(*configured));
  const auto folder = source_control_folder(places);
  // Release comes before debug, so when both builds exist the release one is used.
  out.push_back(folder / "target" / "release" / cli_file_name);
  out.push_back(folder / "target" / "debug" / cli_file_name);
  out.push_back(folder / cli_file_name);
  if (places.local_app_data)
    out.push_back(std::filesystem::path(*places.local_app_data) / "TovrenSourceControl" / cli_file_name);
  // Only the client has this place; the GUI's list makes no use of the user profile.
  if (places.user_profile) out.push_back(std::filesystem::path(*places.user_profile) / ".cargo" / "bin" / cli_file_name);
  return out;
}

std::vector<std::filesystem::path> gui_file_candidates(const std::optional<std::string>& custom_gui_path,
                                                       const KvscSearchPlaces& places) {
  std::vector<std::filesystem::path> out;
  if (auto configured = configured_candidate(custom_gui_path)) out.push_back(std::move(*configured));
  const auto folder = source_control_folder(places);
  // Unlike the client's list, the folder itself comes before its build output, so a GUI placed
  // there wins over target/release.
  out.push_back(folder / gui_file_name);
  out.push_back(folder / "target" / "release" / gui_file_name);
  out.push_back(folder / "apps" / "desktop" / "native" / "target" / "release" / gui_file_name);
  if (places.local_app_data)
    out.push_back(std::filesystem::path(*places.local_app_data) / "TovrenSourceControl" / gui_file_name);
  return out;
}

std::optional<std::filesystem::path> find_kvsc_cli(std::optional<std::string> custom_path,
                                                   const KvscSearchPlaces& places) {
  // Files are tried first, so the probe process is started only when no candidate fits.
  if (auto found = first_program(cli_file_candidates(custom_path, places))) return found;
  // The result stays a bare name, not a resolved path, so callers must not expect a folder in it.
  if (bare_name_answers_version()) return std::filesystem::path(cli_file_name);
  return std::nullopt;
}

std::optional<std::filesystem::path> find_kvsc_cli(std::optional<std::string> custom_path) {
  return find_kvsc_cli(std::move(custom_path), KvscSearchPlaces::for_current_process());
}

std::optional<std::filesystem::path> find_kvsc_gui(std::optional<std::string> custom_path,
                                                   const KvscSearchPlaces& places) {
  return first_program(gui_file_candidates(custom_path, places));
}

std::optional<std::filesystem::path> find_kvsc_gui(std::optional<std::string> custom_path) {
  return find_kvsc_gui(std::move(custom_path), KvscSearchPlaces::for_current_process());
}

}  // namespace tovren::kvsc
