// The commands that run to completion inside the dispatcher, on the main thread: the three
// setters of the local game server's state, which touch memory only.
#include <tuple>

#include "lib/argument_decoder.hpp"
#include "lib/command_handlers.hpp"
#include "lib/command_layer.hpp"
#include "lib/reply.hpp"

namespace tovren::lib::inline_commands {

void set_local_server_user_profile(CommandLayer& layer, desktop::Invocation& call) {
  auto args = decode_arguments(call.name, call.body, arg::OptionalText{"userId"}, arg::OptionalText{"displayName"},
                               arg::OptionalText{"email"});
  if (!args) return call.responder.reject_with_text(args.error());
  auto& [user_id, display_name, email] = *args;
  // The whole profile is replaced: nothing of the previous one survives. Another account's
  // profile also leaves behind the games started until now.
  local_server::set_signed_in_profile(
      layer.state(), local_server::LocalUserProfile{std::move(user_id), std::move(display_name), std::move(email)});
  call.responder.resolve("null");
}

void set_local_server_auth(CommandLayer& layer, desktop::Invocation& call) {
  auto args = decode_arguments(call.name, call.body, arg::OptionalText{"token"}, arg::OptionalText{"apiUrl"});
  if (!args) return call.responder.reject_with_text(args.error());
  auto& [token, api_url] = *args;
  // Two separate lock holds: a game request in between sees the new token with the old base.
  layer.state().auth_token.replace(std::move(token));
  if (api_url) layer.state().api_url.replace(std::move(api_url));
  call.responder.resolve("null");
}

void set_pending_join_session(CommandLayer& layer, desktop::Invocation& call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"sessionId"}, arg::OptionalText{"appId"});
  if (!args) return call.responder.reject_with_text(args.error());
  auto& [session_id, app_id] = *args;
  layer.state().pending_join.replace(local_server::PendingJoinSession{std::move(app_id), std::move(session_id)});
  call.responder.resolve("null");
}

}  // namespace tovren::lib::inline_commands
