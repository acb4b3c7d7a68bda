#pragma once
// Starting the GUI on a workspace, and asking the client to open the workspace's Godot project.
// Neither waits: each child is handed to a reaper thread, so it leaves no zombie behind.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "kvsc/locations.hpp"

namespace tovren::kvsc {

// The GUI starts in its own process group with the launcher's standard streams; an existing
// `dir` (file or folder) becomes its working folder and its one argument.
std::expected<void, std::string> launch_kvsc_gui(std::optional<std::string> dir,
                                                 std::optional<std::string> custom_gui_path,
                                                 const KvscSearchPlaces& places);
std::expected<void, std::string> launch_kvsc_gui(std::optional<std::string> dir,
                                                 std::optional<std::string> custom_gui_path);

// `kvsc open-godot` in `dir`, in its own process group, all streams on the null device. Its exit
// code is never looked at.
std::expected<void, std::string> launch_godot_via_kvsc(std::string_view dir, std::optional<std::string> custom_cli_path,
                                                       const KvscSearchPlaces& places);
std::expected<void, std::string> launch_godot_via_kvsc(std::string_view dir,
                                                       std::optional<std::string> custom_cli_path);

}  // namespace tovren::kvsc
