/*
 * Pins down the JSON that games may send and the JSON they are sent back. Request bodies go
 * through a reader and, if accepted, back out through record_text, so one expected string shows
 * both what was read and how it is written; a refusal becomes the word "refused". A second table
 * starts from records built in code and compares the two written forms, record_text in field order
 * and object_form in key order.
 */
#include "local_server/game_payloads.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "json/writer.hpp"

namespace tovren::local_server {
namespace {

// nested_arrays(2) is "[[]]". Inside a body the enclosing object adds one more level, so 126 here
// makes a body 127 deep.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each reader, turned into "what came out": the record text, or "refused".
using BodyReader = std::function<std::string(std::string_view)>;

// Gives readers with different record types one signature, so that they fit in one table. Needs a
// result that tests false on refusal, and a record_text overload for the record. A written record
// starts with a brace, so it cannot be mistaken for "refused".
template <typename Reader>
BodyReader as_text(Reader read) {
  return [read](std::string_view body) {
    auto record = read(body);
    return record ? record_text(*record) : std::string("refused");
  };
}

const BodyReader session = as_text(read_active_session);
const BodyReader beacon = as_text(read_match_beacon);
const BodyReader joined = as_text(read_match_joined);
const BodyReader feedback = as_text(read_in_game_feedback);

// A record is written with all its keys, absent fields as null, so an empty body and one full of
// nulls give this same text.
constexpr const char* empty_session =
    R"({"appId":null,"sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":null})";

TEST(GamePayloads, BodiesAreReadStrictly) {
  struct Case {
    const char* what;
    // A reference to one of the readers above, which live as long as the program; binding it to a
    // temporary would leave it dangling.
    const BodyReader& read;
    std::string body;
    std::string expected;
  };
  // A known key may appear once, even if both values are null, while unknown keys may repeat but
  // must hold well-formed JSON within the same depth limit of 127. The array form is positional
  // and needs exactly as many items as the record has fields, so six or eight are refused for a
  // session. Order differs by record: a session array has maxPlayers before currentPlayers, a
  // beacon array the reverse. Inside metadata the rules are looser: a repeated key keeps its last
  // value, and 18446744073709551615, too big for a signed 64-bit integer, is written as
  // 1.8446744073709552e19.
  const std::vector<Case> cases = {
      {"empty object", session, "{}", empty_session},
      {"every field", session,
       R"({"appId":"a","sessionId":"s","maxPlayers":8,"currentPlayers":2,"isJoinable":false,"status":"lobby","metadata":{"k":1}})",
       R"({"appId":"a","sessionId":"s","maxPlayers":8,"currentPlayers":2,"isJoinable":false,"status":"lobby","metadata":{"k":1}})"},
      {"null leaves a field absent", session, R"({"appId":null,"isJoinable":null})", empty_session},
      {"record key twice", session, R"({"appId":"a","appId":"b"})", "refused"},
      {"record key twice, both null", session, R"({"appId":null,"appId":null})", "refused"},
      {"other case and unknown keys are skipped", session, R"({"appId":"a","AppId":"b","extra":[1,{"x":2}],"extra":3})",
       R"({"appId":"a","sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":null})"},
      {"unknown value must be well-formed", session, R"({"extra":[1,}])", "refused"},
      {"escaped key matches", session, R"({"app\u0049d":"a"})",
       R"({"appId":"a","sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":null})"},
      {"i32 lowest", session, R"({"maxPlayers":-2147483648})",
       R"({"appId":null,"sessionId":null,"maxPlayers":-2147483648,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":null})"},
      {"i32 highest", session, R"({"maxPlayers":2147483647})",
       R"({"appId":null,"sessionId":null,"maxPlayers":2147483647,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":null})"},
      {"i32 overflow", session, R"({"maxPlayers":2147483648})", "refused"},
      {"i32 underflow", session, R"({"maxPlayers":-2147483649})", "refused"},
      {"fraction", session, R"({"maxPlayers":3.0})", "refused"},
      {"exponent", session, R"({"maxPlayers":1e2})", "refused"},
      {"integer as string", session, R"({"maxPlayers":"3"})", "refused"},
      {"boolean as integer", session, R"({"isJoinable":1})", "refused"},
      {"string as number", session, R"({"appId":5})", "refused"},
      {"array of seven", session, R"(["a","s",4,1,true,"open",{"z":0}])",
       R"({"appId":"a","sessionId":"s","maxPlayers":4,"currentPlayers":1,"isJoinable":true,"status":"open","metadata":{"z":0}})"},
      {"array of six", session, R"(["a","s",4,1,true,"open"])", "refused"},
      {"array of eight", session, R"(["a","s",4,1,true,"open",null,null])", "refused"},
      {"empty array", session, "[]", "refused"},
      {"line break after", session, "{}\n", empty_session},
      {"whitespace around", session, " \t\r\n{}\r\n\t ", empty_session},
      {"other character after", session, "{}x", "refused"},
      {"second value after", session, "{} {}", "refused"},
      {"null body", session, "null", "refused"},
      {"string body", session, "\"x\"", "refused"},
      {"number body", session, "1", "refused"},
      {"empty body", session, "", "refused"},
      {"blank body", session, " \r\n", "refused"},
      {"byte-order mark", session, "\xEF\xBB\xBF{}", "refused"},
      {"invalid UTF-8 in a string", session, "{\"appId\":\"\xFF\"}", "refused"},
      {"127 levels deep", session, R"({"metadata":)" + nested_arrays(126) + "}",
       R"({"appId":null,"sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":)" +
           nested_arrays(126) + "}"},
      {"128 levels deep", session, R"({"metadata":)" + nested_arrays(127) + "}", "refused"},
      {"128 levels in an unknown key", session, R"({"x":)" + nested_arrays(127) + "}", "refused"},
      {"metadata keys sorted, last duplicate kept", session, R"({"metadata":{"b":1,"a":{"d":1,"c":2},"b":2}})",
       R"({"appId":null,"sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":{"a":{"c":2,"d":1},"b":2}})"},
      {"metadata numbers", session, R"({"metadata":[9223372036854775807,18446744073709551615,2.5,-0]})",
       R"({"appId":null,"sessionId":null,"maxPlayers":null,"currentPlayers":null,"isJoinable":null,"status":null,"metadata":[9223372036854775807,1.8446744073709552e19,2.5,0]})"},
      {"beacon", beacon, R"({"message":"hi","appId":"g","maxPlayers":4,"currentPlayers":1,"mode":"duo","region":"eu","sessionId":"s"})",
       R"({"appId":"g","sessionId":"s","currentPlayers":1,"maxPlayers":4,"mode":"duo","region":"eu","message":"hi"})"},
      {"beacon array is in its own order", beacon, R"(["g","s",1,4,"duo","eu","hi"])",
       R"({"appId":"g","sessionId":"s","currentPlayers":1,"maxPlayers":4,"mode":"duo","region":"eu","message":"hi"})"},
      {"beacon duplicate", beacon, R"({"region":"eu","region":"us"})", "refused"},
      {"joined", joined, R"({"beaconId":"b"})", R"({"sessionId":null,"beaconId":"b"})"},
      {"joined array", joined, R"(["s","b"])", R"({"sessionId":"s","beaconId":"b"})"},
      {"joined wrong type", joined, R"({"sessionId":false})", "refused"},
      {"feedback", feedback, R"({"title":"t","metadata":{"y":[true],"x":null}})",
       R"({"appId":null,"category":null,"title":"t","content":null,"metadata":{"x":null,"y":[true]},"source":null})"},
      {"feedback array of six", feedback, R"(["a","c","t","x",1,"s"])",
       R"({"appId":"a","category":"c","title":"t","content":"x","metadata":1,"source":"s"})"},
      {"feedback empty array", feedback, "[]", "refused"},
  };
  // Expectations do not stop the loop, so one run reports each failing case by its label.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.body), c.expected) << c.what;
}

