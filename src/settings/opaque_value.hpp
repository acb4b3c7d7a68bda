#pragma once
// Values the native side never looks inside: kept as read, in canonical form (object keys
// ascending, the last of a repeated key kept) so that they are written back stably.

#include <optional>

#include "json/record_reader.hpp"
#include "json/value.hpp"

namespace tovren::settings {

// Null means absent.
inline json::Read<std::optional<json::Value>> read_optional_opaque(const json::Value& value) {
  if (value.is_null()) return std::optional<json::Value>();
  json::Value kept = value;
  kept.canonicalize();
  return std::optional<json::Value>(std::move(kept));
}

inline json::Value opaque_or_null(const std::optional<json::Value>& value) { return value ? *value : json::Value(); }

}  // namespace tovren::settings
