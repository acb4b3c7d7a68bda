#pragma once
// Reading the Perforce client's output: its bytes become text lossily, lines end at LF (a CR
// before it dropped), and trimming and word splitting use the Unicode white-space set, so that
// a no-break space or an ideographic space around a value is removed as an ASCII blank is.

#include <string>
#include <string_view>
#include <vector>

namespace tovren::p4 {

// Each invalid UTF-8 sequence (a maximal invalid prefix) becomes one U+FFFD.
std::string decode_lossy_utf8(std::string_view bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Removes leading and trailing Unicode white space. The text must be valid UTF-8.
std::string_view trim_unicode(std::string_view text);

// Splits at LF; a CR directly before the LF is removed; a last line without LF counts, an
// empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The words between runs of Unicode white space; none when the text is blank.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

// The text with every occurrence of `needle` cut out.
std::string remove_all_occurrences(std::string_view text, std::string_view needle);

}  // namespace tovren::p4
