/*
 * Feeds canned p4 output straight to the two parsers and to the depot path helper, so no process
 * is involved. Each table row pairs a piece of text with the complete list of records it must
 * give, which pins what is dropped as well as what is read. Rows are independent, and their name
 * or input is printed when a comparison fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "p4/p4_queries.hpp"
#include "print_records.hpp"

namespace tovren::p4 {
namespace {

// The expected records list client, owner, host, root, stream and description in that order. Only
// the stream can be absent; other fields that were not seen are empty strings.
struct WorkspaceCase {
  const char* name;
  std::string output;
  std::vector<P4Workspace> expected;
};

// A client tag closes the record before it, and fields gathered before the first client go to that
// first one: "early" and "h0" land in "first", while "second" starts blank. When a tag repeats on
// one line, its occurrences are removed and the rest is trimmed, so "  ... Root two ... Root
// three  " becomes "two  three" with both inner spaces kept.
TEST(P4WorkspaceParser, ReadsTaggedRecords) {
  const std::vector<WorkspaceCase> cases = {
      {"no workspaces", "", {}},
      {"one full record",
       "... client dev_main\n... Update 1700000000\n... Owner alice\n... Host box1\n... Root /home/a/ws\n"
       "... Stream //game/main\n... Description Main line\n\n",
       {{"dev_main", "alice", "box1", "/home/a/ws", "//game/main", "Main line"}}},
      {"no stream line leaves stream absent, CRLF lines",
       "... client a\r\n... Owner o\r\n... Root r\r\n",
       {{"a", "o", "", "r", std::nullopt, ""}}},
      {"tags before the first client fill the first workspace",
       "... Owner early\n... Host h0\n... client first\n... client second\n",
       {{"first", "early", "h0", "", std::nullopt, ""}, {"second", "", "", "", std::nullopt, ""}}},
      {"a tag without a value matches nothing and the default stays",
       "... client c\n... Host \n... Description \n",
       {{"c", "", "", "", std::nullopt, ""}}},
      {"continuation lines of a long description are ignored",
       "... client c\n... Description first line\nsecond line\n... Options allwrite\n",
       {{"c", "", "", "", std::nullopt, "first line"}}},
      {"a repeated tag overwrites, every occurrence of the tag is cut out",
       "... client c\n... Root one\n  ... Root two ... Root  three  \n",
       {{"c", "", "", "two  three", std::nullopt, ""}}},
      {"fields of a record without a client are dropped",
       "... Owner lonely\n... Host h\n",
       {}},
      {"tags are case-sensitive", "... Client upper\n... client lower\n... owner x\n",
       {{"lower", "", "", "", std::nullopt, ""}}},
  };
  for (const WorkspaceCase& c : cases) EXPECT_EQ(parse_p4_workspaces(c.output), c.expected) << c.name;
}

// The expected records list number, date, user, client and description in that order.
struct ChangelistCase {
  const char* name;
  std::string output;
  std::vector<P4Changelist> expected;
};

// A head line closes the open record even when its number is unusable. That is why the text after
// "Change x5" or after the twenty-digit number, which is too large to parse, is lost instead of
// joining the previous change. One sign is accepted, so "+8" gives 8 and "-2" stays negative, but
// "+-1" is refused. Description lines are trimmed, blank ones skipped, and the rest joined with a
// line feed.
TEST(P4ChangelistParser, ReadsHeadAndDescriptionLines) {
  const std::vector<ChangelistCase> cases = {
      {"empty output", "", {}},
      {"two changes with descriptions",
       "Change 42 on 2024/05/01 by alice@ws_a *pending*\n\n\tFix the build\n\n\tand the tests\n\n"
       "Change 41 on 2024/04/30 by bob@ws_b\n\n\tFirst\n",
       {{42, "2024/05/01", "alice", "ws_a", "Fix the build\nand the tests"}, {41, "2024/04/30", "bob", "ws_b", "First"}}},
      {"description lines before the first change are dropped",
       "\tstray\nnoise\nChange 7 on d by u@c\n\tkept\n",
       {{7, "d", "u", "c", "kept"}}},
      {"user without an at sign, client after a second at sign cut off",
       "Change 1 on d by loner\nChange 2 on d by u@c@x\n",
       {{1, "d", "loner", "", ""}, {2, "d", "u", "c", ""}}},
      {"a number that does not parse closes the record before it and opens none",
       "Change 5 on d by u@c\n\tfive\nChange x5 on d by u@c\n\tlost\nChange 4 on d by u@c\n\tfour\n",
       {{5, "d", "u", "c", "five"}, {4, "d", "u", "c", "four"}}},
      {"fewer than six words yields no record",
       "Change 5 on d by\n\tlost\n",
       {}},
      {"a line starting with a blank is a description line",
       "Change 3 on d by u@c\n Change 9 on d by v@e\n",
       {{3, "d", "u", "c", "Change 9 on d by v@e"}}},
      {"signed numbers and overflow",
       "Change +8 on d by u@c\nChange -2 on d by u@c\nChange 99999999999999999999 on d by u@c\n\tx\n"
       "Change +-1 on d by u@c\n",
       {{8, "d", "u", "c", ""}, {-2, "d", "u", "c", ""}}},
      {"CRLF line endings", "Change 10 on d by u@c\r\n\tdesc\r\n", {{10, "d", "u", "c", "desc"}}},
      {"without ' on ' a line is description text",
       "Change 12 on 2024/01/01 by u@c\nChange 11 of d by v@e\n",
       {{12, "2024/01/01", "u", "c", "Change 11 of d by v@e"}}},
  };
  for (const ChangelistCase& c : cases) EXPECT_EQ(parse_p4_changelists(c.output), c.expected) << c.name;
}

// Fields are taken by position: word 2 is the number, word 4 the date and word 6 the user and
// client. Here these are "10", "2024/01/01" and "u@c", although "on" and "by" come later as words
// 7 and 8.
TEST(P4ChangelistParser, WordsThreeAndFiveAreNotTested) {
  // " on " and " by " must appear somewhere, but not necessarily as words 3 and 5.
  const auto parsed = parse_p4_changelists("Change 10 at 2024/01/01 via u@c on by x\n");
  // Stops the test before parsed[0] would read from an empty vector.
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0], (P4Changelist{10, "2024/01/01", "u", "c", ""}));
}

// Trailing slashes are stripped before "/..." is added, so "//depot/main///" does not end up with
// four slashes in a row. A path that already ends in three dots is left alone. A revision such as
// "@123" gets no special treatment, and an empty path becomes "/...".
TEST(P4ChangelistPath, EndsInThreeDots) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"//depot/main", "//depot/main/..."},
      {"//depot/main/", "//depot/main/..."},
      {"//depot/main///", "//depot/main/..."},
      {"//depot/main/...", "//depot/main/..."},
      {"//depot/main@123", "//depot/main@123/..."},
      {"...", "..."},
      {"", "/..."},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(changelist_depot_path(path), expected) << path;
}

}  // namespace
}  // namespace tovren::p4
