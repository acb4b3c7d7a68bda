/*
 * Carries unknown members from a record's reader to its writer without letting them repeat a named
 * key.
 */
#include "settings/record_fields.hpp"

#include <algorithm>

namespace tovren::settings {

std::map<std::string, json::Value> to_extra(json::Object unknown) {
  std::map<std::string, json::Value> extra;
  for (json::Member& member : unknown) extra.insert_or_assign(std::move(member.key), std::move(member.value));
  return extra;
}

void append_extra(json::Object& members, const std::map<std::string, json::Value>& extra) {
  const std::size_t named_count = members.size();
  for (const auto& [key, value] : extra) {
    // Recomputed each round because push_back may reallocate and invalidate iterators; the fixed
    // count keeps the search to the named members.
    auto named_end = members.begin() + static_cast<std::ptrdiff_t>(named_count);
    bool is_named = std::any_of(members.begin(), named_end, [&](const json::Member& m) { return m.key == key; });
    if (!is_named) members.push_back(json::Member{key, value});
  }
}

}  // namespace tovren::settings
