/*
 * Checks how launcher settings, per-title state and installed records are kept on disk, looking at
 * file bytes and folder entries as well as at loaded values. The fixture points the config folder
 * into a temporary root, and store() builds a new Store for each use, so the tests rarely keep one
 * alive between steps. The two files follow different rules: loading replaces unreadable settings
 * with the defaults at once, while an unreadable state file stays in place until the next save. In
 * both cases the old bytes go to a ".corrupt" file beside it. Later tests use threads and forked
 * children to check locking, missing read permission and sudden death during a save.
 */
#include "settings/store.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

#include "json/writer.hpp"
#include "platform/os_error.hpp"
#include "settings/store_fixtures.hpp"

namespace tovren::settings {
namespace {

using testing::fake_environment;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

class StoreTest : public ::testing::Test {
 protected:
  // Only the config folder lies under the temporary root. /srv/data and "tester" turn up again as
  // text in the expected default settings.
  platform::UserEnvironment environment() const {
    return fake_environment({{"XDG_CONFIG_HOME", (m_root.path() / "config").string()},
                             {"XDG_DATA_HOME", "/srv/data"},
                             {"P4USER", "tester"}});
  }
  Store store() const { return Store(environment()); }
  std::filesystem::path data_dir() const { return m_root.path() / "config" / "TovrenGames"; }
  std::filesystem::path settings_file() const { return data_dir() / "settings.json"; }
  std::filesystem::path states_file() const { return data_dir() / "apps_state.json"; }
  std::string default_settings_text() const {
    return json::write_pretty(to_json(default_launcher_settings(environment())));
  }
  std::vector<std::string> data_dir_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir()))
      names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder m_root;
};

AppLocalState titled(std::string app_id) {
  AppLocalState state;
  state.app_id = std::move(app_id);
  return state;
}

// Adds one because the files end at their closing brace without a final newline: 14 newlines mean
// 15 lines.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

TEST_F(StoreTest, FirstRunCreatesTheFolderAndWritesTheDefaults) {
  // The parent is missing as well, so the load has to create two levels of folders.
  ASSERT_FALSE(std::filesystem::exists(data_dir().parent_path()));
  LauncherSettings settings = store().load_settings();
  // Written out in full to pin the key order, the indent, the explicit nulls and the missing final
  // newline. Thirteen keys and two braces make the 15 lines checked below.
  const std::string expected = std::string("{\n") +
                               "  \"p4Port\": \"ssl:" + deployment::p4_default_host + ":1666\",\n" +
                               "  \"p4User\": \"tester\",\n"
                               "  \"defaultInstallDir\": \"/srv/data/TovrenGames/Games\",\n"
                               "  \"godotExecutablePath\": null,\n"
                               "  \"unrealEnginePaths\": {},\n"
                               "  \"kvscExecutablePath\": null,\n"
                               "  \"kvscGuiExecutablePath\": null,\n"
                               "  \"kvscServerUrl\": null,\n"
                               "  \"apiUrl\": \"" + deployment::api_base_url + "\",\n" +
                               "  \"theme\": \"dark\",\n"
                               "  \"desktopNotificationsEnabled\": true,\n"
                               "  \"voiceAudioSettings\": null,\n"
                               "  \"aiSettings\": null\n"
                               "}";
  const std::string text = read_file(settings_file());
  EXPECT_EQ(text, expected);
  EXPECT_EQ(line_count(text), 15);
  EXPECT_EQ(settings, default_launcher_settings(environment()));
  // A single entry also means that the save left no temporary file behind.
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"settings.json"});
}

TEST_F(StoreTest, AReadableFileIsReturnedAndLeftUntouched) {
  // apiUrl is absent and has to be filled in by the load, while uiScale is a key with no field of
  // its own.
  const std::string text = R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"light","uiScale":115})";
  write_file(settings_file(), text);
  LauncherSettings settings = store().load_settings();
  EXPECT_EQ(settings.api_url, DEFAULT_API_BASE_URL);
  EXPECT_EQ(settings.theme, "light");
  // The default filled in for apiUrl exists only in memory; loading does not write it back.
  EXPECT_EQ(read_file(settings_file()), text);

  // Sent back whole, the unknown key is written again, after the named ones.
  ASSERT_TRUE(store().save_settings(settings));
  const std::string saved = read_file(settings_file());
  // The 13 named keys, uiScale and the two braces.
  EXPECT_EQ(line_count(saved), 16);
  EXPECT_NE(saved.find("  \"aiSettings\": null,\n  \"uiScale\": 115\n}"), std::string::npos) << saved;
}

