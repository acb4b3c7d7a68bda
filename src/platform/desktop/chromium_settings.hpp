#pragma once
// The environment the web engine starts with: Chromium flags, the sandbox rule, the DevTools
// endpoint that tests ask for, and the folder of the page's storage.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::desktop {

struct EngineEnvironment {
  std::string chromium_flags;                   // QTWEBENGINE_CHROMIUM_FLAGS
  bool disable_sandbox = false;                 // QTWEBENGINE_DISABLE_SANDBOX
  std::optional<std::string> remote_debugging;  // QTWEBENGINE_REMOTE_DEBUGGING, loopback only
};

// `existing_flags` are those already in the environment, kept after ours. The sandbox is off
// exactly when the effective user is root (Chromium refuses to run as root with it).
// `devtools_port` is TOVREN_DEVTOOLS_PORT: a port from 1 to 65535, or an error.
std::expected<EngineEnvironment, std::string> engine_environment(uid_t effective_user, std::string_view existing_flags,
                                                                 const char* devtools_port);

// Where the web view keeps the page's storage: $XDG_DATA_HOME/TovrenGames/webview, else
// $HOME/.local/share/TovrenGames/webview; none when neither is set to an absolute path.
std::optional<std::filesystem::path> webview_storage_folder(const char* xdg_data_home, const char* home);

}  // namespace tovren::desktop
