#pragma once
// Helpers shared by the record readers and writers of the store.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/record_reader.hpp"
#include "json/value.hpp"

namespace tovren::settings {

inline json::Value string_or_null(const std::optional<std::string>& value) {
  return value ? json::Value(*value) : json::Value();
}

inline json::Value integer_or_null(const std::optional<std::int64_t>& value) {
  return value ? json::Value(*value) : json::Value();
}

// Kept unknown members as read by `read_fields` (already canonical) become the record's map.
std::map<std::string, json::Value> to_extra(json::Object unknown);

// Appends the kept members after the named ones already in `members`. An entry that reuses a
// named key is left out: written, it would make the file unreadable as a duplicate.
void append_extra(json::Object& members, const std::map<std::string, json::Value>& extra);

}  // namespace tovren::settings
