#pragma once
// Everything the desktop framework needs before it opens the window: configuration, package
// description, default window icon and the page's files. Fixed at build time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "context/embedded_assets.hpp"

namespace tovren::context {

struct Size {
  int width = 0;
  int height = 0;
};

// An icon held in read-only data: RGBA, 8 bits a channel, rows from the top.
struct IconImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

struct WindowSettings {
  std::string label;
  std::string page;  // relative to the application's own origin
  std::string title;
  Size size;
  Size min_size;
  bool zoom_hotkeys = false;     // Ctrl with plus, minus or 0 reaches the page
  bool drag_drop_handler = false;  // file drops reach the page as page drag events
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // scopes the single-instance guard
  WindowSettings window;
};

struct PackageDescription {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
};

struct AppContext {
  AppConfig config;
  PackageDescription package;
  IconImage default_window_icon;  // empty rgba when the program has none
  std::unique_ptr<EmbeddedAssetTable> assets;
};

AppContext build_app_context(EmbeddedAssetTable assets);

// The default window icon: 32 x 32 RGBA, in read-only data.
IconImage default_window_icon();

}  // namespace tovren::context
