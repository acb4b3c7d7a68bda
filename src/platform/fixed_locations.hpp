#pragma once
// The fixed, well-known folders the developer tools look in. On Windows they are fixed paths
// (C:\Data, C:\Program Files\Godot, …); on Linux each has a counterpart in this one table,
// which the README documents, and Linux adds the places its users keep Godot. Tests build the
// table under a root folder of their own.

#include <filesystem>
#include <vector>

namespace tovren::platform {

struct FixedLocations {
  // C:\Data: hand-installed tools and engines (Godot folders, TovrenSourceControl).
  std::filesystem::path data_root;
  // C:\Program Files\Godot, C:\Program Files (x86)\Godot: installed Godot editors.
  std::vector<std::filesystem::path> godot_install_dirs;
  // No Windows counterpart: the folders where Linux users unpack a downloaded Godot, searched
  // for programs whose name holds "godot".
  std::vector<std::filesystem::path> godot_download_dirs;
  // No Windows counterpart: Flatpak's exported launchers, the user's installation first.
  std::vector<std::filesystem::path> flatpak_export_dirs;
  // C:\Program Files\Epic Games: one UE_x.y folder per installed Unreal Engine.
  std::filesystem::path epic_games_dir;
  // C:\ProgramData\Epic\UnrealEngineLauncher\LauncherInstalled.dat: the launcher's install list.
  std::filesystem::path epic_launcher_installed_list;

  // The Linux counterparts for the current user: ~/Data, /opt/godot, ~/Applications and
  // ~/.local/bin, ~/.local/share/flatpak/exports/bin and /var/lib/flatpak/exports/bin,
  // /opt/UnrealEngine, /opt/Epic/UnrealEngineLauncher/LauncherInstalled.dat.
  static FixedLocations for_current_user();
  // The same layout below `root`, for tests: the home folder is `root/home`.
  static FixedLocations under(const std::filesystem::path& root);
};

}  // namespace tovren::platform
