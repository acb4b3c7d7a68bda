#pragma once
// Reply forms shared by every command: success is the compact JSON text of the result (null for
// nothing), failure is the error text as a JSON string.

#include <cstdint>
#include <expected>
#include <string>

#include "json/value.hpp"
#include "platform/desktop/invocation.hpp"

namespace tovren::lib {

void reply_value(desktop::Responder& responder, const json::Value& result);
void reply_outcome(desktop::Responder& responder, const std::expected<json::Value, std::string>& outcome);
void reply_nothing(desktop::Responder& responder, const std::expected<void, std::string>& outcome);
void reply_process_id(desktop::Responder& responder, const std::expected<std::uint32_t, std::string>& outcome);

}  // namespace tovren::lib