// The same record has two spellings. In record_text a beacon runs appId, sessionId, currentPlayers
// and so on, as its fields do; object_form goes through a JSON object whose keys come out sorted,
// so sessionId moves to the end. Anything that compares these texts byte for byte depends on which
// one was used.
TEST(GamePayloads, WrittenForms) {
  // The quote in app_id has to come out escaped, and the two fields left out here, current_players
  // and status, have to come out as null.
  ActiveSession s{.app_id = "a\"b", .session_id = "s", .max_players = 4, .is_joinable = true};
  // Holds a real line break, which must be written as a backslash and an n. The expected texts are
  // raw strings, so the backslash they show is a character of the output.
  s.metadata = json::object({{"k", "\n"}});
  MatchBeaconPayload b{.app_id = "g", .session_id = "s", .current_players = 1, .max_players = 4, .mode = "m",
                       .region = "r", .message = "hello"};
  struct Case {
    std::string written;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {record_text(LocalUserProfile{}), R"({"userId":null,"displayName":null,"email":null})"},
      {record_text(LocalUserProfile{"u", "Dé", "e@x"}), R"({"userId":"u","displayName":"Dé","email":"e@x"})"},
      {record_text(PendingJoinSession{std::nullopt, "s1"}), R"({"appId":null,"sessionId":"s1"})"},
      {optional_record_text(std::optional<PendingJoinSession>()), "null"},
      {optional_record_text(std::optional<MatchBeaconPayload>(b)),
       R"({"appId":"g","sessionId":"s","currentPlayers":1,"maxPlayers":4,"mode":"m","region":"r","message":"hello"})"},
      {json::write_compact(object_form(b)),
       R"({"appId":"g","currentPlayers":1,"maxPlayers":4,"message":"hello","mode":"m","region":"r","sessionId":"s"})"},
      {record_text(s),
       R"({"appId":"a\"b","sessionId":"s","maxPlayers":4,"currentPlayers":null,"isJoinable":true,"status":null,"metadata":{"k":"\n"}})"},
      {json::write_compact(object_form(s)),
       R"({"appId":"a\"b","currentPlayers":null,"isJoinable":true,"maxPlayers":4,"metadata":{"k":"\n"},"sessionId":"s","status":null})"},
      {record_text(MatchJoinedPayload{}), R"({"sessionId":null,"beaconId":null})"},
  };
  // These cases have no label; a failure is recognised by the two texts it prints.
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

}  // namespace
}  // namespace tovren::local_server
