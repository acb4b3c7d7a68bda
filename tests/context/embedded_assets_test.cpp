/*
 * Compares the assets linked into the program with the web build folder in both directions, then
 * checks exact lookup, the fallback to the page, content types and the range of stored bytes.
 * Small hand-made tables cover layouts and damage that the linked table does not offer. The last
 * test feeds streams from uncompressed_brotli_stream through the same decoder.
 */
#include "context/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tovren::context {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so the comparison then fails for any
// asset with content.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedAssets, EveryKeyDecodesToTheBuiltFile) {
  const auto table = EmbeddedAssetTable::linked();
  const fs::path dist = TOVREN_WEB_DIST;
  std::set<std::string> keys;
  for (const auto& entry : table.entries()) {
    keys.insert(std::string(entry.key));
    auto decoded = decode_asset(entry);
    ASSERT_TRUE(decoded) << decoded.error();
    // The key's leading slash is dropped because joining a path with an absolute one would discard
    // the folder.
    EXPECT_EQ(*decoded, read_file(dist / std::string(entry.key).substr(1))) << entry.key;
    EXPECT_EQ(entry.content_type, content_type_for(entry.key)) << entry.key;
  }
  std::set<std::string> files;
  for (const auto& file : fs::recursive_directory_iterator(dist)) {
    if (file.is_regular_file()) files.insert("/" + fs::relative(file.path(), dist).generic_string());
  }
  // Equal sets mean that no built file is missing from the table and no key lacks a file.
  EXPECT_EQ(keys, files);
  EXPECT_TRUE(keys.contains("/index.html"));
}

TEST(EmbeddedAssets, LookupIsByExactPath) {
  const auto table = EmbeddedAssetTable::linked();
  ASSERT_NE(table.find("/index.html"), nullptr);
  EXPECT_EQ(table.find("/index.html")->key, "/index.html");
  for (std::string_view miss : {"", "/", "index.html", "/index.html/", "/INDEX.HTML", "//index.html",
                                "/./index.html", "/index.html?x=1", "/index.htm", "/missing.js"}) {
    EXPECT_EQ(table.find(miss), nullptr) << miss;
  }
}

TEST(EmbeddedAssets, PageAddressesThatNameNoFileGetThePage) {
  const auto table = EmbeddedAssetTable::linked();
  const AssetEntry* page = table.find("/index.html");
  ASSERT_NE(page, nullptr);
  const AssetEntry* some_asset = nullptr;
  // Any entry other than the page will do, so the test depends on no generated file name. The
  // pointer refers to the table's entry, which the cases compare by address.
  for (const auto& entry : table.entries()) {
    if (entry.key != "/index.html") some_asset = &entry;
  }
  ASSERT_NE(some_asset, nullptr);
  // Paths without an extension get the page, as do "/index.htm" and "/settings.html", while
  // missing scripts, styles and images get nothing. In "/dir.v2/page" the dot belongs to the
  // folder and does not count as an extension.
  const std::pair<std::string_view, const AssetEntry*> cases[] = {
      {"/index.html", page},
      {some_asset->key, some_asset},
      {"/", page},
      {"", page},
      {"/library", page},
      {"/library/vantrel/settings", page},
      {"/dir.v2/page", page},
      {"/index.htm", page},
      {"/settings.html", page},
      {"/missing.js", nullptr},
      {"/assets/index-missing.css", nullptr},
      {"/images/missing.jpg", nullptr},
      {"/favicon.ico", nullptr},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(asset_for_request(table, path), expected) << path;
}

TEST(EmbeddedAssets, StoredBytesRunFromTheFirstEntryToTheLastWhateverTheKeyOrder) {
  static const std::uint8_t blob[64] = {};
  const AssetEntry entries[] = {
      {"/a.js", "", {blob + 40, 8}, 8},
      {"/b.js", "", {blob + 4, 10}, 10},
      {"/c.js", "", {}, 0},
      {"/d.js", "", {blob + 20, 30}, 30},
  };
  // The earliest start is 4 and the furthest end is 20 + 30 = 50, which gives 46 bytes. The entry
  // at 40 ends at 48, and the empty entry must not affect the range.
  const auto stored = EmbeddedAssetTable(entries).stored_bytes();
  EXPECT_EQ(stored.data(), blob + 4);
  EXPECT_EQ(stored.size(), 46u);
  EXPECT_TRUE(EmbeddedAssetTable({}).stored_bytes().empty());
  const auto linked = EmbeddedAssetTable::linked();
  // Each linked entry must lie wholly inside the reported range, wherever its key sorts.
  for (const auto& entry : linked.entries()) {
    EXPECT_GE(entry.stored.data(), linked.stored_bytes().data()) << entry.key;
    EXPECT_LE(entry.stored.data() + entry.stored.size(), linked.stored_bytes().data() + linked.stored_bytes().size()) << entry.key;
  }
}

TEST(EmbeddedAssets, DamagedStreamIsAnError) {
  const std::uint8_t garbage[] = {0xff, 0x00, 0x12, 0x34};
  const AssetEntry entry{"/broken.js", "text/javascript; charset=utf-8", garbage, 10};
  auto decoded = decode_asset(entry);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "The embedded asset /broken.js is damaged");
}

TEST(ContentTypes, FollowTheExtension) {
  // "/images/A.JPG" shows that case is ignored, and "/dir.v2/file" that a dot in a folder name
  // gives no type.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-CTuyGMq3.js", "text/javascript; charset=utf-8"},
      {"/assets/index-Bd-jYet_.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/images/peskwin-icon.jpg", "image/jpeg"},
      {"/images/A.JPG", "image/jpeg"},
      {"/x.png", "image/png"},
      {"/font.woff2", "font/woff2"},
      {"/manifest.json", "application/json"},
      {"/no-extension", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
      {"/archive.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace tovren::context

#include "context/brotli_store.hpp"

namespace tovren::context {
namespace {

TEST(UncompressedBrotliStream, DecodesToItsInputAndStaysItsSize) {
  // The sizes lie on both sides of the 65536-byte block boundary and include empty input and
  // several blocks.
  for (std::size_t size : {0u, 1u, 255u, 65535u, 65536u, 65537u, 200000u}) {
    std::string data(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide 65536, so full blocks that were
    // swapped or repeated would change the result.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + 7) % 251);
    const std::string stream = uncompressed_brotli_stream(data);
    // The entry borrows the stream's memory, so the string must outlive the decoding.
    const AssetEntry entry{"/x.jpg", "image/jpeg",
                           {reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()}, size};
    auto decoded = decode_asset(entry);
    ASSERT_TRUE(decoded) << size;
    EXPECT_EQ(*decoded, data) << size;
    // Rounds up to whole blocks: 65536 bytes make one and 65537 make two. The limit for the latter
    // is 65537 + 8 + 2 = 65547 bytes, and for empty input it is 2.
    const std::size_t blocks = (size + 65535) / 65536;
    EXPECT_LE(stream.size(), size + 4 * blocks + 2) << size;
  }
}

}  // namespace
}  // namespace tovren::context
