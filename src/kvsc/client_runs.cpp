/*
 * Runs the kvsc command-line tool in a given directory and returns its JSON output as typed
 * results or a message for the user. The public calls for info, sync and changes each choose their
 * arguments, a set of message texts and a record reader, and pass these to run_kvsc_json. run_kvsc
 * carries out a run: it locates the tool through build_kvsc_command, starts it, and turns a failed
 * start or a non-zero exit code into an error string. Each public call also has a shorter overload
 * that searches the places of the current process.
 */
#include "kvsc/client_runs.hpp"

#include <fmt/format.h>

#include "kvsc/output_text.hpp"

namespace tovren::kvsc {
namespace {

// The page shows these words; the file name is this platform's.
constexpr std::string_view cli_not_found_text =
    "TovrenSourceControl CLI (kvsc) not found. Please install or specify its path in settings.";

// These templates are formatted through fmt::runtime, so their placeholders are not checked at
// compile time. start_failure and exit_code are given one argument each, parse_failure two: the
// reader's message, then the raw output. A placeholder without an argument makes fmt throw when
// the error is reported.
constexpr KvscRunTexts info_texts{
    .start_failure = "Failed to execute kvsc info: {}",
    .exit_code = "kvsc info exited with code {}",
    .parse_failure = "Failed to parse kvsc info JSON: {} (raw output: {})",
};
constexpr KvscRunTexts sync_texts{
    .start_failure = "Failed to execute kvsc sync: {}",
    .exit_code = "kvsc sync exited with code {}",
    .parse_failure = "Failed to parse kvsc sync JSON: {} (raw: {})",
};
constexpr KvscRunTexts changes_texts{
    .start_failure = "Failed to execute kvsc changes: {}",
    .exit_code = "kvsc changes exited with code {}",
    .parse_failure = "Failed to parse kvsc changes JSON: {} (raw: {})",
};

}  // namespace

// Leaves the arguments empty for run_kvsc to fill in. When the tool is not found the error is the
// fixed text above, whether or not a custom path was given.
std::expected<platform::ProcessSpec, std::string> build_kvsc_command(std::string_view dir,
                                                                     std::optional<std::string> custom_cli_path,
                                                                     const KvscSearchPlaces& places) {
  auto cli = find_kvsc_cli(std::move(custom_cli_path), places);
  if (!cli) return std::unexpected(std::string(cli_not_found_text));
  return platform::ProcessSpec{
      .program = cli->string(),
      .working_dir = std::filesystem::path(dir),
      .stdin_mode = platform::Stdio::null,
  };
}

// Succeeds only with exit code 0, and then returns the captured run unparsed. Errors come in
// order: tool not found, failure to start, then a non-zero exit.
std::expected<platform::CapturedRun, std::string> run_kvsc(std::string_view dir,
                                                           std::optional<std::string> custom_cli_path,
                                                           const KvscSearchPlaces& places,
                                                           std::vector<std::string> args, const KvscRunTexts& texts) {
  auto command = build_kvsc_command(dir, std::move(custom_cli_path), places);
  if (!command) return std::unexpected(std::move(command.error()));
  command->args = std::move(args);
  auto run = platform::run_captured(std::move(*command));
  if (!run) return std::unexpected(fmt::format(fmt::runtime(texts.start_failure), run.error()));
  if (run->exit_code != 0) {
    // The decoded text is kept in a named string because `message` is a view that may point into
    // it.
    const std::string error_output = decode_output(run->stderr_text);
    const std::string_view message = trim_white_space(error_output);
    // The tool's own error output is preferred to the generic text. With blank stderr, a sync that
    // exits with 3 yields "kvsc sync exited with code 3".
    if (!message.empty()) return std::unexpected(std::string(message));
    return std::unexpected(fmt::format(fmt::runtime(texts.exit_code), run->exit_code));
  }
  // Anything the tool wrote to stderr despite exit code 0 is left in the result and not treated as
  // a failure.
  return run;
}

// Includes the whole decoded output without shortening it, so the message can be as long as what
// the tool printed.
std::string parse_failure_text(const KvscRunTexts& texts, std::string_view reader_message,
                               std::string_view raw_output) {
  return fmt::format(fmt::runtime(texts.parse_failure), reader_message, decode_output(raw_output));
}

std::expected<KvscWorkspaceInfo, std::string> read_kvsc_workspace_info(std::string_view dir,
                                                                       std::optional<std::string> custom_cli_path,
                                                                       const KvscSearchPlaces& places) {
  return run_kvsc_json<KvscWorkspaceInfo>(dir, std::move(custom_cli_path), places, {"info", "--json"}, info_texts,
                                          read_workspace_info);
}

std::expected<KvscWorkspaceInfo, std::string> read_kvsc_workspace_info(std::string_view dir,
                                                                       std::optional<std::string> custom_cli_path) {
  return read_kvsc_workspace_info(dir, std::move(custom_cli_path), KvscSearchPlaces::for_current_process());
}

std::expected<KvscSyncResult, std::string> run_kvsc_sync(std::string_view dir, std::optional<std::int64_t> revision,
                                                         std::optional<std::string> custom_cli_path,
                                                         const KvscSearchPlaces& places) {
  std::vector<std::string> args = {"sync", "--json"};
  // Revision 42 runs `sync --json 42`. Without a revision the argument is left out altogether, so
  // the tool decides what to sync to.
  if (revision) args.push_back(std::to_string(*revision));
  return run_kvsc_json<KvscSyncResult>(dir, std::move(custom_cli_path), places, std::move(args), sync_texts,
                                       read_sync_result);
}

std::expected<KvscSyncResult, std::string> run_kvsc_sync(std::string_view dir, std::optional<std::int64_t> revision,
                                                         std::optional<std::string> custom_cli_path) {
  return run_kvsc_sync(dir, revision, std::move(custom_cli_path), KvscSearchPlaces::for_current_process());
}

// The limit is passed on as given, with no special case for 0: a limit of 20 runs `changes --limit
// 20 --json`.
std::expected<std::vector<KvscChangelist>, std::string> list_kvsc_changes(std::string_view dir, std::uint64_t limit,
                                                                          std::optional<std::string> custom_cli_path,
                                                                          const KvscSearchPlaces& places) {
  return run_kvsc_json<std::vector<KvscChangelist>>(dir, std::move(custom_cli_path), places,
                                                    {"changes", "--limit", std::to_string(limit), "--json"},
                                                    changes_texts, read_changelists);
}

// Works out the search places afresh on each call; use the overload above to supply them instead.
std::expected<std::vector<KvscChangelist>, std::string> list_kvsc_changes(std::string_view dir, std::uint64_t limit,
                                                                          std::optional<std::string> custom_cli_path) {
  return list_kvsc_changes(dir, limit, std::move(custom_cli_path), KvscSearchPlaces::for_current_process());
}

}  // namespace tovren::kvsc
