/*
 * Drives PageChannel as a page would: an operation name, a page token and a percent-encoded JSON
 * payload go in through handle, replies come back through a Responder, and events leave as script
 * text. Harness plays both ends and records the commands and scripts it is given. Order matters:
 * events emitted before ready are held, ready sends the listened ones in one script, and
 * page_load_started makes the channel wait again, refuse the previous token and accept another.
 */
#include "platform/desktop/page_channel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/writer.hpp"

namespace tovren::desktop {
namespace {

// Percent-encodes every byte except ASCII letters and digits, so a space becomes %20 and é becomes
// %C3%A9.
std::string encode(std::string_view json) {
  std::string out;
  // The byte has to be unsigned: a negative char would be widened with its sign, and 0xC3 would
  // print as FFFFFFC3 instead of C3.
  for (unsigned char c : json) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The channel's callbacks capture this, so a Harness must stay where it was built. The two vectors
// come before the channel so that they exist first and are destroyed last.
struct Harness {
  std::vector<std::string> scripts;
  std::vector<std::string> commands_seen;
  PageChannel channel{nullptr,
                      [this](Invocation& inv) {
                        // Recorded before the name is checked, so commands_seen also lists
                        // commands the handler turns down.
                        commands_seen.push_back(inv.name + " " + json::write_compact(std::get<json::Value>(inv.body)));
                        // Returning false leaves the responder unused; the channel itself then
                        // answers with "Command ... not found".
                        if (inv.name != "echo") return false;
                        inv.responder.resolve(json::write_compact(std::get<json::Value>(inv.body)));
                        return true;
                      },
                      [this](std::string s) { scripts.push_back(std::move(s)); }, "0.1.38"};

  // Returns the reply only if it arrives before handle returns, because the responder writes into
  // a local variable; an empty result means no answer came in that time.
  std::optional<Reply> call(std::string op, std::string_view payload_json, std::string token = "page-a") {
    std::optional<Reply> reply;
    channel.handle({std::move(op), std::move(token), encode(payload_json)},
                   Responder([&](Reply r) { reply = std::move(r); }));
    return reply;
  }
};

TEST(PageChannel, AnswersTheFiveOperationsAndRefusesOthers) {
  struct Case {
    std::string op;
    std::string payload;
    bool ok;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"version", "null", true, "\"0.1.38\""},
      {"invoke", R"({"name":"echo","args":{"a":[1,"é"]}})", true, R"({"a":[1,"é"]})"},
      {"invoke", R"({"name":"echo"})", true, "{}"},
      {"invoke", R"({"name":"echo","args":null})", true, "{}"},
      {"invoke", R"({"name":"no_such_command","args":{}})", false, "\"Command no_such_command not found\""},
      {"invoke", R"({"args":{}})", false, "\"Malformed bridge request: the command name is missing\""},
      {"listen", R"({"event":"package-progress","id":3})", true, "3"},
      {"listen", R"({"event":"bad name!","id":4})", false, "\"Invalid event name: bad name!\""},
      {"listen", R"({"event":"ok-name"})", false, "\"Malformed bridge request: the listener id is missing\""},
      {"unlisten", R"({"id":3})", true, "null"},
      {"ready", "null", true, "null"},
      {"window_set_size", R"({"width":1})", false, "\"Framework operation window_set_size not allowed\""},
      {"plugin:event|emit", "null", false, "\"Framework operation plugin:event|emit not allowed\""},
  };
  // All rows share one channel and run in order, so listener 3 is registered by the time the
  // unlisten row names it.
  Harness h;
  for (const auto& c : cases) {
    auto reply = h.call(c.op, c.payload);
    ASSERT_TRUE(reply) << c.op << " " << c.payload;
    EXPECT_EQ(reply->ok, c.ok) << c.op << " " << c.payload;
    EXPECT_EQ(reply->json, c.json) << c.op << " " << c.payload;
  }
}

TEST(PageChannel, MalformedPayloadsAreRefused) {
  Harness h;
  std::optional<Reply> reply;
  // This payload fails in percent decoding, as ZZ is not a hex pair. The next one decodes well but
  // is JSON that breaks off after the colon.
  h.channel.handle({"invoke", "page-a", "%7B%ZZ"}, Responder([&](Reply r) { reply = r; }));
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  reply = h.call("invoke", "{\"name\":");
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_TRUE(h.commands_seen.empty());
}

TEST(PageChannel, EventsWaitForReadyAndGoOnlyToListenedNames) {
  Harness h;
  h.channel.emit("package-progress", R"({"p":1})");
  h.channel.emit("unheard", "null");
  h.call("listen", R"({"event":"package-progress","id":1})");
  EXPECT_TRUE(h.scripts.empty());
  h.call("ready", "null");
  ASSERT_EQ(h.scripts.size(), 1u);
  // The payload is carried as a JSON string inside the script, so {"p":1} shows up with its quotes
  // escaped.
  EXPECT_NE(h.scripts[0].find("\"package-progress\",\"{\\\"p\\\":1}\""), std::string::npos) << h.scripts[0];
  EXPECT_EQ(h.scripts[0].find("unheard"), std::string::npos);
  EXPECT_NE(h.scripts[0].find("\"page-a\""), std::string::npos);

  h.channel.emit("unheard", "null");
  EXPECT_EQ(h.scripts.size(), 1u);
  h.channel.emit("package-progress", "2");
  EXPECT_EQ(h.scripts.size(), 2u);
  h.call("unlisten", R"({"id":1})");
  h.channel.emit("package-progress", "3");
  EXPECT_EQ(h.scripts.size(), 2u);
}

TEST(PageChannel, AReloadStartsOverAndRefusesTheOldPage) {
  Harness h;
  h.call("listen", R"({"event":"e","id":1})");
  h.call("ready", "null");
  // The calls above bound the channel to page-a, so another token is refused even for a harmless
  // operation.
  auto stranger = h.call("version", "null", "someone-else");
  ASSERT_TRUE(stranger);
  EXPECT_FALSE(stranger->ok);
  EXPECT_EQ(stranger->json, "\"The page that made this call is not the one loaded\"");
  h.channel.page_load_started();

  // Events emitted while the new page loads wait for it.
  h.channel.emit("e", "1");
  EXPECT_TRUE(h.scripts.empty());
  // The old token is refused as soon as loading starts, before page-b has made any call, and the
  // command handler is not reached.
  auto stale = h.call("invoke", R"({"name":"echo","args":{}})", "page-a");
  ASSERT_TRUE(stale);
  EXPECT_FALSE(stale->ok);
  EXPECT_TRUE(h.commands_seen.empty());

  h.call("listen", R"({"event":"e","id":1})", "page-b");
  h.call("ready", "null", "page-b");
  ASSERT_EQ(h.scripts.size(), 1u);
  EXPECT_NE(h.scripts[0].find("\"page-b\""), std::string::npos);
  EXPECT_TRUE(h.call("version", "null", "page-b")->ok);
  EXPECT_FALSE(h.call("version", "null", "page-a")->ok);
}

TEST(PageChannel, QueueKeepsTheNewestEvents) {
  Harness h;
  // The loop emits 0 to 1028, which is five more than the queue holds, so 0 to 4 fall out and 5 is
  // the oldest one kept.
  for (std::size_t i = 0; i < PageChannel::max_queued_events + 5; ++i) h.channel.emit("e", std::to_string(i));
  h.call("listen", R"({"event":"e","id":1})");
  h.call("ready", "null");
  ASSERT_EQ(h.scripts.size(), 1u);
  // The quotes around the number matter: a bare 4 would also be found in 40 or 104.
  EXPECT_EQ(h.scripts[0].find("[\"e\",\"4\"]"), std::string::npos);
  EXPECT_NE(h.scripts[0].find("[\"e\",\"5\"]"), std::string::npos);
  EXPECT_NE(h.scripts[0].find("[\"e\",\"1028\"]"), std::string::npos);
}

TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
  EXPECT_EQ(percent_decode("a%20b%7B%7d%C3%A9").value(), "a b{}é");
  // Three of these end in the middle of an escape, and %G0 has a digit that is not hex.
  for (std::string_view bad : {"%", "%4", "%G0", "abc%"}) EXPECT_FALSE(percent_decode(bad)) << bad;
}

}  // namespace
}  // namespace tovren::desktop
