/*
 * Each function settles the given responder once, through resolve with text that is already JSON
 * or through reject_with_text with the error string.
 */
#include "lib/reply.hpp"

#include "json/writer.hpp"

namespace tovren::lib {

void reply_value(desktop::Responder& responder, const json::Value& result) {
  responder.resolve(json::write_compact(result));
}

void reply_outcome(desktop::Responder& responder, const std::expected<json::Value, std::string>& outcome) {
  if (outcome) {
    reply_value(responder, *outcome);
  } else {
    responder.reject_with_text(outcome.error());
  }
}

void reply_nothing(desktop::Responder& responder, const std::expected<void, std::string>& outcome) {
  if (outcome) {
    // A void outcome has no value to serialise, so the JSON literal is passed directly.
    responder.resolve("null");
  } else {
    responder.reject_with_text(outcome.error());
  }
}

void reply_process_id(desktop::Responder& responder, const std::expected<std::uint32_t, std::string>& outcome) {
  if (outcome) {
    // Decimal digits already form a JSON number: 4120 is sent as 4120, unquoted.
    responder.resolve(std::to_string(*outcome));
  } else {
    responder.reject_with_text(outcome.error());
  }
}

}  // namespace tovren::lib
