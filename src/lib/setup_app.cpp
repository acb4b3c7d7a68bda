#include "lib/setup_app.hpp"

#include <filesystem>
#include <thread>

#include "lib/secret_commands.hpp"
#include "lib/shell.hpp"
#include "local_server/server.hpp"
#include "platform/process.hpp"
#include "settings/store.hpp"
#include "updater/previous_instance.hpp"

namespace tovren::lib {
namespace {

// The data folder may sit on a slow or hung file system, so the sweep runs on the blocking pool.
asio::awaitable<void> remove_stale_temporaries(runtime::TaskRuntime* runtime) {
  co_await runtime->run_blocking([] { settings::remove_stale_temporaries(); });
}

// The page reads its secrets as soon as its first script runs. Reading the sign-in token
// meanwhile loads the keyring index and, for a signed-in user, opens the keyring, which takes
// that wait off the page's start; for anyone else it asks nothing of the keyring.
asio::awaitable<void> connect_keyring(runtime::TaskRuntime* runtime) {
  co_await runtime->run_blocking([] { (void)session_secret_store().get(SECRET_NAMES[0]); });
}

}  // namespace

std::expected<void, std::string> setup_app(desktop::App& app, local_server::LocalServerState state,
                                           runtime::TaskRuntime& runtime) {
  // A server that cannot start is not reported: the launcher runs without it.
  local_server::start_local_server(app.handle(), std::move(state));
  // What writes cut off by a crash or a kill left behind.
  runtime.spawn(remove_stale_temporaries(&runtime));
  runtime.spawn(connect_keyring(&runtime));

  if (auto exe = platform::current_executable_path()) {
    auto old_path = updater::sibling_path(*exe, "old");
    std::error_code error;
    const auto status = std::filesystem::symlink_status(old_path, error);
    if (!error && status.type() != std::filesystem::file_type::not_found) {
      std::thread(updater::remove_old_executable, std::move(old_path)).detach();
    }
  }

  auto show = app.create_menu_item(std::string(SHOW_MENU_ITEM_ID), std::string(SHOW_MENU_ITEM_TEXT), true, std::nullopt);
  if (!show) return std::unexpected(show.error());
  auto quit = app.create_menu_item(std::string(QUIT_MENU_ITEM_ID), std::string(QUIT_MENU_ITEM_TEXT), true, std::nullopt);
  if (!quit) return std::unexpected(quit.error());
  auto menu = app.create_menu({std::move(*show), std::move(*quit)});
  if (!menu) return std::unexpected(menu.error());

  auto icon = app.default_window_icon();
  if (!icon) return {};
  desktop::TrayIconSettings tray;
  tray.icon = *icon;
  tray.menu = std::move(*menu);
  tray.menu_on_left_click = false;
  tray.tooltip = std::string(TRAY_TOOLTIP);
  tray.on_icon_event = on_tray_icon_event;
  tray.on_menu_event = [&runtime](const desktop::AppHandlePtr& app, const desktop::MenuEvent& event) {
    on_tray_menu_event(app, event, runtime);
  };
  return app.add_tray_icon(std::move(tray));
}

}  // namespace tovren::lib
