/*
 * Table-driven checks of how raw bytes become text and how that text is trimmed and split. Both
 * tests compare exact byte strings, so the tables spell non-ASCII characters as hex escapes and
 * don't depend on the source encoding.
 */
#include "local_server/text_rules.hpp"

#include <gtest/gtest.h>

namespace tovren::local_server {
namespace {

// U+FFFD in UTF-8, the three bytes expected for each ill-formed part.
const std::string fffd = "\xEF\xBF\xBD";

TEST(TextRules, LossyUtf8ReplacesEachMaximalIllFormedPart) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // A truncated but valid prefix collapses into one replacement, so E2 82 gives one. In E0 80 80
  // the second byte can't follow E0, so each byte is replaced separately, giving three. The last
  // case passes a length because the literal would otherwise end at its NUL.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\x80\x80", fffd + fffd},                       // lone continuation bytes, one each
      {"\xC3", fffd},                                  // truncated at the end
      {"\xE2\x82", fffd},                              // truncated three-byte sequence is one part
      {"\xE2\x82x", fffd + "x"},
      {"\xF0\x9F\x8E", fffd},
      {"\xC0\xAF", fffd + fffd},                       // overlong lead is never valid
      {"\xE0\x80\x80", fffd + fffd + fffd},            // overlong three-byte form
      {"\xED\xA0\x80", fffd + fffd + fffd},            // encoded surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
      {"\xF5\x80", fffd + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.expected) << c.bytes;
}

TEST(TextRules, WhiteSpaceIsUnicodeWhiteSpace) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"  GET  /x  HTTP/1.1 ", "GET  /x  HTTP/1.1", {"GET", "/x"}},
      {"\tGET\x0B/x\x0C", "GET\x0B/x", {"GET", "/x"}},
      {"GET\xC2\xA0/x", "GET\xC2\xA0/x", {"GET", "/x"}},            // no-break space
      {"\xE3\x80\x80GET\xE2\x80\x83/x\xC2\x85", "GET\xE2\x80\x83/x", {"GET", "/x"}},
      {"GET\xE2\x80\x8B/x", "GET\xE2\x80\x8B/x", {"GET\xE2\x80\x8B/x"}},  // zero-width space is not white space
      {"GET", "GET", {"GET"}},
      {"   ", "", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
    std::vector<std::string> pieces;
    // The limit of 2 drops later pieces instead of joining them to the second: the first case
    // yields GET and /x, without HTTP/1.1.
    for (auto piece : split_white_space(c.text, 2)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace tovren::local_server
