/*
 * Checks how plan_custom_launch turns a workspace, a launch command and extra arguments into a
 * plan, without starting any process. Each case builds a workspace on disk, asks for the plan and
 * compares the result as a whole: folder, chosen command and invocation. The cases cover where the
 * command comes from (the caller, the manifest or a marker file) and whether it starts directly or
 * through /bin/sh. The last test checks the exact error texts.
 */
#include "engines/custom_launch.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

using testing::TempFolder;
using testing::write_file;
using testing::write_program;
namespace fs = std::filesystem;

constexpr std::string_view no_command_text =
    "No custom run command configured and no Cargo.toml, build.zig, package.json, or orvel.project.json found in "
    "workspace.";

// The whole line is one argument after -c, so splitting it into words is left to the shell.
ProgramInvocation shell(std::string line) { return {"/bin/sh", {"-c", std::move(line)}}; }

TEST(CustomLaunchPlan, ChoosesTheCommandAndHowItRuns) {
  struct Case {
    std::string name;
    // Fills the workspace before planning. It takes the folder as a parameter because each case
    // gets a new one inside the loop.
    std::function<void(const fs::path& ws)> setup;
    std::string launch_command;
    std::vector<std::string> extra_args;
    std::string chosen;
    // What runs; given the workspace folder, since direct starts name a path inside it.
    std::function<ProgramInvocation(const fs::path& ws)> invocation;
  };
  const auto nothing = [](const fs::path&) {};
  const auto manifest = [](std::string text) {
    // Captures the text by value, since the returned function runs long after the parameter is
    // gone.
    return [text](const fs::path& ws) { write_file(ws / "orvel.project.json", text); };
  };
  // If the chosen text as a whole names a file, that file starts directly and each extra argument
  // stays separate. Otherwise the arguments are joined to the line with spaces and no quotes:
  // "make run" with "--level" and "a b" becomes "make run --level a b", where the shell sees four
  // words after make. A folder of that name does not count as a program.
  const Case cases[] = {
      {"configured command, trimmed, extra arguments joined unquoted", nothing, "  cargo run --release  ",
       {"--", "-v"}, "cargo run --release", [](const fs::path&) { return shell("cargo run --release -- -v"); }},
      {"a value with a space is not protected on the line", nothing, "make run", {"--level", "a b"}, "make run",
       [](const fs::path&) { return shell("make run --level a b"); }},
      {"manifest executable when runCommand is blank",
       [](const fs::path& ws) {
         // The runCommand of three spaces counts as absent, and " bin/game " is trimmed to
         // "bin/game". That file exists, so it starts directly and "a b" remains one argument.
         write_file(ws / "orvel.project.json", R"({"runCommand": "   ", "executable": " bin/game "})");
         write_program(ws / "bin/game", "");
       },
       "", {"--level", "a b"}, "bin/game",
       [](const fs::path& ws) { return ProgramInvocation{(ws / "bin/game").string(), {"--level", "a b"}}; }},
      {"the manifest's name in capitals reads the manifest", manifest(R"({"runCommand": "make run"})"),
       "ORVEL.PROJECT.JSON", {}, "make run", [](const fs::path&) { return shell("make run"); }},
      {"the manifest's name behind ./ is a command", manifest(R"({"runCommand": "make run"})"), "./orvel.project.json",
       {}, "./orvel.project.json",
       [](const fs::path& ws) { return ProgramInvocation{(ws / "./orvel.project.json").string(), {}}; }},
      {"a manifest naming nothing leaves its own name, a file", manifest(R"({"other": 1})"), "orvel.project.json", {},
       "orvel.project.json",
       [](const fs::path& ws) { return ProgramInvocation{(ws / "orvel.project.json").string(), {}}; }},
      {"a manifest with a byte-order mark", manifest("\xEF\xBB\xBF{\"runCommand\": \"go run .\"}"), "", {}, "go run .",
       [](const fs::path&) { return shell("go run ."); }},
      {"a malformed manifest falls back to the markers",
       [](const fs::path& ws) {
         // The x after the closing brace makes the whole text invalid JSON, so the readable
         // runCommand is not used either and package.json decides.
         write_file(ws / "orvel.project.json", R"({"runCommand": "make run"} x)");
         write_file(ws / "package.json", "{}");
       },
       "", {}, "npm run dev", [](const fs::path&) { return shell("npm run dev"); }},
      {"a manifest with a mistyped command falls back",
       [](const fs::path& ws) {
         // A number where a string is expected; the plan still succeeds, with the command for
         // build.zig.
         write_file(ws / "orvel.project.json", R"({"runCommand": 3})");
         write_file(ws / "build.zig");
       },
       "", {}, "zig build run", [](const fs::path&) { return shell("zig build run"); }},
      {"Cargo.toml wins over package.json",
       [](const fs::path& ws) {
         // Both markers are present, and package.json is written first, so the expected result
         // cannot come from creation order.
         write_file(ws / "package.json", "{}");
         write_file(ws / "Cargo.toml");
       },
       "", {}, "cargo run", [](const fs::path&) { return shell("cargo run"); }},
      {"a folder named main.py counts", [](const fs::path& ws) { testing::make_folder(ws / "main.py"); }, " \t ", {},
       "python main.py", [](const fs::path&) { return shell("python main.py"); }},
      {"a program file in the workspace starts directly", [](const fs::path& ws) { write_program(ws / "run.sh", ""); },
       "run.sh", {"-x", "a b"}, "run.sh",
       [](const fs::path& ws) { return ProgramInvocation{(ws / "run.sh").string(), {"-x", "a b"}}; }},
      {"the same file followed by an option names no file", [](const fs::path& ws) { write_program(ws / "run.sh", ""); },
       "run.sh --fast", {}, "run.sh --fast", [](const fs::path&) { return shell("run.sh --fast"); }},
      {"a quoted program path goes to the interpreter unchanged",
       [](const fs::path& ws) { write_program(ws / "run.sh", ""); }, "\"run.sh\" -x", {}, "\"run.sh\" -x",
       [](const fs::path&) { return shell("\"run.sh\" -x"); }},
      {"a folder of that name is no program", [](const fs::path& ws) { testing::make_folder(ws / "tool"); }, "tool", {},
       "tool", [](const fs::path&) { return shell("tool"); }},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the markers of one from deciding the next.
    TempFolder temp;
    const fs::path ws = temp / "ws";
    testing::make_folder(ws);
    c.setup(ws);
    auto plan = plan_custom_launch(ws.string(), c.launch_command, c.extra_args);
    // Must be an ASSERT, because the next line dereferences the plan. It ends the whole test, so
    // later cases do not run after such a failure.
    ASSERT_TRUE(plan.has_value()) << c.name << ": " << plan.error();
    EXPECT_EQ(*plan, (CustomLaunchPlan{ws.string(), c.chosen, c.invocation(ws)})) << c.name;
  }
}

