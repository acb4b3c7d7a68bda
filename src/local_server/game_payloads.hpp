#pragma once
// The records that pass between the page, the launcher and running games. Games post the last
// four as request bodies; every field of them is optional. Each record has three written forms:
// record text (compact, keys in declared order) for events, GET replies and the web API;
// optional record text ("null" for none); and the object form (keys ascending) that goes inside
// the POST replies.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace tovren::local_server {

struct LocalUserProfile {
  std::optional<std::string> user_id{};
  std::optional<std::string> display_name{};
  std::optional<std::string> email{};
};

struct PendingJoinSession {
  std::optional<std::string> app_id{};
  std::string session_id{};
};

struct ActiveSession {
  std::optional<std::string> app_id{};
  std::optional<std::string> session_id{};
  std::optional<std::int32_t> max_players{};
  std::optional<std::int32_t> current_players{};
  std::optional<bool> is_joinable{};
  std::optional<std::string> status{};
  std::optional<json::Value> metadata{};
};

struct MatchBeaconPayload {
  std::optional<std::string> app_id{};
  std::optional<std::string> session_id{};
  std::optional<std::int32_t> current_players{};
  std::optional<std::int32_t> max_players{};
  std::optional<std::string> mode{};
  std::optional<std::string> region{};
  std::optional<std::string> message{};
};

struct MatchJoinedPayload {
  std::optional<std::string> session_id{};
  std::optional<std::string> beacon_id{};
};

struct InGameFeedbackPayload {
  std::optional<std::string> app_id{};
  std::optional<std::string> category{};
  std::optional<std::string> title{};
  std::optional<std::string> content{};
  std::optional<json::Value> metadata{};
  std::optional<std::string> source{};
};

// Reads a request body strictly: one JSON object or array (one element per field, in declared
// order) and nothing after it but JSON whitespace; exact keys, unknown keys skipped, a record key
// given twice refused, integers only as 32-bit whole numbers, nesting below 128 levels. The
// error describes the fault for diagnostics; callers answer with their own fixed texts.
std::expected<ActiveSession, std::string> read_active_session(std::string_view body);
std::expected<MatchBeaconPayload, std::string> read_match_beacon(std::string_view body);
std::expected<MatchJoinedPayload, std::string> read_match_joined(std::string_view body);
std::expected<InGameFeedbackPayload, std::string> read_in_game_feedback(std::string_view body);

// Record text: compact JSON, every key present (null for an absent field), declared order.
std::string record_text(const LocalUserProfile& record);
std::string record_text(const PendingJoinSession& record);
std::string record_text(const ActiveSession& record);
std::string record_text(const MatchBeaconPayload& record);
std::string record_text(const MatchJoinedPayload& record);
std::string record_text(const InGameFeedbackPayload& record);

template <typename Record>
std::string optional_record_text(const std::optional<Record>& record) {
  return record ? record_text(*record) : std::string("null");
}

// Object form: the record as a generic object with its keys in ascending byte order.
json::Value object_form(const ActiveSession& record);
json::Value object_form(const MatchBeaconPayload& record);

}  // namespace tovren::local_server
