#include "platform/desktop/chromium_settings.hpp"

#include <charconv>

namespace tovren::desktop {
namespace {

// One renderer, no GPU process and small caches keep the idle footprint down; so do two raster
// threads (the engine takes up to four, each keeping its own allocator arena, and a launcher's
// window needs no more). WebRTC must not announce the machine over mDNS. Hidden to the tray the
// page goes on working (presence, notifications, voice activity) at the pace it asks for, so its
// timers are not throttled.
constexpr std::string_view kFlags =
    "--renderer-process-limit=1 --disable-gpu --disable-gpu-compositing --in-process-gpu --num-raster-threads=2 "
    "--disable-features=WebRtcHideLocalIpsWithMdns,MediaRouter,BackForwardCache "
    "--disable-background-networking --disable-background-timer-throttling --disk-cache-size=33554432";

}  // namespace

std::expected<EngineEnvironment, std::string> engine_environment(uid_t effective_user, std::string_view existing_flags,
                                                                 const char* devtools_port) {
  EngineEnvironment env;
  env.chromium_flags = kFlags;
  if (!existing_flags.empty()) {
    env.chromium_flags += ' ';
    env.chromium_flags += existing_flags;
  }
  env.disable_sandbox = effective_user == 0;
  if (devtools_port && *devtools_port) {
    const std::string_view text(devtools_port);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535) {
      return std::unexpected("TOVREN_DEVTOOLS_PORT must be a port number from 1 to 65535, not \"" + std::string(text) +
                             "\"");
    }
    env.remote_debugging = "127.0.0.1:" + std::to_string(port);
  }
  return env;
}

std::optional<std::filesystem::path> webview_storage_folder(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && xdg_data_home[0] == '/') return std::filesystem::path(xdg_data_home) / "TovrenGames" / "webview";
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "TovrenGames" / "webview";
  return std::nullopt;
}

}  // namespace tovren::desktop
