/*
 * Checks how a game's key is tied to the sign-in under which the game started, first on
 * GameAccounts alone, then through the routes, then on the values that games store. The first
 * table replays sign-ins, starts and exits on a new registry and asks for a standing. The later
 * tests go through set_signed_in_profile, which has to carry a change of account into both the
 * registry and the stored session, beacon and pending join. Order matters there: a game belongs to
 * whoever is signed in when it starts, and values stored before a change of account are gone after
 * it.
 */
#include "local_server/game_accounts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>
#include <vector>

#include "local_server/local_server_state.hpp"
#include "local_server/route_once.hpp"
#include "support/http_stub.hpp"

namespace tovren::local_server {
namespace {

using Standing = GameAccounts::Standing;
using testing::RecordingApp;

// What happens before the question: an account signs in (none: signs out), a game starts or a
// game exits. Games are named by letters; their keys are the ones the registry made.
struct SignIn {
  // Handed to account_is as it stands. The same id twice in a row is one sign-in, while pat, none,
  // pat makes two.
  std::optional<std::string> user_id;
};
struct Start {
  char game;
};
struct Exit {
  // Must name a game that an earlier Start of the same case made, because its key is looked up
  // with at(), which throws for an unknown letter.
  char game;
};
using Step = std::variant<SignIn, Start, Exit>;

TEST(GameAccounts, AGameSpeaksOnlyForTheSignInItStartedUnder) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<char> asking;  // none: a request without a key; '?': a key never given
    Standing expected;
  };
  const SignIn pat{"pat"}, dana{"dana"}, nobody{std::nullopt};
  // A key is judged by its own sign-in; a request without one is judged by whether a game of an
  // ended sign-in still runs. After {pat, A, dana}, key A is signed_out and no key is key_needed;
  // once A exits, no key is current again but key A stays refused. In {pat, A, B, dana, exit A,
  // exit A} game B still runs, so a registry that just counted two exits would answer current by
  // mistake.
  const std::vector<Case> cases = {
      {"a game of the account signed in now", {pat, Start{'A'}}, 'A', Standing::current},
      {"after its account signed out", {pat, Start{'A'}, nobody}, 'A', Standing::signed_out},
      {"the next account does not adopt it", {pat, Start{'A'}, nobody, dana}, 'A', Standing::signed_out},
      {"a switch without a sign-out between", {pat, Start{'A'}, dana}, 'A', Standing::signed_out},
      {"the same account signing in again is another sign-in", {pat, Start{'A'}, nobody, pat}, 'A',
       Standing::signed_out},
      {"the same account's profile sent again changes nothing", {pat, Start{'A'}, pat}, 'A', Standing::current},
      {"a key this run never gave", {pat, Start{'A'}}, '?', Standing::signed_out},
      {"a game of the next account", {pat, Start{'A'}, dana, Start{'B'}}, 'B', Standing::current},
      {"a game started while nobody was signed in, once someone is", {Start{'A'}, dana}, 'A', Standing::signed_out},
      {"no key, nothing left behind", {pat, Start{'A'}}, std::nullopt, Standing::current},
      {"no key while a game of an ended sign-in runs", {pat, Start{'A'}, dana}, std::nullopt, Standing::key_needed},
      {"no key once that game has exited", {pat, Start{'A'}, dana, Exit{'A'}}, std::nullopt, Standing::current},
      {"its key stays refused after it exited", {pat, Start{'A'}, dana, Exit{'A'}}, 'A', Standing::signed_out},
      {"a game that ended before the switch leaves nothing behind", {pat, Start{'A'}, Exit{'A'}, dana}, std::nullopt,
       Standing::current},
      {"an exit told twice ends only that game", {pat, Start{'A'}, Start{'B'}, dana, Exit{'A'}, Exit{'A'}},
       std::nullopt, Standing::key_needed},
      {"left behind across two switches", {pat, Start{'A'}, dana, nobody, Exit{'A'}}, std::nullopt,
       Standing::current},
  };
  for (const Case& c : cases) {
    // A registry for each case, so that a game left running by one case cannot turn the next one's
    // keyless request into key_needed.
    GameAccounts games;
    std::map<char, std::string> keys;
    for (const Step& step : c.steps) {
      if (const auto* sign_in = std::get_if<SignIn>(&step)) {
        (void)games.account_is(sign_in->user_id);
      } else if (const auto* start = std::get_if<Start>(&step)) {
        auto key = games.start_game();
        ASSERT_TRUE(key) << key.error();
        keys[start->game] = *key;
      } else {
        games.game_exited(keys.at(std::get<Exit>(step).game));
      }
    }
    std::optional<std::string> key;
    // An absent key must stay nullopt rather than become an empty string, since the two standings
    // for keyless requests depend on it. The '?' key has the 32 characters of a real one, so its
    // length does not set it apart.
    if (c.asking) key = *c.asking == '?' ? std::string(32, '0') : keys.at(*c.asking);
    EXPECT_EQ(games.admit(key).first, c.expected) << c.what;
  }
}

