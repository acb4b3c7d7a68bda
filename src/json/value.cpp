/*
 * Implements the parts of Value that depend on representation: storing unsigned numbers, looking
 * up keys, canonical form and equality. Objects are plain member lists that may repeat a key, and
 * both find and canonicalize settle repeats in favour of the last one.
 */
#include "json/value.hpp"

#include <algorithm>
#include <limits>

namespace tovren::json {

// 9223372036854775807 is held as i64 and the next number up as u64. Equality compares kinds first
// and read_i64 treats u64 as out of range, so both rely on this split.
Value::Value(std::uint64_t u) {
  if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    m_data = static_cast<std::int64_t>(u);
  } else {
    m_data = u;
  }
}

// Searches from the back so that the last duplicate wins. The pointer refers into this value and
// does not outlast a change to its members.
const Value* Value::find(std::string_view key) const {
  const Object* members = as_object();
  if (!members) return nullptr;
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

// `{"b":1,"a":2,"b":3}` becomes `{"a":2,"b":3}`. Arrays keep their element order.
void Value::canonicalize() {
  if (Array* elements = as_array()) {
    for (Value& element : *elements) element.canonicalize();
    return;
  }
  Object* members = as_object();
  if (!members) return;
  // A stable sort keeps repeated keys in reading order, so the last of each run is the one kept.
  std::stable_sort(members->begin(), members->end(),
                   [](const Member& a, const Member& b) { return a.key < b.key; });
  Object unique;
  unique.reserve(members->size());
  for (Member& member : *members) {
    if (!unique.empty() && unique.back().key == member.key) {
      unique.back() = std::move(member);
    } else {
      unique.push_back(std::move(member));
    }
  }
  for (Member& member : unique) member.value.canonicalize();
  *members = std::move(unique);
}

// Member order counts, so canonicalize both sides to compare objects regardless of order. Integer
// 1 and floating 1.0 differ in kind and are unequal.
bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::null: return true;
    case Value::Kind::boolean: return *a.as_bool() == *b.as_bool();
    case Value::Kind::integer: return *a.as_i64() == *b.as_i64();
    case Value::Kind::unsigned_integer: return *a.as_u64() == *b.as_u64();
    case Value::Kind::floating: return a.as_floating()->value == b.as_floating()->value;
    case Value::Kind::string: return *a.as_string() == *b.as_string();
    case Value::Kind::array: return *a.as_array() == *b.as_array();
    case Value::Kind::object: return *a.as_object() == *b.as_object();
  }
  return false;
}

Value object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  Object out;
  out.reserve(members.size());
  for (const auto& [key, value] : members) out.push_back(Member{std::string(key), value});
  return Value(std::move(out));
}

}  // namespace tovren::json
