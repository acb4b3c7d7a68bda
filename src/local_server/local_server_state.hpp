#pragma once
// The in-memory store that the page and running games share through the launcher. Six slots,
// each a shared cell with a lock of its own; copying the state copies six references, so the
// page's setter commands and every connection of the loopback server see the same values.
// A lock is held only for one copy, replace, take or clear, never across I/O or event emission.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "local_server/game_accounts.hpp"
#include "local_server/game_payloads.hpp"

namespace tovren::local_server {

template <typename T>
class Slot {
 public:
  Slot() : m_cell(std::make_shared<Cell>()) {}

  T copy() const {
    std::lock_guard lock(m_cell->mutex);
    return m_cell->value;
  }

  void replace(T value) {
    {
      std::lock_guard lock(m_cell->mutex);
      std::swap(m_cell->value, value);
    }
    // The old value, now in `value`, is dropped after the lock is released.
  }

  T take() {
    T out{};
    {
      std::lock_guard lock(m_cell->mutex);
      std::swap(m_cell->value, out);
    }
    return out;
  }

  void clear() { replace(T{}); }

 private:
  struct Cell {
    std::mutex mutex;
    T value{};
  };
  std::shared_ptr<Cell> m_cell;
};

struct LocalServerState {
  Slot<LocalUserProfile> user_profile;
  Slot<std::optional<ActiveSession>> active_session;
  Slot<std::optional<PendingJoinSession>> pending_join;
  Slot<std::optional<MatchBeaconPayload>> match_beacon;
  Slot<std::optional<std::string>> auth_token;
  // Replaced only by a non-null base from the page; nothing clears it.
  Slot<std::optional<std::string>> api_url;
  // The games started by the launcher and the sign-in each belongs to; shared like the slots.
  std::shared_ptr<GameAccounts> games = std::make_shared<GameAccounts>();
};

// The page's new profile of the signed-in player. When it names another account than before
// (a sign-in, a sign-out, a switch), what games stored for the previous one goes with it: their
// session, their match beacon and the join the page had asked for. Games started until then
// are left behind (game_accounts.hpp).
void set_signed_in_profile(LocalServerState& state, LocalUserProfile profile);

// Six fresh cells, each at its initial value: an all-null profile and nothing else stored.
inline LocalServerState new_local_server_state() { return LocalServerState{}; }

}  // namespace tovren::local_server
