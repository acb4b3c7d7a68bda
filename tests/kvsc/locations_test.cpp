/*
 * Checks which program the two searches settle on when several candidates exist at once. A table
 * row puts fake programs at some of the places below a fresh FakeMachine, runs the search, and
 * expects the earliest place in the order to win; each row usually also fills a later place, so a
 * swapped order shows up. The other tests cover what the tables cannot: files that are no
 * programs, unset variables, a failing client on PATH and a configured bare name.
 */
#include "kvsc/locations.hpp"

#include <gtest/gtest.h>

#include "fake_kvsc.hpp"

namespace tovren::kvsc {
namespace {

using namespace testing;

// A machine below a temp folder: the fixed folders, LOCALAPPDATA and USERPROFILE all inside it,
// and a PATH holding only its own bin folder.
struct FakeMachine {
  // Stays the first member: the search places and the PATH value below are built from its path,
  // and members are initialised in the order they are declared.
  TempDir root;
  KvscSearchPlaces places{
      .fixed = platform::FixedLocations::under(root.path()),
      .local_app_data = (root.path() / "appdata").string(),
      .user_profile = (root.path() / "profile").string(),
  };
  ScopedEnv path{"PATH", (root.path() / "bin").string()};

  std::filesystem::path tool_folder() const { return places.fixed.data_root / "TovrenSourceControl"; }
  // Puts a runnable fake at a path below the root and returns its full path. The fakes of one
  // machine share a single log.
  std::filesystem::path program(const std::string& relative) const {
    auto file = root.path() / relative;
    write_fake_kvsc(file, root.path() / "runs.log");
    return file;
  }
};

struct CandidateCase {
  const char* name;
  std::vector<std::string> programs;  // below the root
  std::optional<std::string> custom;  // "{root}" stands for the root folder
  std::string expected;               // below the root, "kvsc" for the bare name, "" for none
};

// Replaces the first marker only, which is enough for a table that uses it once per path. Text
// without the marker comes back unchanged, and the 6 is the length of "{root}".
std::string with_root(std::string text, const std::filesystem::path& root) {
  if (auto at = text.find("{root}"); at != std::string::npos) text.replace(at, 6, root.string());
  return text;
}

const std::string release = "home/Data/TovrenSourceControl/target/release/kvsc";
const std::string debug = "home/Data/TovrenSourceControl/target/debug/kvsc";
const std::string plain = "home/Data/TovrenSourceControl/kvsc";
const std::string app_data = "appdata/TovrenSourceControl/kvsc";
const std::string cargo = "profile/.cargo/bin/kvsc";

TEST(KvscLocations, ClientCandidatesInOrder) {
  // From the third row on, the order is read off by leaving out the winner of the row before. The
  // program my/kvsc/x is there only to make my/kvsc a folder, so a configured path that exists but
  // is no file falls through to the release build, as a missing one falls through to the plain
  // file.
  const CandidateCase cases[] = {
      {"configured path first", {"my/kvsc", release, plain}, "{root}/my/kvsc", "my/kvsc"},
      {"configured path trimmed", {"my/kvsc", release}, " \t{root}/my/kvsc \n", "my/kvsc"},
      {"configured folder passed over", {"my/kvsc/x", release}, "{root}/my/kvsc", release},
      {"configured missing file passed over", {plain}, "{root}/missing", plain},
      {"release build before the plain file", {release, debug, plain}, std::nullopt, release},
      {"debug build next", {debug, plain, app_data}, std::nullopt, debug},
      {"plain file next", {plain, app_data, cargo}, std::nullopt, plain},
      {"LOCALAPPDATA next", {app_data, cargo}, std::nullopt, app_data},
      {"USERPROFILE cargo folder last of the files", {cargo, "bin/kvsc"}, std::nullopt, cargo},
      {"search path only", {"bin/kvsc"}, std::nullopt, "kvsc"},
      {"nothing anywhere", {}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    for (const auto& program : c.programs) machine.program(program);
    auto found = find_kvsc_cli(c.custom ? std::optional(with_root(*c.custom, machine.root.path())) : std::nullopt,
                               machine.places);
    // The bare name and the empty text are compared as they stand. Joining them to the root would
    // turn "nothing found" into the root folder itself.
    const std::string expected = c.expected.empty() || c.expected == "kvsc"
                                     ? c.expected
                                     : (machine.root.path() / c.expected).string();
    EXPECT_EQ(found.value_or("").string(), expected) << c.name;
  }
}

TEST(KvscLocations, ClientSkipsWhatIsNotAProgram) {
  FakeMachine machine;
  // The right name and a proper script, but mode 0644 has no execute bit, so the search must go
  // on.
  write_file(machine.root.path() / release, "#!/bin/sh\n", 0644);
  // A folder usually carries execute bits, so a test of the permission alone would accept this
  // one.
  std::filesystem::create_directories(machine.root.path() / debug);
  machine.program(cargo);
  machine.places.local_app_data.reset();
  EXPECT_EQ(find_kvsc_cli(std::nullopt, machine.places), machine.root.path() / cargo);
}

TEST(KvscLocations, UnsetVariablesSkipTheirCandidates) {
  FakeMachine machine;
  machine.program(app_data);
  machine.program(cargo);
  machine.program("appdata/TovrenSourceControl/TovrenSourceControl");
  // The programs below appdata stay on disk. Only the variable is gone, so finding one of them
  // would mean the search got the folder from somewhere else.
  machine.places.local_app_data.reset();
  EXPECT_EQ(find_kvsc_cli(std::nullopt, machine.places), machine.root.path() / cargo);
  EXPECT_EQ(find_kvsc_gui(std::nullopt, machine.places), std::nullopt);
  machine.places.user_profile.reset();
  // The cargo program is still there too, and the machine's bin folder on PATH holds no client, so
  // nothing is left to find.
  EXPECT_EQ(find_kvsc_cli(std::nullopt, machine.places), std::nullopt);
}

TEST(KvscLocations, BareNameNeedsASuccessfulVersionRun) {
  FakeMachine machine;
  // The file is executable and on PATH, yet exit code 1 from its version run is enough to reject
  // the bare name.
  write_fake_kvsc(machine.root.path() / "bin/kvsc", machine.root.path() / "runs.log", {.exit_code = 1});
  EXPECT_EQ(find_kvsc_cli(std::nullopt, machine.places), std::nullopt);
  const auto runs = read_runs(machine.root.path() / "runs.log");
  // One logged run shows that the candidate was really tried and turned down, not overlooked.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].back(), "arg=--version");
}

TEST(KvscLocations, ConfiguredBareNameIsTheFileInTheCurrentFolder) {
  FakeMachine machine;
  machine.program("work/kvsc");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(machine.root.path() / "work");
  const auto found = find_kvsc_cli("kvsc", machine.places);
  // The current folder belongs to the whole process, so it is put back before the check and later
  // tests start from the usual place.
  std::filesystem::current_path(previous);
  // The "./" matters: a name without a slash would be looked up on PATH when started, and this
  // file is not there.
  EXPECT_EQ(found, std::filesystem::path("./kvsc"));
}

TEST(KvscLocations, GuiCandidatesInOrder) {
  const std::string gui_plain = "home/Data/TovrenSourceControl/TovrenSourceControl";
  const std::string gui_release = "home/Data/TovrenSourceControl/target/release/TovrenSourceControl";
  const std::string gui_desktop =
      "home/Data/TovrenSourceControl/apps/desktop/native/target/release/TovrenSourceControl";
  const std::string gui_app_data = "appdata/TovrenSourceControl/TovrenSourceControl";
  // The order differs from the client's: here the plain file beats the release build. The last row
  // fills the two places that only the client search knows and expects nothing.
  const CandidateCase cases[] = {
      {"configured path first", {"my/gui", gui_plain}, " {root}/my/gui ", "my/gui"},
      {"configured folder passed over", {"my/gui/x", gui_plain}, "{root}/my/gui", gui_plain},
      {"plain file before the release build", {gui_plain, gui_release}, std::nullopt, gui_plain},
      {"release build next", {gui_release, gui_desktop}, std::nullopt, gui_release},
      {"desktop application build next", {gui_desktop, gui_app_data}, std::nullopt, gui_desktop},
      {"LOCALAPPDATA last", {gui_app_data}, std::nullopt, gui_app_data},
      {"never under USERPROFILE nor on the search path",
       {"profile/.cargo/bin/TovrenSourceControl", "bin/TovrenSourceControl"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    FakeMachine machine;
    for (const auto& program : c.programs) machine.program(program);
    auto found = find_kvsc_gui(c.custom ? std::optional(with_root(*c.custom, machine.root.path())) : std::nullopt,
                               machine.places);
    const std::string expected = c.expected.empty() ? "" : (machine.root.path() / c.expected).string();
    EXPECT_EQ(found.value_or("").string(), expected) << c.name;
  }
}

}  // namespace
}  // namespace tovren::kvsc
