/*
 * Checks that the path exists, reads the text, skips a byte-order mark and passes the rest to the
 * JSON record reader, with read_uproject_data describing the expected members. The first stage
 * that fails ends the call with its own error text.
 */
#include "engines/uproject.hpp"

#include <filesystem>
#include <system_error>

#include "engines/text_file.hpp"
#include "text/unicode_text.hpp"
#include "json/record_reader.hpp"

namespace tovren::engines {
namespace {

json::Read<std::optional<std::string>> read_uproject_data(const json::Value& value) {
  std::optional<std::string> association;
  // The lambda writes to association by reference, so the result is complete only after
  // read_fields succeeds.
  const json::Field fields[] = {
      {"EngineAssociation", false,
       [&](const json::Value& v) { return json::read_into(association, v, json::read_optional_string); }},
  };
  if (auto read = json::read_fields(value, "struct UProjectData", fields); !read)
    return std::unexpected(std::move(read.error()));
  return association;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_uproject_engine_association(std::string_view uproject_path) {
  const std::filesystem::path path(uproject_path);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested before reading so that a missing file gets this wording instead of a system error. Any
  // other status failure is reported the same way.
  if (ec || status.type() == std::filesystem::file_type::not_found) return std::unexpected("File does not exist: " + std::string(uproject_path));
  auto text = read_utf8_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  return json::read_text(text::skip_byte_order_marks(*text), read_uproject_data);
}

}  // namespace tovren::engines