TEST_F(StoreTest, AnUnreadableSettingsFileIsKeptAsideThenReplaced) {
  const std::string good = R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t"})";
  // Each text breaks one rule: a byte order mark, text after the object, a repeated key, no theme,
  // a null apiUrl, a bad escape, nesting too deep, a cut-off object, an empty file. In the raw
  // string \xFF stays four characters, so the JSON parser meets an unknown escape and not a 0xFF
  // byte. The 127 arrays sit inside the outer object, which makes 128 levels.
  const std::vector<std::string> unreadable = {
      "\xEF\xBB\xBF" + good,
      good + " trailing",
      R"({"p4Port":"p","p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t"})",
      R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d"})",
      R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t","apiUrl":null})",
      R"({"p4Port":"p\xFF","p4User":"u","defaultInstallDir":"d","theme":"t"})",
      R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t","aiSettings":)" + std::string(127, '[') +
          std::string(127, ']') + "}",
      "{ \"theme\": \"dark\", ",
      "",
  };
  for (const std::string& text : unreadable) {
    write_file(settings_file(), text);
    EXPECT_EQ(store().load_settings(), default_launcher_settings(environment())) << text;
    EXPECT_EQ(read_file(settings_file()), default_settings_text()) << text;
    // From the second round on, a copy from the round before is already there, so keeping a file
    // aside must overwrite an older copy.
    EXPECT_EQ(read_file(data_dir() / "settings.json.corrupt"), text);
  }
}

// Far beyond any real settings: a file over 64 MiB is not read but copied aside a piece at a
// time, and so is one whose tree would take far more memory than its text; both are replaced
// like an unreadable file. A device that never ends is read no further than the limit and left
// alone, since it cannot be copied.
TEST_F(StoreTest, OversizedSettingsAreKeptAsideUnread) {
  // Stops where the value of "notes" begins; each case supplies that value and the closing brace.
  const std::string head = R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t","notes":)";
  std::string dense = head + "[";
  // Two bytes per element give about 20 MB of text, well under the 64 MiB limit, so this case is
  // refused for its ten million values and not for its length.
  for (int i = 0; i < 10'000'000; ++i) dense += "0,";
  dense += "0]}";
  struct Case {
    std::string what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"over 64 MiB", head + "\"" + std::string((64u << 20) + 1, 'x') + "\"}"},
      {"a tree far larger than its text", dense},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(settings_file(), c.text);
    EXPECT_EQ(store().load_settings(), default_launcher_settings(environment()));
    EXPECT_EQ(read_file(settings_file()), default_settings_text());
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts, many
    // megabytes each, on a mismatch.
    EXPECT_TRUE(read_file(data_dir() / "settings.json.corrupt") == c.text);
    // Removed so that the next case has to make its own copy, and so that the device check below
    // starts without one.
    std::filesystem::remove(data_dir() / "settings.json.corrupt");
  }

  // create_symlink fails when the path already exists, so the defaults written by the last case
  // have to go first.
  std::filesystem::remove(settings_file());
  std::filesystem::create_symlink("/dev/zero", settings_file());
  EXPECT_EQ(store().load_settings(), default_launcher_settings(environment()));
  EXPECT_TRUE(std::filesystem::is_symlink(settings_file()));
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "settings.json.corrupt"));
}

TEST_F(StoreTest, AnOversizedStateFileIsKeptAsideUnreadAtTheNextSave) {
  const std::string huge = R"({"t1":{"appId":"t1","launchCommand":")" + std::string((64u << 20) + 1, 'x') + "\"}}";
  write_file(states_file(), huge);
  EXPECT_TRUE(store().load_app_states().empty());
  // Loading gives an empty map but leaves the file where it is, unlike a load of the settings.
  EXPECT_TRUE(read_file(states_file()) == huge);

  ASSERT_TRUE(store().save_app_state("t2", titled("t2")));
  // The new file starts from nothing: t1 survives only in the copy kept aside.
  EXPECT_EQ(store().load_app_states(), (AppStates{{"t2", titled("t2")}}));
  EXPECT_TRUE(read_file(data_dir() / "apps_state.json.corrupt") == huge);
}

