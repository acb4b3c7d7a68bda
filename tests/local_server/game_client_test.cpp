// The example client of docs/game-server.md against the real server: what it prints, route by
// route, is what the document says a game is answered, before and after the player signs out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "local_server/running_server.hpp"
#include "support/http_stub.hpp"

namespace tovren::local_server {
namespace {

const std::string docs = std::string(TOVREN_SOURCE_DIR) + "/docs/game-server.md";
const std::string client = std::string(TOVREN_SOURCE_DIR) + "/docs/examples/game_client.sh";

// A file that cannot be opened gives an empty string, which block_after then turns into its "no
// line" text, so the comparison fails with a readable reason.
std::string read_whole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first fenced block after the line that introduces it.
std::string block_after(const std::string& document, const std::string& introduction) {
  const std::size_t at = document.find(introduction);
  if (at == std::string::npos) return "(no line \"" + introduction + "\" in the document)";
  const std::size_t open = document.find("```text\n", at);
  // The 8 is the length of "```text\n". If no opening fence was found, open + 8 wraps round to 7
  // and this search is pointless but harmless, as open is tested before either position is used.
  const std::size_t close = document.find("\n```", open + 8);
  if (open == std::string::npos || close == std::string::npos) return "(no block after \"" + introduction + "\")";
  // The extra 1 keeps the line break before the closing fence, because the client's output ends
  // with one too.
  return document.substr(open + 8, close - open - 8 + 1);
}

// Error output is merged into the returned text and a non-zero status is appended to it, so a
// client that fails cannot match the document's block.
std::string run_client(std::uint16_t port, const std::string& key) {
  const std::string command = "TOVREN_LAUNCHER_PORT=" + std::to_string(port) + " TOVREN_LAUNCHER_GAME_KEY=" + key +
                              " sh '" + client + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "(could not start the client)";
  std::string out;
  char buffer[4096];
  // Appends by count, not as a C string, so short reads and zero bytes are kept; a count of 0
  // means the end of the output or an error.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int status = ::pclose(pipe);
  if (status != 0) out += "(the client ended with status " + std::to_string(status) + ")\n";
  return out;
}

TEST(GameClientExample, EveryRouteAnswersAsTheDocumentSays) {
  tovren::test::HttpStub web_api;
  web_api.on("POST", "/api/feedback", tovren::test::StubReply{.status = 201, .body = R"({"id":"feedback-1"})"});
  auto app = std::make_shared<testing::RecordingApp>();
  LocalServerState state = new_local_server_state();
  set_signed_in_profile(state, LocalUserProfile{"user-pat", "Pat Player", "pat@example.test"});
  state.auth_token.replace(std::optional<std::string>("pat-token"));
  state.api_url.replace(web_api.url("/api"));
  // Stored after Pat's sign-in, since a change of account empties the pending join.
  state.pending_join.replace(PendingJoinSession{"vantrel", "match-3"});
  const std::string key = state.games->start_game().value();
  test::RunningServer server(app, state, std::chrono::seconds(15));
  ASSERT_TRUE(server.port());

  const std::string document = read_whole(docs);
  EXPECT_EQ(run_client(*server.port(), key),
            block_after(document, "Against a launcher where Pat Player is signed in, the example client prints:"));
  const auto forwarded = web_api.requests();
  // Of all the routes the client calls, feedback alone reaches the web API, and it does so once.
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].header("authorization"), "Bearer pat-token");
  EXPECT_EQ(forwarded[0].body,
            R"({"appId":"vantrel","category":"bug","title":"Stuck at the gate","content":"The north gate does not open.","metadata":{"level":3},"source":"godot_sdk"})");

  // The key and the running server stay as they are; only the account changes. The game is not
  // reported as exited, so its second run speaks for a sign-in that is over.
  set_signed_in_profile(state, LocalUserProfile{});
  set_signed_in_profile(state, LocalUserProfile{"user-dana", "Dana Developer", "dana@example.test"});
  state.auth_token.replace(std::optional<std::string>("dana-token"));
  EXPECT_EQ(run_client(*server.port(), key),
            block_after(document, "Once Pat has signed out, whoever signs in next, the same game is answered:"));
  EXPECT_EQ(web_api.requests().size(), 1u) << "feedback of a game left behind reached the web API";
}

}  // namespace
}  // namespace tovren::local_server
