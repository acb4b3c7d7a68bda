/*
 * Runs the workspace and changelist queries against a fake p4 that replies with a chosen exit code
 * and text and remembers how it was called. The tests look at both ends: the argument list that
 * reached the client, and the records or error made from its answer. The two queries treat a
 * failing exit code differently, and a refused path must start no process at all.
 */
#include "p4/p4_queries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_p4.hpp"
#include "print_records.hpp"

namespace tovren::p4 {
namespace {

using fakes::FakeP4;
using Args = std::vector<std::string>;

// These global options have to come before the command name on a p4 command line, which is why the
// tests append the command to them. Calls are compared as whole lists, so order matters.
const Args SHARED = {"-v", "net.tcptimeout=5", "-v", "net.maxwait=5", "-p", "host:1666", "-u", "bob"};

// Appends to a copy, because SHARED serves several tests.
Args shared_with(std::initializer_list<std::string> more) {
  Args args = SHARED;
  args.insert(args.end(), more);
  return args;
}

TEST(P4Workspaces, ListsTheUsersWorkspaces) {
  FakeP4 fake;
  fake.answer("clients", 0, "... client bob_ws\n... Owner bob\n... Root /w\n\n... client bob_2\n");
  const auto workspaces = list_p4_workspaces("host:1666", "bob");
  ASSERT_TRUE(workspaces) << workspaces.error();
  EXPECT_EQ(*workspaces, (std::vector<P4Workspace>{{"bob_ws", "bob", "", "/w", std::nullopt, ""},
                                                   {"bob_2", "", "", "", std::nullopt, ""}}));
  EXPECT_EQ(fake.calls(), (std::vector<Args>{shared_with({"-ztag", "clients", "-u", "bob"})}));
  // With the null device as input, a client that asks for something reads end of file instead of
  // waiting for an answer.
  EXPECT_EQ(fake.input_source("clients"), "/dev/null");
}

// The records on standard output are discarded once the exit code is not zero, even though they
// would parse. The error text is trimmed, and an empty one still fails, leaving just the prefix.
TEST(P4Workspaces, AnyFailingExitCodeFails) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"... client ignored\n", " Perforce password (P4PASSWD) invalid or unset.\n",
       "p4 clients error: Perforce password (P4PASSWD) invalid or unset."},
      {"... client ignored\n", "", "p4 clients error: "},
  };
  for (const auto& [out, err, expected] : cases) {
    FakeP4 fake;
    fake.answer("clients", 1, out, err);
    EXPECT_EQ(list_p4_workspaces("host:1666", "bob"), std::unexpected(expected));
  }
}

// The second limit is the largest 64-bit unsigned value. It must reach the command line with all
// its digits, which a detour through a signed or narrower type would spoil.
TEST(P4Changelists, QueriesUnderTheDepotPath) {
  struct Case {
    std::string depot_path;
    std::uint64_t limit;
    Args expected_args;
  };
  const std::vector<Case> cases = {
      {"//game/main/", 10, shared_with({"-c", "ws", "changes", "-m", "10", "-l", "//game/main/..."})},
      {"//game/...", 18446744073709551615ull,
       shared_with({"-c", "ws", "changes", "-m", "18446744073709551615", "-l", "//game/..."})},
  };
  for (const Case& c : cases) {
    FakeP4 fake;
    fake.answer("changes", 0, "Change 5 on 2024/02/03 by bob@ws\n\n\tTidy up\n");
    const auto changes = get_p4_changelists("host:1666", "bob", "ws", c.depot_path, c.limit);
    ASSERT_TRUE(changes) << changes.error();
    EXPECT_EQ(*changes, (std::vector<P4Changelist>{{5, "2024/02/03", "bob", "ws", "Tidy up"}}));
    EXPECT_EQ(fake.calls(), (std::vector<Args>{c.expected_args}));
  }
}

// Unlike the workspace query, this one needs an explanation before it fails. With " \n" on
// standard error nothing is left after trimming, so the parsed change is returned despite exit
// code 1.
TEST(P4Changelists, FailingExitCodeFailsOnlyWithAnExplanation) {
  const std::string out = "Change 9 on d by u@c\n";
  const std::vector<std::tuple<std::string, std::expected<std::vector<P4Changelist>, std::string>>> cases = {
      {" \n", std::vector<P4Changelist>{{9, "d", "u", "c", ""}}},
      {"  //game/x - no such file(s).\n", std::unexpected(std::string("p4 changes error: //game/x - no such file(s)."))},
  };
  for (const auto& [err, expected] : cases) {
    FakeP4 fake;
    fake.answer("changes", 1, out, err);
    EXPECT_EQ(get_p4_changelists("p", "u", "c", "//game/x", 10), expected);
  }
}

// A leading dash would make p4 read the path as an option, so the query is refused before a
// process starts.
TEST(P4Changelists, DepotPathThatLooksLikeAnOptionIsRefused) {
  for (const std::string path : {"-m", "-s//depot/..."}) {
    FakeP4 fake;
    EXPECT_EQ(get_p4_changelists("host:1666", "bob", "ws", path, 10), std::unexpected("Invalid depot path: " + path));
    EXPECT_TRUE(fake.calls().empty()) << path;
  }
}

}  // namespace
}  // namespace tovren::p4
