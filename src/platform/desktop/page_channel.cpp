/*
 * Answers the page's bridge requests and sends it events by running a script. handle() checks the
 * operation, then the page token, then the payload; a command that the handler accepts is answered
 * through the invocation it was given, and the other outcomes are answered on the spot. emit()
 * queues events until the page says it is ready, and after that delivers each at once if a
 * listener wants it. page_load_started() clears the token, the readiness and the listeners but
 * leaves the queue, so events still waiting go to the next page that becomes ready.
 */
#include "platform/desktop/page_channel.hpp"

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace tovren::desktop {
namespace {

constexpr std::string_view kDeliverHook = "window.__TOVREN_INTERNALS__[Symbol.for('tovren.deliver')]";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The reply's text is pasted in as it stands, so it must already be valid JSON.
std::string reply_envelope(const Reply& reply) {
  return (reply.ok ? "{\"ok\":true,\"result\":" : "{\"ok\":false,\"error\":") + reply.json + "}";
}

std::expected<std::string, std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4"
    // ends too early and is an error.
    const int hi = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::unexpected("invalid escape");
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

PageChannel::PageChannel(AppHandlePtr app, CommandHandler commands, ScriptRunner run_script, std::string version)
    : m_app(std::move(app)),
      m_commands(std::move(commands)),
      m_run_script(std::move(run_script)),
      m_version(std::move(version)) {}

void PageChannel::page_load_started() {
  // Old tokens are remembered because a late request from the previous page could otherwise arrive
  // first and claim the new page's empty slot.
  if (!m_token.empty()) m_retired.insert(m_token);
  m_token.clear();
  m_ready = false;
  m_listeners.clear();
}

bool PageChannel::accept_token(const std::string& token) {
  if (token.empty() || m_retired.contains(token)) return false;
  if (m_token.empty()) m_token = token;
  return token == m_token;
}

void PageChannel::handle(const BridgeRequest& request, Responder responder) {
  const std::string& op = request.operation;
  // The operation is checked before the token, so an unknown operation cannot claim the slot for
  // its token.
  if (op != "invoke" && op != "listen" && op != "unlisten" && op != "version" && op != "ready") {
    responder.reject_with_text("Framework operation " + op + " not allowed");
    return;
  }
  if (!accept_token(request.page_token)) {
    responder.reject_with_text("The page that made this call is not the one loaded");
    return;
  }

  json::Value payload;
  if (!request.payload_header.empty()) {
    auto text = percent_decode(request.payload_header);
    // A failed decode is wrapped as a parse error so that both failures share one reply.
    auto parsed = text ? json::parse(*text) : std::unexpected(json::ParseError{text.error(), {}});
    if (!parsed) {
      responder.reject_with_text("Malformed bridge request: " + parsed.error().message);
      return;
    }
    payload = std::move(*parsed);
  }

  if (op == "invoke") {
    const std::string* name = payload.find("name") ? payload.find("name")->as_string() : nullptr;
    if (!name) {
      responder.reject_with_text("Malformed bridge request: the command name is missing");
      return;
    }
    const json::Value* args = payload.find("args");
    // Absent or null arguments become an empty object. The responder moves into the invocation, so
    // from here on only invocation.responder can answer.
    Invocation invocation{*name, args && !args->is_null() ? *args : json::Value(json::Object{}), std::move(responder),
                          m_app};
    // The handler returns false for a command it does not know; if it has answered through this
    // responder all the same, the rejection is ignored.
    if (!m_commands || !m_commands(invocation)) {
      invocation.responder.reject_with_text("Command " + invocation.name + " not found");
    }
  } else if (op == "listen") {
    const json::Value* event = payload.find("event");
    const json::Value* id = payload.find("id");
    const std::string* name = event ? event->as_string() : nullptr;
    if (!name || !is_valid_event_name(*name)) {
      responder.reject_with_text("Invalid event name: " + (name ? *name : std::string("(none)")));
      return;
    }
    if (!id || !id->as_i64()) {
      responder.reject_with_text("Malformed bridge request: the listener id is missing");
      return;
    }
    // Listening again with an id already in use replaces the event name kept for it.
    m_listeners[*id->as_i64()] = *name;
    responder.resolve(json::write_compact(*id));
  } else if (op == "unlisten") {
    const json::Value* id = payload.find("id");
    // An unknown or missing id is not an error; the page still gets a success reply.
    if (id && id->as_i64()) m_listeners.erase(*id->as_i64());
    responder.resolve("null");
  } else if (op == "version") {
    responder.resolve(json::string_literal(m_version));
  } else if (op == "ready") {
    m_ready = true;
    std::deque<QueuedEvent> queued;
    queued.swap(m_queue);
    // Queued events are matched against the listeners registered by now, not those at the time of
    // emit(), so the page must listen first and report ready afterwards. Events nobody listens to
    // are dropped for good.
    std::erase_if(queued, [&](const QueuedEvent& e) { return !has_listener(e.event); });
    if (!queued.empty()) deliver(queued);
    responder.resolve("null");
  }
}

void PageChannel::emit(std::string event, std::string payload_json) {
  if (!m_ready) {
    // With 1024 events waiting, the next one pushes out the oldest.
    if (m_queue.size() >= max_queued_events) m_queue.pop_front();
    m_queue.push_back({std::move(event), std::move(payload_json)});
    return;
  }
  if (!has_listener(event)) return;
  std::deque<QueuedEvent> one;
  one.push_back({std::move(event), std::move(payload_json)});
  deliver(one);
}

bool PageChannel::has_listener(std::string_view event) const {
  for (const auto& [id, name] : m_listeners) {
    if (name == event) return true;
  }
  return false;
}

// For token t and one event e with payload 1, the script calls d("t",[["e","1"]]). When the page
// has no deliver hook, the script does nothing and the events are lost.
void PageChannel::deliver(const std::deque<QueuedEvent>& events) {
  // Payloads travel as string literals parsed by the page, so one malformed payload cannot
  // break the script that carries the others.
  std::string script = "(function(){var d=window.__TOVREN_INTERNALS__&&";
  script += kDeliverHook;
  script += ";if(d)d(";
  script += json::string_literal(m_token);
  script += ",[";
  bool first = true;
  for (const auto& e : events) {
    if (!first) script += ',';
    first = false;
    script += '[';
    script += json::string_literal(e.event);
    script += ',';
    script += json::string_literal(e.payload_json);
    script += ']';
  }
  script += "]);})();";
  m_run_script(std::move(script));
}

}  // namespace tovren::desktop
