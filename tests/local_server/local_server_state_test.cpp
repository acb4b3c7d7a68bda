/*
 * Checks the shared state behind the local server: a struct of cells in which copies of the struct
 * refer to the same cells. Single-threaded tests go through replace, copy, take and clear, and a
 * last test lets four threads compete for one slot.
 */
#include "local_server/local_server_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tovren::local_server {
namespace {

TEST(LocalServerState, StartsEmptyAndCopiesShareTheCells) {
  LocalServerState state = new_local_server_state();
  EXPECT_EQ(record_text(state.user_profile.copy()), R"({"userId":null,"displayName":null,"email":null})");
  EXPECT_FALSE(state.active_session.copy());
  EXPECT_FALSE(state.pending_join.copy());
  EXPECT_FALSE(state.match_beacon.copy());
  EXPECT_FALSE(state.auth_token.copy());
  EXPECT_FALSE(state.api_url.copy());

  // Writes go through the copy and are read through the original, so the checks below fail if
  // copying the struct duplicated its cells.
  LocalServerState copy = state;
  copy.user_profile.replace(LocalUserProfile{"u1", "Ann", std::nullopt});
  copy.auth_token.replace(std::optional<std::string>("tok"));
  copy.api_url.replace(std::string("https://example.test/api"));
  copy.pending_join.replace(PendingJoinSession{"g", "s"});
  EXPECT_EQ(state.user_profile.copy().user_id, "u1");
  EXPECT_EQ(state.auth_token.copy(), "tok");
  EXPECT_EQ(state.api_url.copy(), "https://example.test/api");

  // A separately built state has cells of its own.
  LocalServerState other = new_local_server_state();
  EXPECT_FALSE(other.auth_token.copy());
}

TEST(LocalServerState, SlotOperations) {
  LocalServerState state = new_local_server_state();
  state.pending_join.replace(PendingJoinSession{std::nullopt, "s1"});
  auto first = state.pending_join.take();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->session_id, "s1");
  EXPECT_FALSE(state.pending_join.take());

  state.match_beacon.replace(MatchBeaconPayload{.mode = "duo"});
  EXPECT_EQ(state.match_beacon.copy()->mode, "duo");
  EXPECT_EQ(state.match_beacon.copy()->mode, "duo");
  state.match_beacon.clear();
  EXPECT_FALSE(state.match_beacon.copy());

  // A copy is independent of the stored value.
  state.active_session.replace(ActiveSession{.status = "a"});
  auto copied = state.active_session.copy();
  copied->status = "b";
  EXPECT_EQ(state.active_session.copy()->status, "a");

  state.auth_token.replace(std::nullopt);
  EXPECT_FALSE(state.auth_token.copy());
}

TEST(LocalServerState, EachStoredValueIsTakenExactlyOnce) {
  LocalServerState state = new_local_server_state();
  constexpr int values = 500;
  std::atomic<bool> done{false};
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> takers;
  for (auto& mine : seen) {
    // Each taker holds its own copy of the state, which reaches the same slot, and writes only to
    // its own vector, so the results need no lock.
    takers.emplace_back([state, &done, &mine]() mutable {
      while (!done) {
        if (auto taken = state.pending_join.take()) mine.push_back(std::stoi(taken->session_id));
      }
    });
  }
  // The slot holds one value and replace overwrites it, so the next number waits until a taker has
  // emptied the slot.
  for (int i = 0; i < values; ++i) {
    state.pending_join.replace(PendingJoinSession{std::nullopt, std::to_string(i)});
    while (state.pending_join.copy()) std::this_thread::yield();
  }
  // The last value has already left the slot here. Its taker still records it before looking at
  // done again, and join then makes the vectors readable.
  done = true;
  for (auto& t : takers) t.join();
  std::vector<int> all;
  for (const auto& mine : seen) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  // A value taken twice would raise the count above 500, and a lost one would lower it.
  ASSERT_EQ(all.size(), static_cast<std::size_t>(values));
  for (int i = 0; i < values; ++i) EXPECT_EQ(all[i], i);
}

}  // namespace
}  // namespace tovren::local_server
