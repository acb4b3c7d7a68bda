#include "local_server/connection_places.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovren::local_server {
namespace {

using namespace std::chrono_literals;

struct Holder {
  std::chrono::milliseconds last_byte_ago;
  bool being_answered = false;
};

// With every place taken, a newcomer takes the place of the connection idle longest among those
// still sending their request; one being answered keeps its place whatever its age.
TEST(ConnectionPlaces, ANewcomerTakesThePlaceOfTheLongestIdleSender) {
  struct Case {
    const char* what;
    std::size_t capacity;
    std::vector<Holder> holders;
    std::optional<std::size_t> evicted;  // by position in `holders`
    bool placed;
  };
  const std::vector<Case> cases = {
      {"a free place", 3, {{5s}, {9s}}, std::nullopt, true},
      {"the oldest byte goes", 3, {{2s}, {9s}, {5s}}, 1, true},
      {"answered ones are passed over", 3, {{2s}, {9s, true}, {5s}}, 2, true},
      {"only answered ones: refused", 2, {{9s, true}, {5s, true}}, std::nullopt, false},
      {"a newly opened one counts as active", 2, {{0s}, {1ms}}, 1, true},
  };
  const auto now = ServerClock::now();
  for (const Case& c : cases) {
    ConnectionPlaces places(c.capacity);
    std::vector<ConnectionPlaces::Place> held;
    std::vector<int> evictions(c.holders.size(), 0);
    for (std::size_t i = 0; i < c.holders.size(); ++i) {
      auto place = places.take([&evictions, i] { ++evictions[i]; }, now - 10s);
      ASSERT_TRUE(place) << c.what;
      place->progress().bytes_arrived(now - c.holders[i].last_byte_ago);
      if (c.holders[i].being_answered) place->progress().being_answered();
      held.push_back(std::move(*place));
    }
    auto newcomer = places.take([] {}, now);
    EXPECT_EQ(newcomer.has_value(), c.placed) << c.what;
    for (std::size_t i = 0; i < c.holders.size(); ++i) {
      EXPECT_EQ(evictions[i], c.evicted == i ? 1 : 0) << c.what << ", holder " << i;
    }
    EXPECT_EQ(places.held(), std::min(c.capacity, c.holders.size() + (c.placed ? 1 : 0))) << c.what;
  }
}

// The evicted connection hands its place back only when its task ends, after the newcomer has
// it: that late hand-back must free nothing of anyone else's, while a real one frees a place.
TEST(ConnectionPlaces, OnlyAHeldPlaceIsFreedWhenHandedBack) {
  const auto now = ServerClock::now();
  ConnectionPlaces places(2);
  int evicted = 0;
  auto first = places.take([&] { ++evicted; }, now - 2s);
  auto second = places.take([&] { ++evicted; }, now - 1s);
  auto third = places.take([&] { ++evicted; }, now);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(evicted, 1);
  first.reset();
  EXPECT_EQ(places.held(), 2u);
  second.reset();
  EXPECT_EQ(places.held(), 1u);
  auto fourth = places.take([&] { ++evicted; }, now);
  EXPECT_TRUE(fourth);
  EXPECT_EQ(evicted, 1);
  EXPECT_EQ(places.held(), 2u);
}

}  // namespace
}  // namespace tovren::local_server
