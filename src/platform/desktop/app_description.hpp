#pragma once
// What the desktop application is built from: names, the window `main`, the default window
// icon and the page's files. Start-up fills it from the application context and hands it to
// the builder, so this framework includes no subsystem.

#include <memory>
#include <string>

#include "platform/desktop/page_files.hpp"
#include "platform/desktop/tray.hpp"

namespace tovren::desktop {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct MainWindowSettings {
  std::string page;  // relative to the application's own origin
  std::string title;
  WindowSize size;
  WindowSize min_size;
};

struct AppDescription {
  std::string product_name;
  std::string version;
  std::string identifier;    // scopes the single-instance guard
  std::string page_version;  // what the page's version() answers
  MainWindowSettings window;
  Image default_window_icon;  // empty rgba when the program has none
  std::unique_ptr<const PageFiles> page_files;
};

}  // namespace tovren::desktop
