#pragma once
// Events raised for the page by the loopback server's endpoints.

#include <string>
#include <string_view>

#include "platform/desktop/event_emitter.hpp"

namespace tovren::local_server {

// Hands the event to the page without waiting; a failure to deliver is ignored, so the game's
// request is answered whatever happens to the event.
inline void emit_event(const desktop::EventEmitterPtr& events, std::string_view event, std::string payload_json) {
  if (!events) return;
  try {
    events->emit(event, std::move(payload_json));
  } catch (...) {
  }
}

}  // namespace tovren::local_server
