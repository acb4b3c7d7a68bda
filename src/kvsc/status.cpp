/*
 * Searches for both programs, then runs the client once more to learn its version. For the client,
 * being found and being installed differ: the path is reported as soon as a candidate exists, but
 * the installed flag needs a successful run. The GUI is not started, so finding its file is
 * enough.
 */
#include "kvsc/status.hpp"

#include "kvsc/output_text.hpp"
#include "platform/process.hpp"

namespace tovren::kvsc {
namespace {

json::Value or_null(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }

}  // namespace

KvscStatus check_kvsc_status(std::optional<std::string> custom_cli_path, std::optional<std::string> custom_gui_path,
                             const KvscSearchPlaces& places) {
  KvscStatus status;
  const auto cli = find_kvsc_cli(std::move(custom_cli_path), places);
  const auto gui = find_kvsc_gui(std::move(custom_gui_path), places);
  if (cli) {
    // Set before the run, so a client that exits with code 1 still shows its path, with no version
    // and the flag false.
    status.cli_path = path_text(*cli);
    auto version = platform::run_captured({.program = cli->string(), .args = {"--version"}});
    if (version && version->exit_code == 0) {
      status.is_cli_installed = true;
      // The trimmed view points into the temporary decoded text, so it is copied within this same
      // statement.
      status.cli_version = std::string(trim_white_space(decode_output(version->stdout_text)));
    }
  }
  if (gui) {
    status.is_gui_installed = true;
    status.gui_path = path_text(*gui);
  }
  return status;
}

KvscStatus check_kvsc_status(std::optional<std::string> custom_cli_path, std::optional<std::string> custom_gui_path) {
  return check_kvsc_status(std::move(custom_cli_path), std::move(custom_gui_path),
                           KvscSearchPlaces::for_current_process());
}

json::Value to_json(const KvscStatus& status) {
  return json::object({{"isCliInstalled", status.is_cli_installed},
                       {"cliPath", or_null(status.cli_path)},
                       {"cliVersion", or_null(status.cli_version)},
                       {"isGuiInstalled", status.is_gui_installed},
                       {"guiPath", or_null(status.gui_path)}});
}

}  // namespace tovren::kvsc
