/*
 * Checks how a program and its arguments become one Windows command line, with one set of quoting
 * rules for ordinary programs and another for batch scripts, which cmd.exe interprets. The
 * functions only work on text, so the tests need no Windows.
 */
#include "engines/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace tovren::engines {
namespace {

TEST(WindowsQuoting, FollowsTheRuntimeParser) {
  struct Case {
    std::string_view arg;
    std::string_view quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"C:\\Games\\My Game", R"("C:\Games\My Game")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(a\\b)", R"(a\\b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_windows_argument(c.arg), c.quoted) << c.arg;
}

TEST(WindowsQuoting, TheProgramIsAlwaysQuoted) {
  EXPECT_EQ(windows_command_line("godot", {"--editor", "--path", "C:\\Games\\My Game"}),
            R"("godot" --editor --path "C:\Games\My Game")");
  EXPECT_EQ(windows_command_line("cmd", {"/C", "cargo run --release -- -v"}), R"("cmd" /C "cargo run --release -- -v")");
  EXPECT_EQ(windows_command_line("cmd", {"/C", R"("C:\Tools\run.exe" -x)"}), R"("cmd" /C "\"C:\Tools\run.exe\" -x")");
  EXPECT_EQ(windows_command_line("game.exe", {}), R"("game.exe")");
}

TEST(WindowsBatchScripts, AreRecognisedByExtension) {
  struct Case {
    std::string_view path;
    bool batch;
  };
  // Only the last extension counts, in either case, so run.bat.exe is not a script, and "bat"
  // without a dot has no extension.
  const Case cases[] = {{"C:\\w\\run.bat", true}, {"run.CMD", true}, {"run.Bat", true},
                        {"run.bat.exe", false}, {"bat", false},      {"run.cmdx", false}};
  for (const Case& c : cases) EXPECT_EQ(is_batch_script(c.path), c.batch) << c.path;
}

TEST(WindowsBatchScripts, ArgumentsAreQuotedForTheInterpreter) {
  struct Case {
    std::vector<std::string> args;
    std::expected<std::string, std::string> line;
  };
  // The quote opened after /c encloses the whole command, so each accepted row ends with one more
  // quote.
  const std::string head = R"(cmd.exe /e:ON /v:OFF /d /c ""C:\w\run.bat")";
  // A quote inside an argument is doubled. After each percent sign comes %cd:~,%, which expands to
  // nothing and keeps PATH from being read as a variable. Line breaks give an error instead of a
  // command line.
  const Case cases[] = {
      {{}, head + "\""},
      {{"-v", "C:/out/x.log"}, head + R"( -v C:/out/x.log")"},
      {{"a b", ""}, head + R"( "a b" """)"},
      {{"a&b", "x|y"}, head + R"( "a&b" "x|y"")"},
      {{R"(say "hi")"}, head + R"( "say ""hi"""")"},
      {{"%PATH%"}, head + R"( "%%cd:~,%PATH%%cd:~,%"")"},
      {{R"(C:\dir\)"}, head + R"( "C:\dir\\"")"},
      {{"line\nbreak"}, std::unexpected(std::string("batch file arguments are invalid"))},
      {{"ok", "cr\r"}, std::unexpected(std::string("batch file arguments are invalid"))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_batch_command_line("C:\\w\\run.bat", c.args), c.line) << (c.args.empty() ? "" : c.args[0]);
  }
}

}  // namespace
}  // namespace tovren::engines
