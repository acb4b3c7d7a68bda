/*
 * Finds the page's embedded files by request path and decodes their Brotli streams into memory. A
 * request first goes through the exact lookup and may then fall back to the index page; the entry
 * found is decoded into a buffer of its recorded size.
 */
#include "context/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace tovren::context {

const AssetEntry* EmbeddedAssetTable::find(std::string_view key) const {
  // The binary search relies on entries sorted by key; it yields the first key not less than
  // `key`, hence the equality test.
  auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  return found != m_entries.end() && found->key == key ? &*found : nullptr;
}

const AssetEntry* asset_for_request(const EmbeddedAssetTable& table, std::string_view path) {
  if (const AssetEntry* file = table.find(path)) return file;
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken.
  // "/library/game" has no extension and gets the index page; "/img/a.png" gets null.
  const std::string_view last = path.substr(path.rfind('/') + 1);
  const std::size_t dot = last.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : last.substr(dot);
  if (!extension.empty() && extension != ".html" && extension != ".htm") return nullptr;
  return table.find("/index.html");
}

std::span<const std::uint8_t> EmbeddedAssetTable::stored_bytes() const {
  const std::uint8_t* first = nullptr;
  const std::uint8_t* end = nullptr;
  for (const auto& entry : m_entries) {
    // An empty stream's pointer may be null and would spoil the minimum.
    if (entry.stored.empty()) continue;
    if (!first || entry.stored.data() < first) first = entry.stored.data();
    if (!end || entry.stored.data() + entry.stored.size() > end) end = entry.stored.data() + entry.stored.size();
  }
  return first ? std::span<const std::uint8_t>(first, end) : std::span<const std::uint8_t>();
}

std::expected<void, std::string> decode_asset_into(const AssetEntry& entry, std::span<std::uint8_t> out) {
  // Goes in as the buffer's capacity and comes back as the number of bytes written, so a stream
  // that decodes short is caught below.
  std::size_t size = out.size();
  const auto result = out.size() == entry.decoded_size
                          ? BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(), &size, out.data())
                          : BROTLI_DECODER_RESULT_ERROR;
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.decoded_size) {
    return std::unexpected("The embedded asset " + std::string(entry.key) + " is damaged");
  }
  return {};
}

std::expected<std::string, std::string> decode_asset(const AssetEntry& entry) {
  std::string out(entry.decoded_size, '\0');
  auto decoded = decode_asset_into(entry, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()});
  if (!decoded) return std::unexpected(decoded.error());
  return out;
}

}  // namespace tovren::context
