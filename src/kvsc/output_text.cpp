/*
 * Thin wrappers over the Unicode helpers, so that paths and program output become displayable text
 * by one shared rule.
 */
#include "kvsc/output_text.hpp"

#include "text/unicode_text.hpp"

namespace tovren::kvsc {

std::string decode_output(std::string_view bytes) { return text::lossy_utf8(bytes); }

std::string_view trim_white_space(std::string_view utf8) { return text::trim_unicode_whitespace(utf8); }

std::string path_text(const std::filesystem::path& path) { return decode_output(path.native()); }

}  // namespace tovren::kvsc