TEST(GameAccounts, KeysAreLongAndNeverRepeat) {
  GameAccounts games;
  std::set<std::string> seen;
  // None of the hundred games exits, so the keys are compared while all of them are in use; insert
  // reports false in second for a repeat.
  for (int i = 0; i < 100; ++i) {
    auto key = games.start_game();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_TRUE(seen.insert(*key).second);
  }
}

// Pat started a game; Dana has signed in since. Whatever that game asks, it is refused with
// nothing stored, emitted or sent, and Dana's own game is answered as Dana.
TEST(GameAccounts, TheServerAnswersAGameLeftBehindForNobody) {
  tovren::test::HttpStub web_api;
  // The stub would accept feedback and record it, so the empty request list checked below means
  // that nothing was forwarded, not that forwarding failed.
  web_api.on("POST", "/api/feedback", tovren::test::StubReply{.status = 201, .body = "{}"});
  LocalServerState state = new_local_server_state();
  set_signed_in_profile(state, LocalUserProfile{"pat", "Pat Player", "pat@example.test"});
  // Has to come before Dana's profile is set: the game is bound to Pat's sign-in at its start, and
  // no exit is ever reported for it, so it counts as left behind throughout.
  const std::string pats_game = state.games->start_game().value();
  set_signed_in_profile(state, LocalUserProfile{"dana", "Dana Developer", "dana@example.test"});
  state.auth_token.replace(std::optional<std::string>("dana-token"));
  state.api_url.replace(web_api.url("/api"));
  const std::string danas_game = state.games->start_game().value();
  // Stored after the switch to Dana, as the switch itself would have cleared them. The app id
  // "danas" tells them from the "pats" that the refused posts carry.
  state.active_session.replace(ActiveSession{.app_id = "danas"});
  state.match_beacon.replace(MatchBeaconPayload{.app_id = "danas"});
  state.pending_join.replace(PendingJoinSession{"danas", "s1"});

  struct Request {
    std::string method, target, body;
  };
  // Reads, writes, deletes and the forwarded feedback are all tried. The last path belongs to no
  // route and still gets the sign-in refusal, so standing is decided before the route is looked
  // up.
  const std::vector<Request> requests = {
      {"GET", "/api/profile", ""},
      {"GET", "/api/identity", ""},
      {"GET", "/api/pending-join", ""},
      {"GET", "/api/match-beacon", ""},
      {"POST", "/api/session", R"({"appId":"pats","maxPlayers":4,"currentPlayers":2})"},
      {"DELETE", "/api/session", ""},
      {"POST", "/api/match-beacon", R"({"appId":"pats"})"},
      {"DELETE", "/api/match-beacon", ""},
      {"POST", "/api/match-beacon/cancel", ""},
      {"POST", "/api/match-joined", R"({"beaconId":"b1"})"},
      {"POST", "/api/feedback", R"({"title":"Played by Pat"})"},
      {"GET", "/api/nowhere", ""},
  };
  const RouteReply signed_out{std::string(SIGNED_OUT_STATUS), std::string(SIGNED_OUT_BODY)};
  // Shares its status with the other refusal, so only the body tells a game whether its key has
  // ended or it has to send one.
  const RouteReply key_needed{std::string(SIGNED_OUT_STATUS), std::string(KEY_NEEDED_BODY)};
  for (const Request& r : requests) {
    auto app = std::make_shared<RecordingApp>();
    EXPECT_EQ(test::route_once(r.method, r.target, r.body, app, state, pats_game), signed_out) << r.target;
    // Pat's game may be one that sends no key.
    EXPECT_EQ(test::route_once(r.method, r.target, r.body, app, state), key_needed) << r.target;
    EXPECT_TRUE(app->events().empty()) << r.target;
  }
  EXPECT_TRUE(web_api.requests().empty());
  // Each of these would be gone or changed had one of Pat's deletes, posts or the cancel got past
  // the refusal.
  EXPECT_EQ(state.active_session.copy()->app_id, "danas");
  EXPECT_EQ(state.match_beacon.copy()->app_id, "danas");
  EXPECT_EQ(state.pending_join.copy()->app_id, "danas");
  // A browser's preflight carries no key and takes nothing.
  EXPECT_EQ(test::route_once("OPTIONS", "/api/profile", "", std::make_shared<RecordingApp>(), state),
            (RouteReply{"200 OK", "{}"}));

  auto app = std::make_shared<RecordingApp>();
  EXPECT_EQ(test::route_once("GET", "/api/profile", "", app, state, danas_game).body,
            R"({"userId":"dana","displayName":"Dana Developer","email":"dana@example.test"})");
  EXPECT_EQ(test::route_once("POST", "/api/feedback", R"({"title":"Played by Dana"})", app, state, danas_game).status,
            "200 OK");
  // One request in total: Dana's. Pat's two attempts at the same route, with and without a key,
  // left no trace.
  ASSERT_EQ(web_api.requests().size(), 1u);
  // The token sent on is the account's from auth_token, not the key with which the game spoke to
  // this server.
  EXPECT_EQ(web_api.requests()[0].header("authorization"), "Bearer dana-token");
}

