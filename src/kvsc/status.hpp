#pragma once
// Whether the client and the GUI are usable: which programs were found, and what the client's
// `--version` printed when it ran successfully.

#include <optional>
#include <string>

#include "json/value.hpp"
#include "kvsc/locations.hpp"

namespace tovren::kvsc {

struct KvscStatus {
  bool is_cli_installed = false;
  std::optional<std::string> cli_path;
  std::optional<std::string> cli_version;
  bool is_gui_installed = false;
  std::optional<std::string> gui_path;
};

// Never fails: a client that cannot run only shows as not installed.
KvscStatus check_kvsc_status(std::optional<std::string> custom_cli_path, std::optional<std::string> custom_gui_path,
                             const KvscSearchPlaces& places);
KvscStatus check_kvsc_status(std::optional<std::string> custom_cli_path, std::optional<std::string> custom_gui_path);

json::Value to_json(const KvscStatus& status);

}  // namespace tovren::kvsc
