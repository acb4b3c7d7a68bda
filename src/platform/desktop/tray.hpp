#pragma once
// Tray icon, menu and their events, independent of the toolkit that shows them.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/app_handle.hpp"

namespace tovren::desktop {

// An image held elsewhere (in read-only data): RGBA, 8 bits a channel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

enum class MouseButton { left, right, middle };
enum class MouseButtonState { up, down };
enum class TrayIconEventKind { click, double_click, enter, move, leave };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::click;
  MouseButton button = MouseButton::left;
  MouseButtonState button_state = MouseButtonState::up;
};

struct MenuEvent {
  std::string id;
};

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

struct Menu {
  std::vector<MenuItem> items;
};

using TrayIconEventHandler = std::function<void(const AppHandlePtr& app, const TrayIconEvent& event)>;
using MenuEventHandler = std::function<void(const AppHandlePtr& app, const MenuEvent& event)>;

struct TrayIconSettings {
  Image icon;
  Menu menu;
  bool menu_on_left_click = true;
  std::string tooltip;
  TrayIconEventHandler on_icon_event;
  MenuEventHandler on_menu_event;
};

}  // namespace tovren::desktop
