#pragma once
// Which account each game the launcher starts plays as. A game belongs to the sign-in it was
// started under (an account's stay, from its sign-in to its sign-out or a switch) and sends the
// key it was given with every request, as `Authorization: Bearer <key>`. Once that sign-in has
// ended the game acts for nobody: the server refuses it rather than answer it as the next
// account. A request without a key cannot be told from an old game that sends none, so while a
// game of an ended sign-in still runs, keyless requests are refused too.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tovren::local_server {

class GameAccounts {
 public:
  using Hold = std::unique_lock<std::mutex>;

  enum class Standing {
    current,     // the request speaks for the account signed in now
    signed_out,  // its game's sign-in has ended, or its key was never given by this run
    key_needed,  // no key, while a game of an ended sign-in still runs
  };

  // A game is about to start under the sign-in of now; its key, which it must send back.
  std::expected<std::string, std::string> start_game();
  // The game given `key` has exited, or did not start after all.
  void game_exited(std::string_view key);

  // How a request carrying `key` (none: no key) stands. The hold keeps the sign-in from changing
  // until it is released, so what a `current` request reads and does stays its account's.
  std::pair<Standing, Hold> admit(const std::optional<std::string>& key);

  // The signed-in account is now `user_id` (none: nobody). True when that is another account
  // than before: a new sign-in has begun and every game started until now is left behind. The
  // hold lets the caller change what belongs to the sign-in before any request sees the new one.
  std::pair<bool, Hold> account_is(const std::optional<std::string>& user_id);

 private:
  struct Game {
    std::uint64_t sign_in;
    bool running;
  };

  std::mutex m_mutex;
  std::optional<std::string> m_user_id;
  std::uint64_t m_sign_in = 0;
  std::unordered_map<std::string, Game> m_games;
  std::size_t m_running_left_behind = 0;
};

}  // namespace tovren::local_server
