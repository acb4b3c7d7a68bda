/*
 * Exercises the text helpers on raw bytes: lossy decoding, UTF-8 validation, trimming, and
 * splitting into lines and words. The tables concentrate on the edges of the encoding and on
 * Unicode spaces, where treating text as plain ASCII would give other results.
 */
#include "p4/p4_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovren::p4 {
namespace {

// A valid beginning cut short is replaced once: E2 82 before "b" gives one U+FFFD. Bytes that
// cannot begin or continue a sequence are replaced singly, so the surrogate ED A0 80 gives three.
TEST(P4Text, LossyDecodingReplacesEachInvalidSequenceOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Some literals are split before "b" because b is a hexadecimal digit and would otherwise be
  // taken into the escape.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      // A truncated three-byte sequence is one replacement, not two.
      {"a\xE2\x82" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"end\xF0\x9F\x98", "end\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_lossy_utf8(c.bytes), c.text) << c.bytes;
}

// The last three are well-shaped but forbidden: an overlong form, a surrogate, and U+110000, one
// past the highest code point.
TEST(P4Text, Utf8Validity) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"\xE2\x82\xAC euro", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xFF", false},
      {"\xC3", false},
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

TEST(P4Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a b \t\r\n", "a b"},
      {"\xC2\xA0value\xE3\x80\x80", "value"},
      {"\xE2\x80\x83 x \xE2\x80\xA8", "x"},
      {"   ", ""},
      {"", ""},
      // U+200B (zero width space) is not white space.
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_unicode(text), trimmed) << text;
}

// A final line feed ends a line without opening another, so "\n\n" gives two empty lines, not
// three. A carriage return is dropped only directly before a line feed.
TEST(P4Text, LinesEndAtLineFeed) {
  using Lines = std::vector<std::string_view>;
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"bare\rcr\n", {"bare\rcr"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(split_lines(text), lines) << text;
}

// Runs of mixed blanks, including the no-break space, separate words once, so no empty word
// appears at the ends or between.
TEST(P4Text, WordsSplitAtWhiteSpaceRuns) {
  using Words = std::vector<std::string_view>;
  const std::vector<std::pair<std::string, Words>> cases = {
      {"Change 12 on 2024/01/02", {"Change", "12", "on", "2024/01/02"}},
      {"  a \t\xC2\xA0 b  ", {"a", "b"}},
      {" \t ", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(split_unicode_whitespace(text), words) << text;
}

}  // namespace
}  // namespace tovren::p4
