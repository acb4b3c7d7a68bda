#pragma once
// The page's files, compressed at build time and linked into the executable. Each entry is a
// Brotli stream; it is decoded when served. Lookup is by the exact request path.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tovren::context {

struct AssetEntry {
  std::string_view key;           // the request path from the origin root, "/index.html"
  std::string_view content_type;  // "text/html; charset=utf-8"
  std::span<const std::uint8_t> stored;
  std::size_t decoded_size = 0;
};

class EmbeddedAssetTable {
 public:
  // The table linked into this program.
  static EmbeddedAssetTable linked();
  explicit EmbeddedAssetTable(std::span<const AssetEntry> entries) : m_entries(entries) {}

  std::span<const AssetEntry> entries() const { return m_entries; }
  const AssetEntry* find(std::string_view key) const;
  // The stored bytes of every entry, from the first to the last.
  std::span<const std::uint8_t> stored_bytes() const;

 private:
  std::span<const AssetEntry> m_entries;  // sorted by key
};

// What a request for `path` is answered with: the file itself when the table has it; the page
// (index.html) for a path that names no file but reads like a page address (no extension, or
// .html / .htm), so a mistyped or stale address inside the window shows the app, not a blank
// engine error page; none for a missing file of another kind (a script, an image).
const AssetEntry* asset_for_request(const EmbeddedAssetTable& table, std::string_view path);

// The entry's bytes; an error when the stored stream is damaged.
std::expected<std::string, std::string> decode_asset(const AssetEntry& entry);
// Decodes into `out`, which holds exactly `entry.decoded_size` bytes.
std::expected<void, std::string> decode_asset_into(const AssetEntry& entry, std::span<std::uint8_t> out);

// The content type served for a path, from its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace tovren::context
