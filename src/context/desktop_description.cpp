/*
 * Turns the application context into the description the desktop framework takes, moving the asset
 * table behind its PageFiles interface. A page file is served in two steps: find() resolves a
 * request path to a type, a size and an entry number, and read_into() later decodes the entry of
 * that number. Both work on the one table the adapter owns.
 */
#include "context/desktop_description.hpp"

#include <string>
#include <utility>

#include "platform/idle_memory.hpp"

namespace tovren::context {
namespace {

class EmbeddedPageFiles : public desktop::PageFiles {
 public:
  explicit EmbeddedPageFiles(std::unique_ptr<EmbeddedAssetTable> table) : m_table(std::move(table)) {}

  std::optional<desktop::PageFile> find(std::string_view path) const override {
    const AssetEntry* entry = asset_for_request(*m_table, path);
    if (!entry) return std::nullopt;
    // The entry's position in the table serves as its handle; this holds because find() returns
    // pointers into that same span.
    return desktop::PageFile{.content_type = entry->content_type,
                             .size = entry->decoded_size,
                             .index = static_cast<std::size_t>(entry - m_table->entries().data())};
  }

  std::expected<void, std::string> read_into(const desktop::PageFile& file,
                                             std::span<std::uint8_t> out) const override {
    const auto entries = m_table->entries();
    // The number comes back from the caller, so it is checked before it indexes the table.
    if (file.index >= entries.size()) return std::unexpected("No embedded asset number " + std::to_string(file.index));
    return decode_asset_into(entries[file.index], out);
  }

  // Passes on the span across the stored streams, not the decoded bytes.
  void release_stored() const override { platform::drop_mapped_pages(m_table->stored_bytes()); }

 private:
  std::unique_ptr<EmbeddedAssetTable> m_table;
};

}  // namespace

desktop::AppDescription describe_for_desktop(AppContext context) {
  // This reference stays valid during the moves below, which take other members of `context`; the
  // window's strings are copied.
  const WindowSettings& window = context.config.window;
  return desktop::AppDescription{
      .product_name = std::move(context.config.product_name),
      .version = std::move(context.config.version),
      .identifier = std::move(context.config.identifier),
      .page_version = std::move(context.package.version),
      .window = {.page = window.page,
                 .title = window.title,
                 .size = {window.size.width, window.size.height},
                 .min_size = {window.min_size.width, window.min_size.height}},
      .default_window_icon = {context.default_window_icon.width, context.default_window_icon.height,
                              context.default_window_icon.rgba},
      .page_files = std::make_unique<EmbeddedPageFiles>(std::move(context.assets)),
  };
}

}  // namespace tovren::context
