#pragma once
// The server's connection places, shared by both worker threads: every open connection holds
// one while its task lives. When all are taken, the connection that has waited longest for its
// next byte while still sending its request gives its place to the newcomer, so a flood of slow
// senders cannot keep games out; a connection whose request is already being answered is never
// the one to go.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tovren::local_server {

using ServerClock = std::chrono::steady_clock;

// What the server knows of one connection's progress; written by the connection's own thread,
// read by whichever thread accepts the next one.
class ConnectionProgress {
 public:
  explicit ConnectionProgress(ServerClock::time_point opened) : m_last_byte(opened.time_since_epoch().count()) {}

  void bytes_arrived(ServerClock::time_point now) { m_last_byte = now.time_since_epoch().count(); }
  void head_arrived() { m_head_arrived = true; }
  void being_answered() { m_being_answered = true; }

  ServerClock::time_point last_byte() const {
    return ServerClock::time_point(ServerClock::duration(m_last_byte.load()));
  }
  bool head_has_arrived() const { return m_head_arrived; }
  bool is_being_answered() const { return m_being_answered; }

 private:
  std::atomic<ServerClock::rep> m_last_byte;
  std::atomic<bool> m_head_arrived{false};
  std::atomic<bool> m_being_answered{false};
};

class ConnectionPlaces {
 public:
  // Called (on the accepting thread) for the connection that gives way; it must end that
  // connection soon, from the connection's own thread.
  using Evict = std::function<void()>;

  // A held place; handing it back (destroying it) frees the place unless it was taken away.
  class Place {
   public:
    Place(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    Place& operator=(Place&&) = delete;
    ~Place();

    ConnectionProgress& progress() const { return *m_progress; }
    std::shared_ptr<const ConnectionProgress> shared_progress() const { return m_progress; }

   private:
    friend class ConnectionPlaces;
    Place(ConnectionPlaces* places, std::uint64_t id, std::shared_ptr<ConnectionProgress> progress)
        : m_places(places), m_id(id), m_progress(std::move(progress)) {}
    ConnectionPlaces* m_places;
    std::uint64_t m_id;
    std::shared_ptr<ConnectionProgress> m_progress;
  };

  explicit ConnectionPlaces(std::size_t capacity) : m_capacity(capacity) {}

  // A place for a connection accepted at `now`, taken from the longest-idle one still sending
  // its request when none is free (its `evict` is called); none when every place is held by a
  // connection being answered.
  std::optional<Place> take(Evict evict, ServerClock::time_point now);

  std::size_t held() const;

 private:
  struct Holder {
    std::shared_ptr<ConnectionProgress> progress;
    Evict evict;
  };
  void give_back(std::uint64_t id);

  const std::size_t m_capacity;
  mutable std::mutex m_mutex;
  std::unordered_map<std::uint64_t, Holder> m_holders;
  std::uint64_t m_next_id = 0;
};

}  // namespace tovren::local_server
