/*
 * Runs whole syncs against a fake p4 and checks the events they send to a recording app. Each case
 * scripts the client's two output streams and exit code, runs the sync, then sorts the recorded
 * events by stream before comparing, since the streams may interleave. Further tests look at the
 * command line and at paths refused before anything starts.
 */
#include "p4/p4_sync.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_p4.hpp"
#include "json/writer.hpp"
#include "support/recording_app.hpp"

namespace tovren::p4 {
namespace {

using fakes::FakeP4;
using tovren::testing::RecordingApp;
using Args = std::vector<std::string>;

// Builds the expected text with the same conversion and writer as the records' JSON test, so these
// tests are about field values and not format. The app id is fixed, so syncs compared with it must
// run as "game-1".
std::string payload(std::string line, std::uint64_t files, bool done = false,
                    std::optional<std::string> error = std::nullopt) {
  return json::write_compact(to_json(P4SyncProgressPayload{"game-1", std::move(line), files, done, std::move(error)}));
}

// What one sync sent, as JSON text sorted by origin. With no events at all, final_event stays
// empty and matches no expected outcome.
struct SyncEvents {
  std::vector<std::string> from_output;
  std::vector<std::string> from_errors;
  std::string final_event;
};

// Standard-output and standard-error events interleave freely; each stream keeps its order and
// the final event must come last.
SyncEvents split_events(const RecordingApp& emitter) {
  SyncEvents split;
  auto events = emitter.events();
  // The last event is set apart by position, before its content is looked at. Among the others, a
  // file count of 0 marks an error line, because counting starts at 1 with the first output line:
  // the blank second line in the first case below already carries 2.
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "p4-sync-progress");
    const std::string& text = events[i].payload;
    if (i + 1 == events.size()) split.final_event = text;
    else if (text.find(R"("filesCompleted":0,"isDone":false)") != std::string::npos) split.from_errors.push_back(text);
    else split.from_output.push_back(text);
  }
  return split;
}

// Both the script for the fake client and the events it must lead to. The two event lists are
// compared separately, so a case promises no order between them.
struct SyncCase {
  const char* name;
  int exit_code;
  std::string out;
  std::string err;
  std::vector<std::string> output_events;
  std::vector<std::string> error_events;
  std::string final_event;
};

// In the first case the output lines count 1, 2 and 3: the path, the blank line and the last line,
// whose outer spaces are kept. The line with invalid UTF-8 between them is neither sent nor
// counted. Error lines follow other rules: they are trimmed, and blank or undecodable ones vanish,
// so one of four remains.
TEST(P4Sync, EventsForEveryLineThenTheOutcome) {
  const std::string up_to_date = "//game/main/... - file(s) up-to-date.";
  const std::vector<SyncCase> cases = {
      {"exit 0, blank output lines count, bad UTF-8 and blank error lines are dropped", 0,
       "//game/a.txt#3 - updating /w/a.txt\n\n\xFF\xFE bad\r\n  //game/b.txt#1 - added  \n",
       "  warning: clobber  \n\n \t\nbad \xC3\n",
       {payload("//game/a.txt#3 - updating /w/a.txt", 1), payload("", 2), payload("  //game/b.txt#1 - added  ", 3)},
       {payload("warning: clobber", 0)},
       payload("Sync complete! (3 files processed)", 3, true)},
      {"already up to date with a failing exit code", 1, "", up_to_date + "\n",
       {},
       {payload(up_to_date, 0)},
       payload("Sync complete! (0 files processed)", 0, true)},
      {"failing exit code, nothing on standard error", 1, "//game/a.txt#1 - added\n", "",
       {payload("//game/a.txt#1 - added", 1)},
       {},
       payload("Sync completed with warnings or errors.", 1, true, "Non-zero exit status during sync")},
      {"failing exit code with a real error", 1, "", up_to_date + "\nRequest too large.\n",
       {},
       {payload(up_to_date, 0), payload("Request too large.", 0)},
       payload("Sync error: " + up_to_date + "\nRequest too large.", 0, true, up_to_date + "\nRequest too large.")},
  };
  for (const SyncCase& c : cases) {
    FakeP4 fake;
    fake.answer("sync", c.exit_code, c.out, c.err);
    RecordingApp emitter;
    // The call succeeds even where the client exits with 1. Once the process has run, its outcome
    // is told by the final event, not by the return value.
    EXPECT_TRUE(run_p4_sync(emitter, "game-1", "ssl:p:1666", "alice", "alice_ws", "//game/main/...")) << c.name;
    const SyncEvents events = split_events(emitter);
    EXPECT_EQ(events.from_output, c.output_events) << c.name;
    EXPECT_EQ(events.from_errors, c.error_events) << c.name;
    EXPECT_EQ(events.final_event, c.final_event) << c.name;
  }
}

// No path at all means "...", but an empty string is passed on as an empty argument and does not
// fall back to that default. A revision suffix is handed over unchanged.
TEST(P4Sync, ArgumentsAndInput) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "..."},
      {"", ""},
      {"//game/main/...@1234", "//game/main/...@1234"},
  };
  for (const auto& [sync_path, path_argument] : cases) {
    FakeP4 fake;
    fake.answer("sync", 0);
    RecordingApp emitter;
    ASSERT_TRUE(run_p4_sync(emitter, "game-1", "ssl:p:1666", "alice", "alice_ws", sync_path));
    EXPECT_EQ(fake.calls(), (std::vector<Args>{{"-v", "net.tcptimeout=60", "-p", "ssl:p:1666", "-u", "alice", "-c",
                                                "alice_ws", "sync", path_argument}}));
    // A sync must not sit waiting for typed input that nobody can give.
    EXPECT_EQ(fake.input_source("sync"), "/dev/null");
  }
}

// The check looks at the leading dash, so "--" is refused along with real options. No event is
// sent either, which leaves the returned error as the only report.
TEST(P4Sync, PathThatLooksLikeAnOptionIsRefused) {
  for (const std::string path : {"-f", "-n//game/...", "--"}) {
    FakeP4 fake;
    RecordingApp emitter;
    EXPECT_EQ(run_p4_sync(emitter, "game-1", "p", "u", "c", path), std::unexpected("Invalid sync path: " + path));
    EXPECT_TRUE(fake.calls().empty()) << path;
    EXPECT_TRUE(emitter.events().empty()) << path;
  }
}

}  // namespace
}  // namespace tovren::p4
