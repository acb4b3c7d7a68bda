#include "local_server/local_server_state.hpp"

namespace tovren::local_server {

void set_signed_in_profile(LocalServerState& state, LocalUserProfile profile) {
  // Under the games' hold: no request reads the new profile as an old sign-in's game.
  auto [new_sign_in, hold] = state.games->account_is(profile.user_id);
  state.user_profile.replace(std::move(profile));
  if (!new_sign_in) return;
  state.active_session.clear();
  state.match_beacon.clear();
  state.pending_join.clear();
}

}  // namespace tovren::local_server
