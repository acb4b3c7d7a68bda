/*
 * Converts request bodies to records and records back to JSON. On the way in, a reader builds a
 * table of field names whose setters refer to a local record; read_body parses the body, lets
 * json::read_fields fill the record through that table, and moves it out. On the way out,
 * declared_form or record_text lists the keys in a fixed order with null for absent values, and
 * object_form sorts them. A new field therefore has to be added in both directions, and its
 * position matters for bodies sent as arrays.
 */
#include "local_server/game_payloads.hpp"

#include <span>

#include "json/reader.hpp"
#include "json/record_reader.hpp"
#include "json/writer.hpp"

namespace tovren::local_server {
namespace {

using json::Field;
using json::ReadError;
using json::Value;

// A body's own object or array is level 1; anything nested 128 levels deep is refused.
constexpr json::ParseOptions body_parse_options{.max_depth = 127};

// Metadata has no fixed shape: keys ascending with the last duplicate kept, and a whole number
// beyond the signed 64-bit range held as a double.
void normalise_metadata(Value& value) {
  // The first value past the signed range, 9223372036854775808, converts exactly, but
  // 9223372036854775809 rounds to the same double. big points into value, so it must not be used
  // after the assignment, hence the return.
  if (const std::uint64_t* big = value.as_u64()) {
    value = Value(static_cast<double>(*big));
    return;
  }
  if (json::Array* elements = value.as_array()) {
    // The recursion goes no deeper than the parser's nesting limit, which has already been applied
    // to the body.
    for (Value& element : *elements) normalise_metadata(element);
  } else if (json::Object* members = value.as_object()) {
    for (json::Member& member : *members) normalise_metadata(member.value);
  }
}

json::Read<std::optional<Value>> read_metadata(const Value& value) {
  // A null counts as read successfully with no metadata, so it is later written as null just like
  // a missing key.
  if (value.is_null()) return std::optional<Value>();
  Value held = value;
  held.canonicalize();
  normalise_metadata(held);
  return std::optional<Value>(std::move(held));
}

// record is the same object the fields write into, so it must outlive the call and may hold
// partial data when reading fails; it is moved out on success alone. Both kinds of failure come
// back as text: a parse error brings its own, while a field error is worded with the help of the
// body.
template <typename Record>
std::expected<Record, std::string> read_body(std::string_view body, std::string_view expectation,
                                             std::span<const Field> fields, Record& record) {
  auto parsed = json::parse(body, body_parse_options);
  if (!parsed) return std::unexpected(parsed.error().text());
  if (auto read = json::read_fields(*parsed, expectation, fields, nullptr, json::ArrayForm::accepted); !read)
    return std::unexpected(json::error_text(read.error(), body));
  return std::move(record);
}

// The setter keeps a reference to the target, so a Field made from it must not outlive the record.
auto string_field(std::optional<std::string>& target) {
  return [&target](const Value& v) { return json::read_into(target, v, json::read_optional_string); };
}
auto i32_field(std::optional<std::int32_t>& target) {
  return [&target](const Value& v) { return json::read_into(target, v, json::read_optional_i32); };
}
auto bool_field(std::optional<bool>& target) {
  return [&target](const Value& v) { return json::read_into(target, v, json::read_optional_bool); };
}
auto metadata_field(std::optional<Value>& target) {
  return [&target](const Value& v) { return json::read_into(target, v, read_metadata); };
}

// An absent value becomes a JSON null rather than dropping the key, so readers find every key of
// the record.
Value or_null(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }
Value or_null(const std::optional<std::int32_t>& v) { return v ? Value(static_cast<std::int64_t>(*v)) : Value(); }
Value or_null(const std::optional<bool>& v) { return v ? Value(*v) : Value(); }
Value or_null(const std::optional<Value>& v) { return v ? *v : Value(); }

Value declared_form(const ActiveSession& r) {
  return json::object({{"appId", or_null(r.app_id)},
                       {"sessionId", or_null(r.session_id)},
                       {"maxPlayers", or_null(r.max_players)},
                       {"currentPlayers", or_null(r.current_players)},
                       {"isJoinable", or_null(r.is_joinable)},
                       {"status", or_null(r.status)},
                       {"metadata", or_null(r.metadata)}});
}

// currentPlayers comes before maxPlayers here, the reverse of ActiveSession; the order shows in
// the record text.
Value declared_form(const MatchBeaconPayload& r) {
  return json::object({{"appId", or_null(r.app_id)},
                       {"sessionId", or_null(r.session_id)},
                       {"currentPlayers", or_null(r.current_players)},
                       {"maxPlayers", or_null(r.max_players)},
                       {"mode", or_null(r.mode)},
                       {"region", or_null(r.region)},
                       {"message", or_null(r.message)}});
}

Value sorted(Value value) {
  value.canonicalize();
  return value;
}

}  // namespace

std::expected<ActiveSession, std::string> read_active_session(std::string_view body) {
  ActiveSession r;
  // The row order is also the element order of a body sent as an array: there the third element is
  // maxPlayers and the fourth currentPlayers, so reordering the rows changes what such a body
  // means.
  const Field fields[] = {
      {"appId", false, string_field(r.app_id)},          {"sessionId", false, string_field(r.session_id)},
      {"maxPlayers", false, i32_field(r.max_players)},   {"currentPlayers", false, i32_field(r.current_players)},
      {"isJoinable", false, bool_field(r.is_joinable)},  {"status", false, string_field(r.status)},
      {"metadata", false, metadata_field(r.metadata)},
  };
  return read_body(body, "struct ActiveSession", fields, r);
}

std::expected<MatchBeaconPayload, std::string> read_match_beacon(std::string_view body) {
  MatchBeaconPayload r;
  const Field fields[] = {
      {"appId", false, string_field(r.app_id)},
      {"sessionId", false, string_field(r.session_id)},
      {"currentPlayers", false, i32_field(r.current_players)},
      {"maxPlayers", false, i32_field(r.max_players)},
      {"mode", false, string_field(r.mode)},
      {"region", false, string_field(r.region)},
      {"message", false, string_field(r.message)},
  };
  return read_body(body, "struct MatchBeaconPayload", fields, r);
}

std::expected<MatchJoinedPayload, std::string> read_match_joined(std::string_view body) {
  MatchJoinedPayload r;
  const Field fields[] = {
      {"sessionId", false, string_field(r.session_id)},
      {"beaconId", false, string_field(r.beacon_id)},
  };
  return read_body(body, "struct MatchJoinedPayload", fields, r);
}

std::expected<InGameFeedbackPayload, std::string> read_in_game_feedback(std::string_view body) {
  InGameFeedbackPayload r;
  const Field fields[] = {
      {"appId", false, string_field(r.app_id)},       {"category", false, string_field(r.category)},
      {"title", false, string_field(r.title)},        {"content", false, string_field(r.content)},
      {"metadata", false, metadata_field(r.metadata)}, {"source", false, string_field(r.source)},
  };
  return read_body(body, "struct InGameFeedbackPayload", fields, r);
}

std::string record_text(const LocalUserProfile& r) {
  return json::write_compact(json::object(
      {{"userId", or_null(r.user_id)}, {"displayName", or_null(r.display_name)}, {"email", or_null(r.email)}}));
}

// session_id is a plain string, so an empty one is written as empty text, not null.
std::string record_text(const PendingJoinSession& r) {
  return json::write_compact(json::object({{"appId", or_null(r.app_id)}, {"sessionId", Value(r.session_id)}}));
}

std::string record_text(const ActiveSession& r) { return json::write_compact(declared_form(r)); }

std::string record_text(const MatchBeaconPayload& r) { return json::write_compact(declared_form(r)); }

std::string record_text(const MatchJoinedPayload& r) {
  return json::write_compact(json::object({{"sessionId", or_null(r.session_id)}, {"beaconId", or_null(r.beacon_id)}}));
}

// With just a title of Bug set, the text is
// {"appId":null,"category":null,"title":"Bug","content":null,"metadata":null,"source":null}.
std::string record_text(const InGameFeedbackPayload& r) {
  return json::write_compact(json::object({{"appId", or_null(r.app_id)},
                                           {"category", or_null(r.category)},
                                           {"title", or_null(r.title)},
                                           {"content", or_null(r.content)},
                                           {"metadata", or_null(r.metadata)},
                                           {"source", or_null(r.source)}}));
}

// Sorting gives appId, currentPlayers, isJoinable, maxPlayers, metadata, sessionId, status,
// whatever the declared order.
json::Value object_form(const ActiveSession& r) { return sorted(declared_form(r)); }

json::Value object_form(const MatchBeaconPayload& r) { return sorted(declared_form(r)); }

}  // namespace tovren::local_server
