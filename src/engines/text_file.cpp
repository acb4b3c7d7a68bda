/*
 * Reads the whole file first and checks its encoding afterwards, so a caller gets either valid
 * UTF-8 or an error text. A byte-order mark is not removed here; callers that parse the text skip
 * it.
 */
#include "engines/text_file.hpp"

#include "platform/os_error.hpp"
#include "platform/whole_file.hpp"
#include "text/unicode_text.hpp"

namespace tovren::engines {

std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& path) {
  auto text = platform::read_whole_file(path);
  if (!text) return std::unexpected(platform::os_error_text(text.error()));
  if (!text::is_valid_utf8(*text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::move(*text);
}

}  // namespace tovren::engines
