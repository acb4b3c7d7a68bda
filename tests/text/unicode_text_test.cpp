/*
 * Pins down the text helpers with tables of input and expected output, mostly written as raw UTF-8
 * bytes so the result does not depend on the source file's encoding. Each loop prints the failing
 * input and goes on to the next row. The helpers are called independently and share no state.
 */
#include "text/unicode_text.hpp"

#include <gtest/gtest.h>

namespace tovren::text {
namespace {

// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

TEST(LossyUtf8, ReplacesEachMaximalIllFormedPartOnce) {
  const std::string r(replacement);
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Literals such as "a\xFF" "b" are split because a hex escape takes in every hex digit after it,
  // and b would be read as one. In the surrogate row, ED allows only 80 to 9F as its second byte,
  // so ED, A0 and 80 are each replaced on their own.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE2\x82", r},                        // a cut-off three-byte sequence is one part
      {"\xE2\x82" "A", r + "A"},
      {"\xC0\xAF", r + r},                    // overlong lead bytes are never valid
      {"\xED\xA0\x80", r + r + r},            // a surrogate: the second byte is out of range
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
    // Text is valid exactly when nothing had to be replaced. This shortcut holds because no input
    // row contains a genuine U+FFFD.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(UnicodeLower, LowersBeyondAscii) {
  struct Case {
    std::string_view text;
    std::string_view lower;
  };
  const Case cases[] = {
      {"Godot_V4.2.EXE", "godot_v4.2.exe"},
      {"\xC3\x89" "DITEUR", "\xC3\xA9" "diteur"},                  // É
      {"\xD0\x9F\xD0\xA0\xD0\x9E\xD0\x95\xD0\x9A\xD0\xA2", "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82"},
      {"\xC4\xB0", "i\xCC\x87"},                                   // İ lowers to two characters
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},                    // ΟΣ: final sigma
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},                    // ΣΟ: ordinary sigma
  };
  for (const Case& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;
}

TEST(Trim, RemovesUnicodeWhitespaceAtBothEnds) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"  cargo run --release  ", "cargo run --release"},
      {"\t\r\n\v\f x \n", "x"},
      {"\xC2\xA0\xE3\x80\x80wide\xE2\x80\xA8", "wide"},  // no-break space, ideographic space, line separator
      {"   ", ""},
      {"", ""},
      {"a b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_unicode_whitespace(c.text), c.trimmed) << c.text;

  // non_blank only tests for blankness: the surrounding spaces of " bin/game " are kept, while a
  // blank string and a missing one both give nullopt.
  EXPECT_EQ(non_blank(std::string(" bin/game ")), std::optional<std::string>(" bin/game "));
  EXPECT_EQ(non_blank(std::string(" \t ")), std::nullopt);
  EXPECT_EQ(non_blank(std::nullopt), std::nullopt);
}

TEST(Trim, KeepsCharactersThatAreNotWhiteSpace) {
  // U+200B (zero width space) is not white space.
  EXPECT_EQ(trim_unicode_whitespace("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
  // These spaces begin with the same bytes E2 80 as U+200B, so trimming has to compare whole
  // characters, not single bytes.
  EXPECT_EQ(trim_unicode_whitespace("\xE2\x80\x83 x \xE2\x80\xA8"), "x");
}

TEST(Lines, EndAtLineFeed) {
  using Lines = std::vector<std::string_view>;
  // A line feed ends a line and does not open another, so "\n\n" is two empty lines and empty text
  // has none. A carriage return is dropped just before a line feed but kept inside a line.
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

TEST(Words, SplitAtWhiteSpaceRuns) {
  using Words = std::vector<std::string_view>;
  // A run may mix ASCII and Unicode spaces and still separates once; spaces at either end produce
  // no empty words.
  const std::vector<std::pair<std::string, Words>> cases = {
      {"Change 12 on 2024/01/02", {"Change", "12", "on", "2024/01/02"}},
      {"  a \t\xC2\xA0 b  ", {"a", "b"}},
      {" \t ", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(split_unicode_whitespace(text), words) << text;
  // Both matches go, at offsets 0 and 7, which leaves "5.3_" and "x".
  EXPECT_EQ(remove_all_occurrences("UE_5.3_UE_x", "UE_"), "5.3_x");
}

TEST(ByteOrderMarks, EveryLeadingMarkIsSkipped) {
  // Two marks of three bytes each are skipped here; the mark after the braces in the next check is
  // content and stays.
  EXPECT_EQ(skip_byte_order_marks("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(skip_byte_order_marks("{}\xEF\xBB\xBF"), "{}\xEF\xBB\xBF");
}

}  // namespace
}  // namespace tovren::text
