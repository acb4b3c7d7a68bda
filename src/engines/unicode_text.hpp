#pragma once
// Text rules the developer tools share: paths and tool output become UTF-8 text lossily, name
// tests lower-case with full Unicode lower-casing, and trimming removes every Unicode White_Space
// character.

#include <optional>
#include <string>
#include <string_view>

namespace tovren::engines {

bool is_valid_utf8(std::string_view bytes);

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard recommends.
std::string lossy_utf8(std::string_view bytes);

// Full lower-casing: one-to-many mappings (U+0130 becomes "i̇") and the final form of sigma
// included. Expects valid UTF-8; ill-formed bytes are passed through.
std::string unicode_lower(std::string_view text);

bool is_unicode_whitespace(char32_t code_point);
std::string_view trim_unicode_whitespace(std::string_view text);

// The text unchanged when it holds a character that is not whitespace, otherwise none.
std::optional<std::string> non_blank(std::optional<std::string> text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Removes every U+FEFF at the very start of the text.
std::string_view skip_byte_order_marks(std::string_view text);

}  // namespace tovren::engines
