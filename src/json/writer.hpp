#pragma once
// The two written forms: compact (command replies, events, loopback bodies) and pretty (data
// files: two-space indent, ": " after keys, {} and [] when empty, no final line break).
// Members are written in the order the value holds them.

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace tovren::json {

std::string write_compact(const Value& value);
std::string write_pretty(const Value& value);

// Appends `text` as a JSON string literal: only the quotation mark, the backslash and control
// characters are escaped (\b \t \n \f \r, otherwise \u00xx); everything else goes as its bytes.
void append_string_literal(std::string& out, std::string_view text);
std::string string_literal(std::string_view text);

// Appends the number or scalar as it is written in either form.
void append_scalar(std::string& out, const Value& value);

}  // namespace tovren::json
