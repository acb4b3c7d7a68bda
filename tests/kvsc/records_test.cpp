/*
 * Feeds JSON text to the three record readers and compares either the record, written back as
 * compact JSON, or the error message with one expected string. Writing the record back makes a
 * single comparison cover the values, the key order and the nulls for absent optionals. The error
 * rows fix the full wording and the position, which counts columns from 1 up to the last character
 * read when the error was found.
 */
#include "kvsc/records.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace tovren::kvsc {
namespace {

// Takes the reader as a parameter because the three readers return different record types; to_json
// is then chosen by overload for the type at hand. A failed read is turned into text with the
// prefix "error: ", so a row expecting an error cannot be met by a record.
template <typename Reader>
void expect_reads(Reader read, std::string_view name, std::string_view text, std::string_view expected) {
  auto record = read(text);
  const std::string got = record ? json::write_compact(to_json(*record)) : "error: " + record.error();
  EXPECT_EQ(got, expected) << name;
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;  // compact JSON, or "error: " and the message
};

TEST(KvscRecords, WorkspaceInfo) {
  // The large numbers are the limits of the types: 18446744073709551615 is the highest u64,
  // -9223372036854775808 the lowest i64, and 9223372036854775808 is one more than an i64 holds. A
  // missing key is noticed only at the closing brace, hence column 30 for a text of 30 characters,
  // while a duplicate is noticed at the end of the second key, column 18. Even 12.0 is refused for
  // a revision, because a number written with a fraction counts as floating point whatever its
  // value.
  const Case cases[] = {
      {"keys in any order, unknown key dropped",
       R"({"trackedFilesCount":18446744073709551615,"extra":{"x":1},"root":"/w","isGodotProject":true,)"
       R"("godotProjectName":"Game","lastSyncRev":-9223372036854775808,"serverUrl":"http://s","depotId":"d","workspaceId":"w"})",
       R"({"workspaceId":"w","depotId":"d","serverUrl":"http://s","lastSyncRev":-9223372036854775808,"root":"/w",)"
       R"("isGodotProject":true,"godotProjectName":"Game","trackedFilesCount":18446744073709551615})"},
      {"absent optional is null",
       " \r\n\t{\"workspaceId\":\"w\",\"depotId\":\"d\",\"serverUrl\":\"s\",\"lastSyncRev\":3,\"root\":\"r\","
       "\"isGodotProject\":false,\"trackedFilesCount\":0}\n",
       R"({"workspaceId":"w","depotId":"d","serverUrl":"s","lastSyncRev":3,"root":"r","isGodotProject":false,)"
       R"("godotProjectName":null,"trackedFilesCount":0})"},
      {"missing required key, first in declared order",
       R"({"workspaceId":"w","root":"r"})", "error: missing field `depotId` at line 1 column 30"},
      {"duplicate key", R"({"root":"a","root":"b"})", "error: duplicate field `root` at line 1 column 18"},
      {"null for a required string", R"({"workspaceId":null})",
       "error: invalid type: null, expected a string at line 1 column 19"},
      {"negative count", R"({"trackedFilesCount":-1})",
       "error: invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {"fraction in a revision", R"({"lastSyncRev":12.5})",
       "error: invalid type: floating point `12.5`, expected i64 at line 1 column 19"},
      {"whole number written with a fraction", R"({"lastSyncRev":12.0})",
       "error: invalid type: floating point `12.0`, expected i64 at line 1 column 19"},
      {"revision beyond i64", R"({"lastSyncRev":9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 34"},
      {"not an object", R"("info")", "error: invalid type: string \"info\", expected struct KvscWorkspaceInfo at line 1 column 6"},
      {"text after the document", "{}\nready", "error: trailing characters at line 2 column 1"},
      {"empty output", "", "error: EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) expect_reads(read_workspace_info, c.name, c.text, c.expected);
}

TEST(KvscRecords, SyncResult) {
  // Order is kept, so "b" stays before "a" in the deletes and "z" before "a" in the downloads. A
  // size of -1 passes, unlike a negative tracked file count. An item is complete or refused at its
  // own closing brace: the missing revision is reported at column 40, with the list and the outer
  // object still open. With both lists missing, the one declared first is named.
  const Case cases[] = {
      {"empty lists", R"({"depotId":"d","fromRevision":1,"toRevision":1,"downloads":[],"deletes":[]})",
       R"({"depotId":"d","fromRevision":1,"toRevision":1,"downloads":[],"deletes":[]})"},
      {"items in the client's order, negative size kept",
       R"({"deletes":["b","a"],"downloads":[{"sizeBytes":-1,"revision":4,"path":"z"},{"path":"a","revision":2,"sizeBytes":7,"x":0}],)"
       R"("toRevision":4,"fromRevision":2,"depotId":"d"})",
       R"({"depotId":"d","fromRevision":2,"toRevision":4,"downloads":[{"path":"z","revision":4,"sizeBytes":-1},)"
       R"({"path":"a","revision":2,"sizeBytes":7}],"deletes":["b","a"]})"},
      {"downloads null", R"({"downloads":null})", "error: invalid type: null, expected a sequence at line 1 column 17"},
      {"item not a record", R"({"downloads":[5]})",
       "error: invalid type: integer `5`, expected struct KvscSyncDownloadItem at line 1 column 15"},
      {"item without revision", R"({"downloads":[{"path":"a","sizeBytes":1}]})",
       "error: missing field `revision` at line 1 column 40"},
      {"delete not a string", R"({"deletes":[1]})", "error: invalid type: integer `1`, expected a string at line 1 column 13"},
      {"missing lists", R"({"depotId":"d","fromRevision":1,"toRevision":2})", "error: missing field `downloads` at line 1 column 47"},
  };
  for (const auto& c : cases) expect_reads(read_sync_result, c.name, c.text, c.expected);
}

TEST(KvscRecords, Changelists) {
  // An absent optional and an explicit null give the same record, so both are written back as
  // null. The outer value must be a list: an object is refused before its brace is consumed, which
  // is why that error stands at column 0, while the wrong element in [true] is reported after it
  // has been read, at column 5.
  const Case cases[] = {
      {"empty list", "[]", "[]"},
      {"absent optionals are null",
       R"([{"id":9,"revision":3,"username":"ann","description":"fix","submittedAt":"yesterday"}])",
       R"([{"id":9,"depotId":null,"revision":3,"username":"ann","description":"fix","submittedAt":"yesterday","filesCount":null}])"},
      {"given optionals kept, order kept",
       R"([{"id":2,"depotId":"d","revision":2,"username":"u","description":"","submittedAt":"t","filesCount":5},)"
       R"({"id":1,"depotId":null,"revision":1,"username":"u","description":"","submittedAt":"t","filesCount":null}])",
       R"([{"id":2,"depotId":"d","revision":2,"username":"u","description":"","submittedAt":"t","filesCount":5},)"
       R"({"id":1,"depotId":null,"revision":1,"username":"u","description":"","submittedAt":"t","filesCount":null}])"},
      {"negative file count", R"([{"filesCount":-3}])", "error: invalid value: integer `-3`, expected u64 at line 1 column 17"},
      {"object instead of a list", "{}", "error: invalid type: map, expected a sequence at line 1 column 0"},
      {"element not a record", R"([true])", "error: invalid type: boolean `true`, expected struct KvscChangelist at line 1 column 5"},
  };
  for (const auto& c : cases) expect_reads(read_changelists, c.name, c.text, c.expected);
}

}  // namespace
}  // namespace tovren::kvsc
