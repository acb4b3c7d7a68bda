#include "context/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace tovren::context {

const AssetEntry* EmbeddedAssetTable::find(std::string_view key) const {
  auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  return found != m_entries.end() && found->key == key ? &*found : nullptr;
}

std::expected<std::string, std::string> decode_asset(const AssetEntry& entry) {
  std::string out(entry.decoded_size, '\0');
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.decoded_size) {
    return std::unexpected("The embedded asset " + std::string(entry.key) + " is damaged");
  }
  return out;
}

}  // namespace tovren::context