TEST(GameAccounts, AnotherAccountTakesNothingTheGamesStoredForThePrevious) {
  LocalServerState state = new_local_server_state();
  const auto store = [&state] {
    state.active_session.replace(ActiveSession{.app_id = "g", .max_players = 4, .current_players = 2});
    state.match_beacon.replace(MatchBeaconPayload{.app_id = "g"});
    state.pending_join.replace(PendingJoinSession{"g", "s1"});
  };
  // Not the opposite of all_gone: if just one or two of the three values were cleared, both would
  // be false and either check would fail.
  const auto all_kept = [&state] {
    return state.active_session.copy() && state.match_beacon.copy() && state.pending_join.copy();
  };
  const auto all_gone = [&state] {
    return !state.active_session.copy() && !state.match_beacon.copy() && !state.pending_join.copy();
  };
  set_signed_in_profile(state, LocalUserProfile{"pat", "Pat", std::nullopt});
  store();
  // Same user id with a new name and email, so it counts as the same sign-in and clears nothing.
  set_signed_in_profile(state, LocalUserProfile{"pat", "Pat Player", "pat@example.test"});
  EXPECT_TRUE(all_kept()) << "a changed name of the same account";
  set_signed_in_profile(state, LocalUserProfile{});
  EXPECT_TRUE(all_gone()) << "a sign-out";
  EXPECT_EQ(state.user_profile.copy().user_id, std::nullopt);
  EXPECT_EQ(state.user_profile.copy().display_name, std::nullopt);
  // Fills the three again while nobody is signed in; without this the check after Dana's sign-in
  // would pass on values the sign-out had already cleared.
  store();
  set_signed_in_profile(state, LocalUserProfile{"dana", "Dana", std::nullopt});
  EXPECT_TRUE(all_gone()) << "the next sign-in";
  EXPECT_EQ(state.user_profile.copy().user_id, "dana");
}

}  // namespace
}  // namespace tovren::local_server
