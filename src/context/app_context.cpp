/*
 * Assembles the launcher's fixed names, window settings, icon and page files into one AppContext,
 * which the caller owns.
 */
#include "context/app_context.hpp"

#include "tovren/deployment.hpp"

namespace tovren::context {

AppContext build_app_context(EmbeddedAssetTable assets) {
  AppContext context;
  context.config.product_name = "tovren-launcher";
  context.config.version = deployment::version;
  context.config.identifier = deployment::app_identifier;
  context.config.window = WindowSettings{
      .label = "main",
      .page = "index.html",
      .title = "Tovren Games Launcher & Developer Hub",
      .size = {1280, 800},
      .min_size = {1024, 680},
      .zoom_hotkeys = false,
      .drag_drop_handler = false,
  };
  // The version comes from the same constant as config.version, so the two agree.
  context.package = PackageDescription{
      .name = "tovren-launcher",
      .version = deployment::version,
      .authors = "Tovren Games",
      .description = "Tovren Games Launcher & Dev Hub",
  };
  context.default_window_icon = default_window_icon();
  // Copies only the table's span, so the entries behind `assets` must outlive the context.
  context.assets = std::make_unique<EmbeddedAssetTable>(assets);
  return context;
}

}  // namespace tovren::context
