#pragma once
// Text rules shared across the launcher: bytes from the operating system and from tools become
// UTF-8 text lossily, name tests lower-case with full Unicode lower-casing, and trimming and word
// splitting use every Unicode White_Space character.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::text {

bool is_valid_utf8(std::string_view bytes);

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard recommends.
std::string lossy_utf8(std::string_view bytes);

// Full lower-casing: one-to-many mappings (U+0130 becomes "i̇") and the final form of sigma
// included. Expects valid UTF-8; ill-formed bytes are passed through.
std::string unicode_lower(std::string_view text);

bool is_unicode_whitespace(char32_t code_point);
std::string_view trim_unicode_whitespace(std::string_view text);

// The words between runs of Unicode white space; none when the text is blank.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

// Splits at LF; a CR directly before the LF is removed; a last line without LF counts, an empty
// text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The text with every occurrence of `needle` cut out.
std::string remove_all_occurrences(std::string_view text, std::string_view needle);

// The text unchanged when it holds a character that is not whitespace, otherwise none.
std::optional<std::string> non_blank(std::optional<std::string> text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Removes every U+FEFF at the very start of the text.
std::string_view skip_byte_order_marks(std::string_view text);

}  // namespace tovren::text
