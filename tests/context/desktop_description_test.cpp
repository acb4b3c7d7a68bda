/*
 * Checks that the description given to the desktop layer repeats the application context and
 * serves the same page files as the embedded asset table. The first test compares fields one by
 * one; the second looks up paths, reads the files and compares them with a direct decode of the
 * matching table entries.
 */
#include "context/desktop_description.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tovren::context {
namespace {

TEST(DesktopDescription, CarriesTheContextsNamesWindowAndIcon) {
  const auto context = build_app_context(EmbeddedAssetTable::linked());
  // The description gets a context of its own, so the first one stays intact for the comparisons.
  const auto description = describe_for_desktop(build_app_context(EmbeddedAssetTable::linked()));
  EXPECT_EQ(description.product_name, context.config.product_name);
  EXPECT_EQ(description.version, context.config.version);
  EXPECT_EQ(description.identifier, context.config.identifier);
  EXPECT_EQ(description.page_version, context.package.version);
  EXPECT_EQ(description.window.page, context.config.window.page);
  EXPECT_EQ(description.window.title, context.config.window.title);
  EXPECT_EQ(description.window.size.width, context.config.window.size.width);
  EXPECT_EQ(description.window.size.height, context.config.window.size.height);
  EXPECT_EQ(description.window.min_size.width, context.config.window.min_size.width);
  EXPECT_EQ(description.window.min_size.height, context.config.window.min_size.height);
  EXPECT_EQ(description.default_window_icon.width, context.default_window_icon.width);
  EXPECT_EQ(description.default_window_icon.height, context.default_window_icon.height);
  // Comparing addresses, not contents, requires both icons to refer to the same pixel memory; a
  // copy with equal bytes would fail.
  EXPECT_EQ(description.default_window_icon.rgba.data(), context.default_window_icon.rgba.data());
  EXPECT_EQ(description.default_window_icon.rgba.size(), context.default_window_icon.rgba.size());
}

// The page files answer as the asset table does: the file itself, the page for a page-like
// address, nothing for a missing script.
TEST(DesktopDescription, PageFilesServeWhatTheAssetTableHolds) {
  const auto table = EmbeddedAssetTable::linked();
  const auto description = describe_for_desktop(build_app_context(table));
  ASSERT_NE(description.page_files, nullptr);
  const desktop::PageFiles& files = *description.page_files;
  const AssetEntry* index_html = table.find("/index.html");
  ASSERT_NE(index_html, nullptr);

  // A null expectation means that the lookup must find nothing. The last table entry stands for an
  // ordinary file without fixing its name here.
  const struct {
    std::string path;
    const AssetEntry* expected;
  } cases[] = {
      {"/index.html", index_html},
      {std::string(table.entries().back().key), &table.entries().back()},
      {"/games/some-title", index_html},
      {"/missing-chunk.js", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto file = files.find(c.path);
    if (!c.expected) {
      EXPECT_FALSE(file.has_value());
      continue;
    }
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->content_type, c.expected->content_type);
    // This is fatal because the size determines the buffer for the read below, and that buffer
    // must fit exactly.
    ASSERT_EQ(file->size, c.expected->decoded_size);
    std::vector<std::uint8_t> bytes(file->size);
    auto read = files.read_into(*file, bytes);
    ASSERT_TRUE(read) << read.error();
    // Decoding the entry directly gives a reference that does not pass through the page files.
    const auto decoded = decode_asset(*c.expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *decoded);
  }

  // A buffer of the wrong size is refused, not overrun.
  const auto page = files.find("/index.html");
  ASSERT_TRUE(page.has_value());
  // Half the size is enough to show the refusal, which must come back as an error result.
  std::vector<std::uint8_t> short_buffer(page->size / 2);
  EXPECT_FALSE(files.read_into(*page, short_buffer));
}

}  // namespace
}  // namespace tovren::context
