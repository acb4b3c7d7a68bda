/*
 * Checks the record kept for an installed game: which JSON shapes are read, which are refused and
 * with what words, and how the record is written back. As in a round trip, each input goes through
 * parser, reader and compact writer, and the result is compared as text. The last test fixes the
 * indented form.
 */
#include "settings/installed_game_info.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace tovren::settings {
namespace {

// Returns the rewritten record, the reader's bare message or a prefixed parser message, so one
// comparison serves accepted and refused input alike.
std::string outcome(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return "parse error: " + parsed.error().text();
  auto info = read_installed_game_info(*parsed);
  if (!info) return info.error().message;
  return json::write_compact(to_json(*info));
}

// The keys stand in the order in which the writer puts them and without spaces, so the same text
// serves as input and as expected output.
const std::string record =
    R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z"})";

TEST(InstalledGameInfo, ReadsObjectsAndTheArrayForm) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // An array is read by position and must have exactly 7 elements. The optional incomplete field
  // has no place there, so an eighth element is a length error. In an object the key order is
  // free, and unknown keys such as sizeBytes are accepted but not written back. A null incomplete
  // counts as absent and is left out, while the seven required fields refuse null.
  const std::vector<Case> cases = {
      {record, record},
      {R"({"installedAt":"2024-02-29T12:00:00Z","executablePath":"/g/a/run","installDir":"/g/a","buildNumber":42,"version":"1.2","channel":"c","appId":"a"})",
       record},
      {R"({"sizeBytes":42,"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z","more":{"x":[1]}})",
       record},
      {R"(["a","c","1.2",42,"/g/a","/g/a/run","2024-02-29T12:00:00Z"])", record},
      {R"(["a","c","1.2",42,"/g/a","/g/a/run"])", "invalid length 6, expected struct InstalledGameInfo with 7 elements"},
      {R"(["a","c","1.2",42,"/g/a","/g/a/run","t","x"])",
       "invalid length 8, expected struct InstalledGameInfo with 7 elements"},
      {R"(["a","c","1.2","42","/g/a","/g/a/run","t"])", "invalid type: string \"42\", expected i64"},
      {R"({"appId":"","channel":"","version":"","buildNumber":-1,"installDir":"","executablePath":"","installedAt":""})",
       R"({"appId":"","channel":"","version":"","buildNumber":-1,"installDir":"","executablePath":"","installedAt":""})"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42.0})", "invalid type: floating point `42.0`, expected i64"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":"42"})", "invalid type: string \"42\", expected i64"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":null})", "invalid type: null, expected i64"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":1,"installDir":"/g","executablePath":"/g/x","installedAt":null})",
       "invalid type: null, expected a string"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":1,"installDir":"/g","executablePath":"/g/x"})",
       "missing field `installedAt`"},
      {R"({"channel":"c"})", "missing field `appId`"},
      {R"({"appId":"a","appId":"a"})", "duplicate field `appId`"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z","incomplete":"stopped"})",
       R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z","incomplete":"stopped"})"},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z","incomplete":null})",
       record},
      {R"({"appId":"a","channel":"c","version":"1.2","buildNumber":42,"installDir":"/g/a","executablePath":"/g/a/run","installedAt":"2024-02-29T12:00:00Z","incomplete":3})",
       "invalid type: integer `3`, expected a string"},
      {"null", "invalid type: null, expected struct InstalledGameInfo"},
      {R"("a")", "invalid type: string \"a\", expected struct InstalledGameInfo"},
  };
  // A wrong type wins over a missing field: the records that stop after a bad buildNumber report
  // the number, not the absent installDir. If several fields are missing, the first in record
  // order is named, so a record with only a channel reports appId. Empty texts and a negative
  // build number are accepted.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

TEST(InstalledGameInfo, FileFormIsNineLines) {
  // The values are given by position, so they have to follow the order in which the struct
  // declares its fields. The last one is the absent incomplete value.
  InstalledGameInfo info{"a", "c", "1.2", -7, "/g/a", "/g/a/run", "2024-02-29T12:00:00Z", std::nullopt};
  // Seven fields and two braces make the nine lines. An absent incomplete adds no line, not even a
  // null one.
  EXPECT_EQ(json::write_pretty(to_json(info)),
            "{\n  \"appId\": \"a\",\n  \"channel\": \"c\",\n  \"version\": \"1.2\",\n  \"buildNumber\": -7,\n"
            "  \"installDir\": \"/g/a\",\n  \"executablePath\": \"/g/a/run\",\n"
            "  \"installedAt\": \"2024-02-29T12:00:00Z\"\n}");
}

}  // namespace
}  // namespace tovren::settings