// The same path is planned twice. Alone it names a file and starts directly with "-v" as a
// separate argument; with " -v" inside the command the text names no file, so the line goes to the
// shell.
TEST(CustomLaunchPlan, AnAbsoluteProgramPathStartsDirectly) {
  TempFolder temp;
  testing::make_folder(temp / "ws");
  write_program(temp / "tools/game", "");
  const std::string program = (temp / "tools/game").string();
  auto plan = plan_custom_launch((temp / "ws").string(), program, {"-v"});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->invocation, (ProgramInvocation{program, {"-v"}}));
  plan = plan_custom_launch((temp / "ws").string(), program + " -v", {});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->invocation, shell(program + " -v"));
}

TEST(CustomLaunchPlan, RefusesWhatCannotRun) {
  TempFolder temp;
  testing::make_folder(temp / "empty");
  write_file(temp / "file");
  // The manifest exists but names nothing usable: one value is blank and the other null. With an
  // empty launch command the error is the same as for an empty folder.
  write_file(temp / "ws-manifest/orvel.project.json", R"({"runCommand": " ", "executable": null})");
  struct Case {
    std::string working_dir;
    std::string launch_command;
    std::string error;
  };
  const Case cases[] = {
      {(temp / "empty").string(), "", std::string(no_command_text)},
      {(temp / "ws-manifest").string(), "", std::string(no_command_text)},
      {(temp / "file").string(), "make", "Project workspace directory does not exist:\n" + (temp / "file").string()},
      {(temp / "missing").string(), "make", "Project workspace directory does not exist:\n" + (temp / "missing").string()},
  };
  for (const Case& c : cases) {
    // Comparing with std::unexpected checks both that planning failed and that the text matches
    // exactly.
    EXPECT_EQ(plan_custom_launch(c.working_dir, c.launch_command, {}), std::unexpected(c.error)) << c.working_dir;
  }
}

}  // namespace
}  // namespace tovren::engines
