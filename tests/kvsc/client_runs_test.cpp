/*
 * Runs the kvsc operations info, sync and changes against a fake client script and checks both
 * directions: the arguments, working folder and streams the client gets, and the reply or error
 * text the caller gets. An Operation is one call with its parameters bound, so that tables can
 * treat the three alike. write_fake_kvsc must come first, as it fixes the answer and names the
 * log; read_runs then shows what was started and how often.
 */
#include "kvsc/client_runs.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fake_kvsc.hpp"
#include "json/writer.hpp"

namespace tovren::kvsc {
namespace {

using namespace testing;

const std::string info_json =
    R"({"workspaceId":"w1","depotId":"d1","serverUrl":"http://kv","lastSyncRev":7,"root":"/ws","isGodotProject":true,)"
    R"("trackedFilesCount":3,"unknown":1})";
// What info_json becomes once read and written again: the unknown key is gone, and
// godotProjectName, which the client left out, appears as null.
const std::string info_reply =
    R"({"workspaceId":"w1","depotId":"d1","serverUrl":"http://kv","lastSyncRev":7,"root":"/ws","isGodotProject":true,)"
    R"("godotProjectName":null,"trackedFilesCount":3})";
// Already in the exact form the reply is written in, so it serves both as client output and as
// expected reply.
const std::string sync_json = R"({"depotId":"d1","fromRevision":1,"toRevision":2,"downloads":[],"deletes":["gone"]})";
const std::string changes_json =
    R"([{"id":5,"revision":5,"username":"ann","description":"d","submittedAt":"2024-01-01T00:00:00Z"}])";

// One run of an operation against a fake client: its reply as compact JSON or "error: …".
using Operation = std::function<std::string(std::string_view dir, const std::optional<std::string>& cli, const KvscSearchPlaces&)>;

// Turns a record or an error into one string, so that a table needs a single expected text for
// either outcome.
template <typename Record>
std::string reply_text(const std::expected<Record, std::string>& result) {
  return result ? json::write_compact(to_json(*result)) : "error: " + result.error();
}

Operation info() {
  return [](std::string_view dir, const std::optional<std::string>& cli, const KvscSearchPlaces& places) {
    return reply_text(read_kvsc_workspace_info(dir, cli, places));
  };
}
Operation sync(std::optional<std::int64_t> revision) {
  // Holds the revision by value, because the returned Operation is called after this function has
  // ended.
  return [revision](std::string_view dir, const std::optional<std::string>& cli, const KvscSearchPlaces& places) {
    return reply_text(run_kvsc_sync(dir, revision, cli, places));
  };
}
Operation changes(std::uint64_t limit) {
  return [limit](std::string_view dir, const std::optional<std::string>& cli, const KvscSearchPlaces& places) {
    return reply_text(list_kvsc_changes(dir, limit, cli, places));
  };
}

// expected_args leaves out the program itself, since the script logs only the arguments that
// follow it.
struct RunCase {
  const char* name;
  Operation operation;
  FakeAnswer answer;
  std::vector<std::string> expected_args;
  std::string expected;
};

TEST(KvscClientRuns, ArgumentsRepliesAndErrors) {
  // The exit code decides which stream counts. On failure the trimmed error output is the message,
  // even if standard output holds a valid reply, and the exit code is named only when that text is
  // blank. On success the error output is ignored, and a reply that does not parse is quoted
  // untrimmed. A client killed by signal 9 is reported as 128 + 9 = 137, and a byte that is not
  // valid UTF-8 is replaced by U+FFFD, the bytes EF BF BD.
  const RunCase cases[] = {
      {"info reads the record", info(), {.stdout_text = info_json + "\n"}, {"info", "--json"}, info_reply},
      {"sync without a revision", sync(std::nullopt), {.stdout_text = sync_json}, {"sync", "--json"}, sync_json},
      {"sync to a negative revision", sync(-5), {.stdout_text = sync_json}, {"sync", "--json", "-5"}, sync_json},
      {"sync to revision 0", sync(0), {.stdout_text = sync_json}, {"sync", "--json", "0"}, sync_json},
      {"changes with the default limit", changes(20), {.stdout_text = changes_json}, {"changes", "--limit", "20", "--json"},
       R"([{"id":5,"depotId":null,"revision":5,"username":"ann","description":"d","submittedAt":"2024-01-01T00:00:00Z","filesCount":null}])"},
      {"changes with limit 0 and the largest limit", changes(18446744073709551615u), {.stdout_text = "[]"},
       {"changes", "--limit", "18446744073709551615", "--json"}, "[]"},
      {"error output alone, trimmed", sync(std::nullopt),
       {.stdout_text = sync_json, .stderr_text = "   workspace is locked\n", .exit_code = 2}, {"sync", "--json"},
       "error: workspace is locked"},
      {"error output with invalid UTF-8", info(), {.stderr_text = "bad \xFF byte", .exit_code = 1}, {"info", "--json"},
       "error: bad \xEF\xBF\xBD byte"},
      {"silent failure of info", info(), {.stderr_text = " \n\t", .exit_code = 3}, {"info", "--json"},
       "error: kvsc info exited with code 3"},
      {"killed by a signal", changes(1), {.exit_code = 128 + 9}, {"changes", "--limit", "1", "--json"},
       "error: kvsc changes exited with code 137"},
      {"nothing printed", info(), {}, {"info", "--json"},
       "error: Failed to parse kvsc info JSON: EOF while parsing a value at line 1 column 0 (raw output: )"},
      {"a second line after the document", sync(std::nullopt), {.stdout_text = sync_json + "\ndone\n"}, {"sync", "--json"},
       "error: Failed to parse kvsc sync JSON: trailing characters at line 2 column 1 (raw: " + sync_json + "\ndone\n)"},
      {"raw output untrimmed, error output ignored on success", changes(20),
       {.stdout_text = "  {}\n", .stderr_text = "warning"}, {"changes", "--limit", "20", "--json"},
       "error: Failed to parse kvsc changes JSON: invalid type: map, expected a sequence at line 1 column 2 (raw:   {}\n)"},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the log empty at the start, which the count of exactly one
    // run below relies on.
    TempDir root;
    const auto workspace = root / "workspace";
    std::filesystem::create_directories(workspace);
    const auto cli = write_fake_kvsc(root / "tools/kvsc", root / "runs.log", c.answer);
    const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};

    EXPECT_EQ(c.operation(workspace.string(), cli.string(), places), c.expected) << c.name;
    const auto runs = read_runs(root / "runs.log");
    // A configured client is started once, without the --version probe that one found on PATH
    // gets.
    ASSERT_EQ(runs.size(), 1u) << c.name;
    // Follows the order in which the script writes its record: folder, process group, streams,
    // then one line per argument. A new field in the script must be added here at the same place.
    std::vector<std::string> expected_log = {"cwd=" + workspace.string(), "group=inherited",
                                             "stdin=/dev/null stdout=pipe:"};
    for (const auto& arg : c.expected_args) expected_log.push_back("arg=" + arg);
    ASSERT_EQ(runs[0].size(), expected_log.size()) << c.name;
    // Compares only the start of each line, because the pipe's name goes on with a number that
    // differs from run to run.
    for (std::size_t i = 0; i < expected_log.size(); ++i)
      EXPECT_TRUE(runs[0][i].starts_with(expected_log[i])) << c.name << ": " << runs[0][i];
  }
}

TEST(KvscClientRuns, FailuresBeforeTheClientRuns) {
  TempDir root;
  const auto cli = write_fake_kvsc(root / "tools/kvsc", root / "runs.log", {.stdout_text = sync_json});
  // The fixed places and PATH both point into the temporary folder, where no bin folder exists.
  // The fake in tools can thus be reached only through its configured path, and the last two cases
  // find no client.
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
  ScopedEnv path("PATH", (root / "bin").string());
  const std::string missing = (root / "no-such-folder").string();
  const std::string not_found =
      "error: TovrenSourceControl CLI (kvsc) not found. Please install or specify its path in settings.";
  // The working folder is missing in all cases, yet the last two report the client as not found,
  // so the client is looked up before the folder matters. A configured path that does not exist
  // ends in the same message as no path at all.
  const struct {
    const char* name;
    Operation operation;
    std::optional<std::string> cli;
    std::string expected;
  } cases[] = {
      {"info in a missing folder", info(), cli.string(),
       "error: Failed to execute kvsc info: No such file or directory (os error 2)"},
      {"sync in a missing folder", sync(1), cli.string(),
       "error: Failed to execute kvsc sync: No such file or directory (os error 2)"},
      {"changes in a missing folder", changes(20), cli.string(),
       "error: Failed to execute kvsc changes: No such file or directory (os error 2)"},
      {"no client anywhere", sync(1), std::nullopt, not_found},
      {"configured client missing, none elsewhere", changes(20), (root / "nothing").string(), not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.operation(missing, c.cli, places), c.expected) << c.name;
  }
  // The fake creates its log on its first run, so no log means it was never started, not even for
  // a probe.
  EXPECT_FALSE(std::filesystem::exists(root / "runs.log"));
}

// Without a configured path the client found on PATH is started twice per operation, first with
// --version and then with the real command. The fake answers the probe with its sync reply as
// well, so the probe does not insist on version text.
TEST(KvscClientRuns, ClientOnTheSearchPathIsProbedBeforeEachRun) {
  TempDir root;
  const auto workspace = root / "workspace";
  std::filesystem::create_directories(workspace);
  write_fake_kvsc(root / "bin/kvsc", root / "runs.log", {.stdout_text = sync_json});
  ScopedEnv path("PATH", (root / "bin").string());
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};

  EXPECT_EQ(reply_text(run_kvsc_sync(workspace.string(), std::nullopt, std::nullopt, places)), sync_json);
  const auto runs = read_runs(root / "runs.log");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].back(), "arg=--version");
  EXPECT_EQ(runs[1].front(), "cwd=" + workspace.string());
  // --json is the last argument because no revision was given; a revision would follow it.
  EXPECT_EQ(runs[1].back(), "arg=--json");
}

}  // namespace
}  // namespace tovren::kvsc