TEST_F(StoreTest, SavingReplacesTheWholeFile) {
  write_file(settings_file(), R"({"p4Port":"p","p4User":"u","defaultInstallDir":"d","theme":"t","old":1})");
  LauncherSettings settings = default_launcher_settings(environment());
  settings.theme = "light";
  ASSERT_TRUE(store().save_settings(settings));
  EXPECT_EQ(store().load_settings(), settings);
  // The key "old" was on disk but not in the saved record, so a save must not merge in what the
  // file held before.
  EXPECT_EQ(read_file(settings_file()).find("old"), std::string::npos);
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"settings.json"});
}

TEST_F(StoreTest, ASaveThatCannotWriteReturnsTheSystemMessage) {
  // A folder in the file's place makes the write fail even for root, whom permission bits would
  // not stop.
  std::filesystem::create_directories(settings_file());
  auto saved = store().save_settings(default_launcher_settings(environment()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), platform::os_error_text(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory(settings_file()));
  // The failed save must also clean up after itself: no temporary file and no copy set aside.
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"settings.json"});

  // Loading cannot read it either, and gives the defaults without touching it.
  EXPECT_EQ(store().load_settings(), default_launcher_settings(environment()));
  EXPECT_TRUE(std::filesystem::is_directory(settings_file()));

  std::filesystem::create_directories(states_file());
  auto state_saved = store().save_app_state("t1", titled("t1"));
  ASSERT_FALSE(state_saved);
  EXPECT_EQ(state_saved.error(), platform::os_error_text(EISDIR));
}

TEST_F(StoreTest, AppStatesAreKeptPerIdAndTheFileLayoutIsStable) {
  EXPECT_TRUE(store().load_app_states().empty());
  // A missing state file is an ordinary empty state, and loading does not create it, whereas a
  // first load of the settings writes the defaults.
  EXPECT_FALSE(std::filesystem::exists(states_file()));

  AppLocalState state = titled("t1");
  state.selected_channel = "release";
  ASSERT_TRUE(store().save_app_state("t1", state));
  const std::string text = read_file(states_file());
  EXPECT_EQ(line_count(text), 18);
  EXPECT_EQ(text.back(), '}');

  // Stored under its argument, whatever the record's own id says.
  AppLocalState other = titled("b");
  // A field the record has no member for must survive the round trip through `extra`.
  other.extra.emplace("favourite", true);
  ASSERT_TRUE(store().save_app_state("a", other));
  AppStates states = store().load_app_states();
  // Saving "a" must also carry over the "t1" entry that was already in the file.
  EXPECT_EQ(states, (AppStates{{"a", other}, {"t1", state}}));
}

TEST_F(StoreTest, AnUnreadableStateFileIsLeftAloneUntilTheNextSave) {
  // The repeated selectedChannel spoils the whole file, not just the record that holds it.
  const std::string broken = R"({"t1":{"appId":"t1","selectedChannel":"a","selectedChannel":"b"}})";
  write_file(states_file(), broken);
  EXPECT_TRUE(store().load_app_states().empty());
  EXPECT_EQ(read_file(states_file()), broken);

  ASSERT_TRUE(store().save_app_state("t2", titled("t2")));
  EXPECT_EQ(store().load_app_states(), (AppStates{{"t2", titled("t2")}}));
  EXPECT_EQ(read_file(data_dir() / "apps_state.json.corrupt"), broken);
}

// A state file that cannot be kept aside is not replaced: the save fails and every title's
// state stays on disk.
TEST_F(StoreTest, AStateFileThatCannotBeKeptAsideIsNotReplaced) {
  // t1 is fine, but the number in t2's appId makes the whole file unreadable, so replacing it
  // without a copy would lose t1 too.
  const std::string broken = R"({"t1":{"appId":"t1"},"t2":{"appId":5}})";
  write_file(states_file(), broken);
  // A folder under the name of the aside file blocks the copy.
  std::filesystem::create_directories(data_dir() / "apps_state.json.corrupt");
  auto saved = store().save_app_state("t3", titled("t3"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), platform::os_error_text(EISDIR));
  EXPECT_EQ(read_file(states_file()), broken);
}

