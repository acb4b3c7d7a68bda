#pragma once
// The strict JSON reader shared by every native part (data files, command arguments, loopback
// bodies, tool output): UTF-8 without a byte-order mark, exactly one value followed only by
// space, tab, LF or CR, objects and arrays nested at most `max_depth` levels.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace tovren::json {

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

// Line and column of the byte just before `offset`, counted the way editors count them (a
// column is the number of bytes read on its line).
Position position_of_offset(std::string_view text, std::size_t offset);

struct ParseError {
  std::string message;  // e.g. "trailing characters"
  Position position;

  // "trailing characters at line 1 column 4"
  std::string text() const;
};

struct ParseOptions {
  int max_depth = 127;  // the top-level object or array is level 1
  // The most memory the value read may take; a document that would need more is refused with
  // "document too large to hold in memory" before reading passes the limit.
  std::size_t max_tree_bytes = static_cast<std::size_t>(-1);
  // The longest single token (a text, a number, or white space between two), which the
  // tokenizer holds twice over while reading it; a longer one is refused with "value too long
  // to hold in memory".
  std::size_t max_token_bytes = static_cast<std::size_t>(-1);
};

std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options = {});

}  // namespace tovren::json
