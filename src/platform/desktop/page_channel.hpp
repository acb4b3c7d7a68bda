#pragma once
// The native end of the page bridge. The page reaches it through `window.__TOVREN_INTERNALS__`
// (see bridge_script.hpp), whose five operations arrive here as requests: `invoke` carries a
// command to the command handler, `listen` and `unlisten` keep the page's event registrations,
// `version` answers the application's version and `ready` says that the page has registered
// its listeners. Events are queued until then, and later go out only to events the page
// listens to. Every request carries the random token of the page load that sent it: a reload
// starts a new channel state, and whatever the old page still sends is refused, so replies and
// events of one page load never reach the next. Used on the main thread only.

#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "platform/desktop/app_handle.hpp"
#include "platform/desktop/invocation.hpp"

namespace tovren::desktop {

// The bridge's requests are POSTs to this path prefix of our own origin, followed by the
// operation; the arguments travel in the payload header, percent-encoded JSON.
inline constexpr std::string_view bridge_path_prefix = "/__tovren_ipc__/";
inline constexpr std::string_view bridge_token_header = "X-Tovren-Page";
inline constexpr std::string_view bridge_payload_header = "X-Tovren-Payload";

struct BridgeRequest {
  std::string operation;
  std::string page_token;
  std::string payload_header;  // as sent: percent-encoded JSON
};

// The body answered to a bridge request: {"ok":true,"result":…} or {"ok":false,"error":…}.
std::string reply_envelope(const Reply& reply);

std::expected<std::string, std::string> percent_decode(std::string_view text);

class PageChannel {
 public:
  using CommandHandler = std::function<bool(Invocation&)>;
  using ScriptRunner = std::function<void(std::string script)>;

  // Events kept for a page that has not said it is ready; the oldest go first beyond this.
  static constexpr std::size_t max_queued_events = 1024;

  PageChannel(AppHandlePtr app, CommandHandler commands, ScriptRunner run_script, std::string version);

  void handle(const BridgeRequest& request, Responder responder);
  // A new document is about to load in the main frame.
  void page_load_started();
  void emit(std::string event, std::string payload_json);


 private:
  struct QueuedEvent {
    std::string event;
    std::string payload_json;
  };

  // The first token after a load start belongs to the page; any other is refused.
  bool accept_token(const std::string& token);
  bool has_listener(std::string_view event) const;
  void deliver(const std::deque<QueuedEvent>& events);

  AppHandlePtr m_app;
  CommandHandler m_commands;
  ScriptRunner m_run_script;
  std::string m_version;

  std::string m_token;
  std::set<std::string, std::less<>> m_retired;
  bool m_ready = false;
  std::map<std::int64_t, std::string> m_listeners;
  std::deque<QueuedEvent> m_queue;
};

// Event names the page may listen to: letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);

}  // namespace tovren::desktop
