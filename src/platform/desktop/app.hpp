#pragma once
// The running application as its setup step sees it: the handle, the default window icon,
// and the makers of menus and the tray icon.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/app_handle.hpp"
#include "platform/desktop/tray.hpp"

namespace tovren::desktop {

class App {
 public:
  virtual ~App() = default;
  virtual AppHandlePtr handle() = 0;
  virtual std::optional<Image> default_window_icon() const = 0;
  virtual std::expected<MenuItem, std::string> create_menu_item(std::string id, std::string text, bool enabled,
                                                                std::optional<std::string> accelerator) = 0;
  virtual std::expected<Menu, std::string> create_menu(std::vector<MenuItem> items) = 0;
  // Registers the tray icon; it lives until the process ends.
  virtual std::expected<void, std::string> add_tray_icon(TrayIconSettings settings) = 0;
};

}  // namespace tovren::desktop
