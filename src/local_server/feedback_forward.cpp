/*
 * Turns a game's feedback into one JSON text, raises it as an event for the page, then posts the
 * same text to the web API and translates the outcome into a RouteReply. Account data is copied
 * while the sign-in hold is in place; the hold ends before anything is awaited. feedback_address
 * decides whether the bearer token may travel to the configured base, and a refusal ends the
 * request before any POST.
 */
#include "local_server/feedback_forward.hpp"

#include <algorithm>

#include "json/writer.hpp"
#include "local_server/event_emission.hpp"
#include "text/unicode_text.hpp"

namespace tovren::local_server {
namespace {

constexpr std::string_view not_signed_in =
    "Player is not logged into Orvel. Please launch the game through the launcher to submit feedback.";

std::string error_body(std::string message) { return json::write_compact(json::object({{"error", std::move(message)}})); }

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_ipv4_loopback(std::string_view host) {
  int parts = 0;
  std::size_t at = 0;
  while (at <= host.size()) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const int value = std::stoi(std::string(part));
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

// The host of an "http://" address names this computer.
bool is_loopback_http_address(std::string_view address) {
  // The caller has already matched the scheme, so the address is long enough for this cut.
  std::string_view authority = address.substr(std::string_view("http://").size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('\\') != std::string_view::npos) return false;
  // Text before the last @ is user information, not the host: in localhost@example the host is
  // example.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (authority.starts_with('[')) {
    // Without a closing bracket find gives npos, and npos + 1 is 0: the host is then empty and
    // matches nothing.
    host = authority.substr(0, authority.find(']') + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return host == "[::1]" || ascii_lower(host) == "localhost" || is_ipv4_loopback(host);
}

}  // namespace

std::string relayed_status(int code) {
  if (code >= 200 && code <= 299) return "200 OK";
  return platform::http::relay_status_text(code);
}

std::expected<std::string, std::string> feedback_address(std::string_view base, std::string_view token) {
  // Both end up in an HTTP request, where a line break could start a header of its own; the
  // message leaves the token out.
  if (has_control_character(token)) return std::unexpected(std::string("the player's token holds a control character"));
  if (has_control_character(base)) return std::unexpected(std::string("the web API address holds a control character"));
  while (base.ends_with('/')) base.remove_suffix(1);
  std::string address = std::string(base) + "/feedback";
  const std::string scheme = ascii_lower(address.substr(0, std::min<std::size_t>(address.size(), 8)));
  if (scheme.starts_with("https://")) return address;
  if (scheme.starts_with("http://") && is_loopback_http_address(address)) return address;
  return std::unexpected("refusing to send the player's token to " + address +
                         ": only https, or http to this computer, is allowed");
}

asio::awaitable<RouteReply> forward_feedback_to_api(InGameFeedbackPayload feedback, desktop::EventEmitterPtr events,
                                                    LocalServerState state, BackendPoster& backend,
                                                    GameAccounts::Hold admitted) {
  if (!feedback.source) feedback.source = std::string(FEEDBACK_DEFAULT_SOURCE);
  if (!feedback.app_id) {
    if (auto session = state.active_session.copy()) feedback.app_id = std::move(session->app_id);
  }
  const std::string payload = record_text(feedback);
  emit_event(events, "in-game-feedback-received", payload);

  const std::optional<std::string> token = state.auth_token.copy();
  const std::string base = default_api_url(state.api_url.copy());
  // What is sent is the game's own account's; a sign-out from here on changes nothing of it.
  admitted.unlock();
  // The event was raised first, so feedback sent while nobody is signed in is still offered to the
  // page.
  if (!token) co_return RouteReply{"401 Unauthorized", error_body(std::string(not_signed_in))};

  auto address = feedback_address(base, *token);
  if (!address) co_return RouteReply{"502 Bad Gateway", error_body("Failed to reach backend: " + address.error())};

  // Named, not built inside the co_await: g++ 12 destroys a temporary argument of a coroutine
  // call there twice, a double free once the text outgrows its inline buffer.
  std::string authorization = "Bearer " + *token;
  std::optional<PostOutcome> outcome = co_await backend.post(std::move(*address), std::move(authorization), payload);
  // A cancelled wait means the connection's deadline passed; nobody will read this reply.
  if (!outcome) co_return RouteReply{"504 Gateway Timeout", "{}"};
  // The outer optional is empty for a cancelled wait; the inner expected holds the POST's own
  // error text.
  if (!*outcome) co_return RouteReply{"502 Bad Gateway", error_body("Failed to reach backend: " + outcome->error())};

  const platform::http::PostReply& reply = **outcome;
  co_return RouteReply{relayed_status(reply.status), reply.body ? text::lossy_utf8(*reply.body) : std::string("{}")};
}

}  // namespace tovren::local_server
