/*
 * Keeps the open connections in a map under one mutex and, when it is full, drops the one idle
 * longest whose request is not yet being answered. A Place gives its id back when destroyed; the
 * progress is shared between Place and Holder, so either side may go first.
 */
#include "local_server/connection_places.hpp"

#include <utility>

namespace tovren::local_server {

// The moved-from Place is left with a null m_places, so its destructor gives nothing back.
ConnectionPlaces::Place::Place(Place&& other) noexcept
    : m_places(std::exchange(other.m_places, nullptr)), m_id(other.m_id), m_progress(std::move(other.m_progress)) {}

ConnectionPlaces::Place::~Place() {
  if (m_places) m_places->give_back(m_id);
}

std::optional<ConnectionPlaces::Place> ConnectionPlaces::take(Evict evict, ServerClock::time_point now) {
  Evict evicted;
  std::optional<Place> place;
  {
    std::lock_guard lock(m_mutex);
    if (m_holders.size() >= m_capacity) {
      auto longest_idle = m_holders.end();
      for (auto it = m_holders.begin(); it != m_holders.end(); ++it) {
        if (it->second.progress->is_being_answered()) continue;
        if (longest_idle == m_holders.end() ||
            it->second.progress->last_byte() < longest_idle->second.progress->last_byte()) {
          longest_idle = it;
        }
      }
      if (longest_idle == m_holders.end()) return std::nullopt;
      evicted = std::move(longest_idle->second.evict);
      // The evicted Place still gives its id back later; ids are not reused, so that erase finds
      // nothing and frees no newcomer's place.
      m_holders.erase(longest_idle);
    }
    const std::uint64_t id = m_next_id++;
    auto progress = std::make_shared<ConnectionProgress>(now);
    m_holders.emplace(id, Holder{progress, std::move(evict)});
    place.emplace(Place(this, id, std::move(progress)));
  }
  // Outside the lock: ending a connection is no business of the other threads' accepts.
  if (evicted) evicted();
  return place;
}

std::size_t ConnectionPlaces::held() const {
  std::lock_guard lock(m_mutex);
  return m_holders.size();
}

void ConnectionPlaces::give_back(std::uint64_t id) {
  std::lock_guard lock(m_mutex);
  m_holders.erase(id);
}

}  // namespace tovren::local_server