// Runs `save` as an account that may write the data folder but not read the state file in it,
// and hands back what it answered.
std::string save_without_read_access(const std::filesystem::path& root, const std::filesystem::path& states,
                                     const std::function<std::string()>& save) {
  ::chmod(states.c_str(), 0200);
  // Mode 0200 already keeps an ordinary account from reading the file, so the save can run right
  // here.
  if (::geteuid() != 0) return save();
  // Root reads every file, so the save runs in a child that has given up root.
  constexpr uid_t nobody = 65534;
  // Gives the file and each folder up to and including root to the new account, so that the child
  // may create and replace files there. With root /tmp/r and the file /tmp/r/config/TovrenGames/f
  // it changes four paths and stops at /tmp. `states` must lie below `root`, or the walk would
  // never meet its end.
  for (auto path = states; path != root.parent_path(); path = path.parent_path()) {
    if (::chown(path.c_str(), nobody, nobody) != 0) return "chown failed";
  }
  int reply[2];
  if (::pipe(reply) != 0) return "pipe failed";
  const pid_t child = ::fork();
  // The child leaves through _exit, which skips destructors and exit handlers; otherwise its copy
  // of the fixture could delete the temporary folder while the parent still needs it.
  if (child == 0) {
    ::close(reply[0]);
    // The group is changed first, because a process that has given up root may no longer change
    // it.
    std::string answer = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? save() : "setuid failed";
    (void)!::write(reply[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(reply[1]);
  std::string answer;
  char buffer[256];
  // Reads until end of file, which comes once the child's write end is closed. The parent had to
  // close its own write end before this, or the loop would wait forever.
  for (ssize_t n; (n = ::read(reply[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(reply[0]);
  ::waitpid(child, nullptr, 0);
  return answer;
}

TEST_F(StoreTest, AStateFileThatCannotBeReadIsNotReplaced) {
  const std::string kept = R"({"t1":{"appId":"t1"}})";
  write_file(states_file(), kept);
  // The answer is flattened to a string because only bytes can come back through the pipe from the
  // child.
  const std::string answer = save_without_read_access(m_root.path(), states_file(), [this] {
    auto saved = store().save_app_state("t2", titled("t2"));
    return saved ? std::string("saved") : saved.error();
  });
  // No permission to read must count neither as a missing file nor as a broken one; both of those
  // would let the save go on.
  EXPECT_EQ(answer, platform::os_error_text(EACCES));
  EXPECT_EQ(read_file(states_file()), kept);
}

TEST_F(StoreTest, ConcurrentSavesForDifferentTitlesAllSurvive) {
  constexpr int per_thread = 20;
  auto save_many = [this](std::string prefix) {
    for (int i = 0; i < per_thread; ++i) {
      std::string id = prefix + std::to_string(i);
      // Each save has to keep the titles already in the file, so two overlapping saves working
      // from the same old content would lose one title.
      EXPECT_TRUE(store().save_app_state(id, titled(id)));
    }
  };
  std::thread first(save_many, "a");
  std::thread second(save_many, "b");
  first.join();
  second.join();
  AppStates states = store().load_app_states();
  // Twenty titles from each thread, under different prefixes, make 40 entries.
  EXPECT_EQ(states.size(), 2u * per_thread);
  for (int i = 0; i < per_thread; ++i) {
    EXPECT_TRUE(states.contains("a" + std::to_string(i)));
    EXPECT_TRUE(states.contains("b" + std::to_string(i)));
  }
}

TEST_F(StoreTest, OperationsWaitForTheStoreLock) {
  // The lock is shared beyond a single Store: the thread below builds its own and still has to
  // wait.
  std::unique_lock held(SETTINGS_STORE_LOCK);
  std::thread saver([this] { EXPECT_TRUE(store().save_app_state("t1", titled("t1"))); });
  // Time enough for a saver that ignored the lock to write the file. A slow start of the thread
  // cannot make the check below fail, since the file is then missing anyway.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(states_file()));
  // Must come before the join, or both threads would wait for each other.
  held.unlock();
  saver.join();
  EXPECT_TRUE(std::filesystem::exists(states_file()));
}

// A writer killed at any point leaves either the previous or the next file, never a torn one.
TEST_F(StoreTest, AWriterKilledMidwayLeavesAWholeFile) {
  LauncherSettings small = default_launcher_settings(environment());
  LauncherSettings large = small;
  // The padding tells the two contents apart and makes a save take longer, which gives a kill more
  // chance to land inside one.
  large.extra.emplace("padding", std::string(256 * 1024, 'x'));
  ASSERT_TRUE(store().save_settings(small));
  const std::string small_text = json::write_pretty(to_json(small));
  const std::string large_text = json::write_pretty(to_json(large));

  // A fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // the machine.
  std::mt19937 random(20240229);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int saw_small = 0;
  int saw_large = 0;
  for (int round = 0; round < 80; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const Store writer = store();
      // Has no exit: the child saves until it is killed and so never runs on into the parent's
      // code below.
      for (unsigned i = 0;; ++i) {
        (void)writer.save_settings(i % 2 == 0 ? large : small);
        // Tell the parent once the first save is whole, so a busy machine cannot make every
        // kill land before the child got going.
        if (i == 0) (void)!::write(started[1], "s", 1);
      }
    }
    ::close(started[1]);
    char ready = 0;
    // Blocks until the child's first save is done. If the child dies earlier, the pipe closes and
    // read returns 0, so the test fails instead of hanging.
    ASSERT_EQ(::read(started[0], &ready, 1), 1);
    ::close(started[0]);
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped nothing writes to the file any more, so the text read next is
    // final.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = read_file(settings_file());
    if (text == small_text) {
      // The first save of each round is the large one, so the small text means that a later save
      // was finished before the kill.
      ++saw_small;
    } else if (text == large_text) {
      ++saw_large;
    } else {
      ADD_FAILURE() << "round " << round << ": torn file of " << text.size() << " bytes";
    }
  }
  // Both contents were seen, so the children really were killed while saving.
  EXPECT_GT(saw_small, 0);
  EXPECT_GT(saw_large, 0);
}

TEST_F(StoreTest, InstalledRecordsRoundTripAndFailuresAreReported) {
  const std::filesystem::path game = m_root.path() / "games" / "t1";
  std::filesystem::create_directories(game);
  InstalledGameInfo info{"t1", "release", "1.0", 7, game.string(), (game / "run").string(), "2024-02-29T12:00:00Z", std::nullopt};

  EXPECT_EQ(read_installed_info(game.string()), std::nullopt);
  ASSERT_TRUE(write_installed_info(game.string(), info));
  // Two braces and the seven fields that are set; the unset one is left out, not written as null
  // as in the settings.
  EXPECT_EQ(line_count(read_file(game / "installed.json")), 9);
  EXPECT_EQ(read_installed_info(game.string()), info);

  write_file(game / "installed.json", R"({"appId":"t1"})");
  // A record without its other fields reads the same as no record at all.
  EXPECT_EQ(read_installed_info(game.string()), std::nullopt);

  // The game folder must exist already; writing a record does not create it as the settings store
  // creates its own.
  auto missing_folder = write_installed_info((m_root.path() / "absent").string(), info);
  ASSERT_FALSE(missing_folder);
  EXPECT_EQ(missing_folder.error(), platform::os_error_text(ENOENT));
}

TEST(DataFolder, FallsBackToAFixedPathWithoutARoamingFolder) {
  // With no variables and no account home there is nothing to derive a folder from. The result is
  // only compared as a path, so nothing is created.
  EXPECT_EQ(launcher_data_dir_path(fake_environment({})), std::filesystem::path("C:/TovrenGames"));
  EXPECT_EQ(launcher_data_dir_path(fake_environment({{"XDG_CONFIG_HOME", "/cfg"}})),
            std::filesystem::path("/cfg/TovrenGames"));
}

}  // namespace
}  // namespace tovren::settings
