/*
 * Reads a project's manifest from its workspace into optional strings. File reading and decoding
 * are separate steps, so text can be decoded without a file and only the decoder reports why it
 * failed.
 */
#include "engines/project_manifest.hpp"

#include "engines/text_file.hpp"
#include "text/unicode_text.hpp"
#include "json/record_reader.hpp"

namespace tovren::engines {
namespace {

json::Read<OrvelProjectManifest> read_manifest_record(const json::Value& value) {
  OrvelProjectManifest manifest;
  // The readers write into `manifest` by reference, so it must outlive the `read_fields` call.
  const json::Field fields[] = {
      {"runCommand", false,
       [&](const json::Value& v) { return json::read_into(manifest.run_command, v, json::read_optional_string); }},
      {"executable", false,
       [&](const json::Value& v) { return json::read_into(manifest.executable, v, json::read_optional_string); }},
  };
  if (auto read = json::read_fields(value, "struct OrvelProjectManifest", fields, nullptr, json::ArrayForm::accepted); !read)
    return std::unexpected(std::move(read.error()));
  return manifest;
}

}  // namespace

std::expected<OrvelProjectManifest, std::string> parse_project_manifest(std::string_view content) {
  return json::read_text(text::skip_byte_order_marks(content), read_manifest_record);
}

// The decoder's error text is dropped here: to the launch code a malformed manifest looks the same
// as none.
std::optional<OrvelProjectManifest> read_project_manifest(const std::filesystem::path& workspace) {
  auto text = read_utf8_file(workspace / project_manifest_name);
  if (!text) return std::nullopt;
  auto manifest = parse_project_manifest(*text);
  if (!manifest) return std::nullopt;
  return std::move(*manifest);
}

}  // namespace tovren::engines
