/*
 * Runs the status check against fake programs and compares the whole reply as compact JSON. A
 * table row says what the client answers to --version, where it lies, which path is configured and
 * whether a GUI exists. The loop builds that layout below a temp root, fills the real paths into
 * the row's texts and calls check_kvsc_status. Afterwards the logs tell how often the client ran
 * and that the GUI was not started just to be reported.
 */
#include "kvsc/status.hpp"

#include <gtest/gtest.h>

#include "fake_kvsc.hpp"
#include "json/writer.hpp"

namespace tovren::kvsc {
namespace {

using namespace testing;

enum class Place { configured, fixed_folder, search_path };

struct StatusCase {
  const char* name;
  std::optional<FakeAnswer> cli;  // the client's answer to --version; none: no client
  Place cli_place = Place::configured;
  std::string custom_cli;  // "{cli}" stands for the fake's path, "{root}" for the root folder
  bool with_gui = false;
  // The expected reply, "{cli}", "{gui}" standing for the programs' paths.
  std::string expected;
};

// Replaces all occurrences and goes on searching behind the inserted value, so a value that
// happens to contain the marker is not expanded again.
std::string substitute(std::string text, std::string_view marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

TEST(KvscStatus, Table) {
  // Finding a client and having it installed are separate answers. A version run with exit code 1
  // keeps cliPath but gives isCliInstalled false and a null version, while a successful run that
  // prints only blanks counts as installed with the version "". Output is trimmed, so "  kvsc
  // 1.4.2\n" becomes "kvsc 1.4.2".
  const StatusCase cases[] = {
      {"configured client with a padded path", FakeAnswer{.stdout_text = "  kvsc 1.4.2\n"}, Place::configured,
       "  {cli}\t", false,
       R"({"isCliInstalled":true,"cliPath":"{cli}","cliVersion":"kvsc 1.4.2","isGuiInstalled":false,"guiPath":null})"},
      {"folder given as the path, nothing else", std::nullopt, Place::configured, "{root}", false,
       R"({"isCliInstalled":false,"cliPath":null,"cliVersion":null,"isGuiInstalled":false,"guiPath":null})"},
      {"folder given as the path, client in the fixed folder", FakeAnswer{.stdout_text = "2.0"}, Place::fixed_folder,
       "{root}", false,
       R"({"isCliInstalled":true,"cliPath":"{cli}","cliVersion":"2.0","isGuiInstalled":false,"guiPath":null})"},
      {"empty version output", FakeAnswer{.stdout_text = " \n"}, Place::configured, "{cli}", true,
       R"({"isCliInstalled":true,"cliPath":"{cli}","cliVersion":"","isGuiInstalled":true,"guiPath":"{gui}"})"},
      {"version run fails", FakeAnswer{.stdout_text = "1.0", .exit_code = 1}, Place::configured, "{cli}", true,
       R"({"isCliInstalled":false,"cliPath":"{cli}","cliVersion":null,"isGuiInstalled":true,"guiPath":"{gui}"})"},
      {"client only on the search path", FakeAnswer{.stdout_text = "kvsc 3\n"}, Place::search_path, "", false,
       R"({"isCliInstalled":true,"cliPath":"kvsc","cliVersion":"kvsc 3","isGuiInstalled":false,"guiPath":null})"},
      {"GUI without a client", std::nullopt, Place::configured, "", true,
       R"({"isCliInstalled":false,"cliPath":null,"cliVersion":null,"isGuiInstalled":true,"guiPath":"{gui}"})"},
  };
  for (const auto& c : cases) {
    TempDir root;
    const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
    // Only the root's bin folder is searched, so a client installed on the test machine cannot
    // turn up in the rows without one.
    ScopedEnv path("PATH", (root / "bin").string());
    // Stays empty in rows without a client; their texts do not use "{cli}", so nothing is filled
    // in for it.
    std::filesystem::path cli;
    if (c.cli) {
      cli = c.cli_place == Place::configured     ? root / "tools/kvsc"
            : c.cli_place == Place::fixed_folder ? source_control_folder(places) / "kvsc"
                                                 : root / "bin/kvsc";
      write_fake_kvsc(cli, root / "runs.log", *c.cli);
    }
    const auto gui = source_control_folder(places) / "TovrenSourceControl";
    if (c.with_gui) write_fake_kvsc(gui, root / "gui.log");

    std::optional<std::string> custom;
    // An empty text in the table means that no path is configured, which is passed as nullopt and
    // not as an empty path.
    if (!c.custom_cli.empty()) custom = substitute(substitute(c.custom_cli, "{cli}", cli.string()), "{root}", root.path().string());
    const auto status = check_kvsc_status(custom, std::nullopt, places);

    const std::string expected = substitute(substitute(c.expected, "{cli}", cli.string()), "{gui}", gui.string());
    EXPECT_EQ(json::write_compact(to_json(status)), expected) << c.name;
    // The version run (after the probe, when the client is found by name) has no working folder.
    const auto runs = read_runs(root / "runs.log");
    // No client means no run, and a client found by its path is run once for its version. The one
    // on the search path is run twice, first to see whether the name works at all and then for the
    // version.
    ASSERT_EQ(runs.size(), !c.cli ? 0u : c.cli_place == Place::search_path ? 2u : 1u) << c.name;
    for (const auto& run : runs) {
      EXPECT_EQ(run.front(), "cwd=" + std::filesystem::current_path().string()) << c.name;
      EXPECT_EQ(run.back(), "arg=--version") << c.name;
    }
    // The GUI is looked up as a file only; a log would mean the status check had opened it.
    EXPECT_FALSE(std::filesystem::exists(root / "gui.log")) << c.name;
  }
}

TEST(KvscStatus, UnstartableClientIsNotInstalled) {
  TempDir root;
  const KvscSearchPlaces places{.fixed = platform::FixedLocations::under(root.path())};
  // Executable, but no program the system can start.
  write_file(root / "tools/kvsc", "\x7f" "ELF garbage", 0755);
  const auto status = check_kvsc_status((root / "tools/kvsc").string(), std::nullopt, places);
  EXPECT_FALSE(status.is_cli_installed);
  // The path is still reported, so the page can name the program that did not work.
  EXPECT_EQ(status.cli_path, (root / "tools/kvsc").string());
  EXPECT_EQ(status.cli_version, std::nullopt);
}

}  // namespace
}  // namespace tovren::kvsc
