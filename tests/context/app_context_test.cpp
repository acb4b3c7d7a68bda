/*
 * Pins the values the launcher is built with: names, versions, window sizes, the start page and
 * the default icon. The icon is checked by sampling single pixels of its raw RGBA data.
 */
#include "context/app_context.hpp"

#include <gtest/gtest.h>

namespace tovren::context {
namespace {

TEST(AppContext, HoldsTheWindowAndPackageTheLauncherRunsWith) {
  const auto context = build_app_context(EmbeddedAssetTable::linked());
  EXPECT_EQ(context.config.product_name, "tovren-launcher");
  EXPECT_EQ(context.config.version, "0.1.38");
  EXPECT_EQ(context.package.version, "0.1.38");
  EXPECT_FALSE(context.config.identifier.empty());
  const auto& window = context.config.window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.page, "index.html");
  EXPECT_EQ(window.title, "Tovren Games Launcher & Developer Hub");
  EXPECT_EQ(window.size.width, 1280);
  EXPECT_EQ(window.size.height, 800);
  EXPECT_EQ(window.min_size.width, 1024);
  EXPECT_EQ(window.min_size.height, 680);
  // The fatal form stops the test before the pointer is used on the next line.
  ASSERT_NE(context.assets, nullptr);
  EXPECT_NE(context.assets->find("/" + window.page), nullptr);
}

TEST(AppContext, DefaultIconIsA32By32RgbaImageWithTransparentCorners) {
  const auto icon = default_window_icon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Pixels are stored row by row with four bytes each, alpha last. For (16, 16) the index is (16 *
  // 32 + 16) * 4 + 3 = 2115.
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  // The letter is white, the ground is not.
  const auto* centre_of_bar = &icon.rgba[(9 * 32 + 16) * 4];
  // A sum of 765 is possible only when red, green and blue are all 255.
  EXPECT_EQ(centre_of_bar[0] + centre_of_bar[1] + centre_of_bar[2], 3 * 255);
  const auto* ground = &icon.rgba[(28 * 32 + 5) * 4];
  EXPECT_LT(ground[0] + ground[1] + ground[2], 3 * 255);
}

}  // namespace
}  // namespace tovren::context
