/*
 * Numbers the sign-ins and records for each game key the number it was started under; admit
 * compares that with the present one. The Hold returned by admit and account_is keeps the class's
 * mutex locked, so calling another method here on the same thread before releasing it would
 * deadlock.
 */
#include "local_server/game_accounts.hpp"

#include "platform/random_text.hpp"

namespace tovren::local_server {

std::expected<std::string, std::string> GameAccounts::start_game() {
  auto key = platform::random_hex(16);
  if (!key) return std::unexpected("Could not make the game's key: " + key.error());
  std::lock_guard lock(m_mutex);
  m_games.insert_or_assign(*key, Game{m_sign_in, true});
  return key;
}

void GameAccounts::game_exited(std::string_view key) {
  std::lock_guard lock(m_mutex);
  auto game = m_games.find(std::string(key));
  if (game == m_games.end() || !game->second.running) return;
  game->second.running = false;
  // Reached once per game, thanks to the running check above, so a repeated exit cannot lower the
  // count twice.
  if (game->second.sign_in != m_sign_in) --m_running_left_behind;
  // The key stays known: a process the game left behind may still send it.
}

std::pair<GameAccounts::Standing, GameAccounts::Hold> GameAccounts::admit(const std::optional<std::string>& key) {
  Hold hold(m_mutex);
  if (!key) return {m_running_left_behind == 0 ? Standing::current : Standing::key_needed, std::move(hold)};
  auto game = m_games.find(*key);
  const bool current = game != m_games.end() && game->second.sign_in == m_sign_in;
  return {current ? Standing::current : Standing::signed_out, std::move(hold)};
}

std::pair<bool, GameAccounts::Hold> GameAccounts::account_is(const std::optional<std::string>& user_id) {
  Hold hold(m_mutex);
  if (user_id == m_user_id) return {false, std::move(hold)};
  m_user_id = user_id;
  ++m_sign_in;
  // Counted afresh: with the sign-in number just raised, every game still running is from an
  // earlier one.
  m_running_left_behind = 0;
  for (const auto& [key, game] : m_games) {
    if (game.running) ++m_running_left_behind;
  }
  return {true, std::move(hold)};
}

}  // namespace tovren::local_server
