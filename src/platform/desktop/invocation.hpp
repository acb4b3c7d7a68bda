#pragma once
// One call of a page command as the bridge delivers it, and its one-shot reply.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "json/value.hpp"
#include "platform/desktop/app_handle.hpp"

namespace tovren::desktop {

// Raw bytes sent instead of a JSON argument object; no command accepts them as arguments.
struct BytesPayload {
  std::string bytes;
};

using ArgumentBody = std::variant<json::Value, BytesPayload>;

// The reply: success carries the compact JSON text of the result ("null" for nothing),
// failure a JSON value (always a JSON string, the error text, for our commands).
struct Reply {
  bool ok = true;
  std::string json;
};

// Answers its call exactly once; later calls are ignored. Safe to use from any thread.
class Responder {
 public:
  explicit Responder(std::function<void(Reply)> deliver) : m_deliver(std::move(deliver)) {}
  Responder(Responder&&) = default;
  Responder& operator=(Responder&&) = default;

  void resolve(std::string result_json) { send(Reply{true, std::move(result_json)}); }
  void reject_with_text(std::string_view error_text);  // sends the text as a JSON string
  void send(Reply reply) {
    if (auto deliver = std::exchange(m_deliver, nullptr)) deliver(std::move(reply));
  }
  bool answered() const { return !m_deliver; }

 private:
  std::function<void(Reply)> m_deliver;
};

struct Invocation {
  std::string name;
  ArgumentBody body;
  Responder responder;
  // The application handle of the calling window.
  desktop::AppHandlePtr app;
};

}  // namespace tovren::desktop
