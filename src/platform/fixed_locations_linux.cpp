/*
 * Builds one table of tool folders from a home folder and a system root, so the real layout and
 * the test layout differ only in those two paths.
 */
#include "platform/fixed_locations.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tovren::platform {
namespace {

std::filesystem::path home_folder() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

// The system parts carry no leading slash: `root / "/opt/godot"` would drop `root` and give the
// real /opt/godot.
FixedLocations layout(const std::filesystem::path& home, const std::filesystem::path& system_root) {
  return FixedLocations{
      .data_root = home / "Data",
      // Not ~/.local/share/godot: that is Godot's own user-data folder, which holds no editor.
      .godot_install_dirs = {system_root / "opt/godot"},
      .godot_download_dirs = {home / "Applications", home / ".local/bin"},
      .flatpak_export_dirs = {home / ".local/share/flatpak/exports/bin", system_root / "var/lib/flatpak/exports/bin"},
      .epic_games_dir = system_root / "opt/UnrealEngine",
      .epic_launcher_installed_list = system_root / "opt/Epic/UnrealEngineLauncher/LauncherInstalled.dat",
  };
}

}  // namespace

FixedLocations FixedLocations::for_current_user() { return layout(home_folder(), "/"); }

FixedLocations FixedLocations::under(const std::filesystem::path& root) { return layout(root / "home", root); }

}  // namespace tovren::platform
