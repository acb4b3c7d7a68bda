#pragma once
// Runs of the client in a workspace folder: `info --json`, `sync --json [revision]` and
// `changes --limit N --json`. Each waits for the client, then either relays its own standard
// error (trimmed, no prefix) when it failed, or reads the JSON document it printed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvsc/locations.hpp"
#include "kvsc/records.hpp"
#include "platform/process.hpp"

namespace tovren::kvsc {

// The client found, to be started in `dir` (not tested here: a missing folder fails the start),
// standard input from the null device, no arguments yet.
std::expected<platform::ProcessSpec, std::string> build_kvsc_command(std::string_view dir,
                                                                     std::optional<std::string> custom_cli_path,
                                                                     const KvscSearchPlaces& places);

// The fixed texts of one sub-command, each with one or two "{}" placeholders.
struct KvscRunTexts {
  std::string_view start_failure;  // "{}": the system's error text
  std::string_view exit_code;      // "{}": the exit code
  std::string_view parse_failure;  // "{}": the reader's message, then the raw output
};

// Reads a whole standard output as the record, or gives the reader's message.
template <typename Record>
using OutputReader = std::expected<Record, std::string> (*)(std::string_view);

// Starts the client with `args` appended and waits for it. A run that ended with exit code 0
// comes back whole; every other outcome is already the page's error text.
std::expected<platform::CapturedRun, std::string> run_kvsc(std::string_view dir,
                                                           std::optional<std::string> custom_cli_path,
                                                           const KvscSearchPlaces& places,
                                                           std::vector<std::string> args, const KvscRunTexts& texts);
std::string parse_failure_text(const KvscRunTexts& texts, std::string_view reader_message, std::string_view raw_output);

// One sub-command whose standard output is one JSON document.
template <typename Record>
std::expected<Record, std::string> run_kvsc_json(std::string_view dir, std::optional<std::string> custom_cli_path,
                                                 const KvscSearchPlaces& places, std::vector<std::string> args,
                                                 const KvscRunTexts& texts, OutputReader<Record> read) {
  auto run = run_kvsc(dir, std::move(custom_cli_path), places, std::move(args), texts);
  if (!run) return std::unexpected(std::move(run.error()));
  auto record = read(run->stdout_text);
  if (!record) return std::unexpected(parse_failure_text(texts, record.error(), run->stdout_text));
  return record;
}

std::expected<KvscWorkspaceInfo, std::string> read_kvsc_workspace_info(std::string_view dir,
                                                                       std::optional<std::string> custom_cli_path,
                                                                       const KvscSearchPlaces& places);
std::expected<KvscWorkspaceInfo, std::string> read_kvsc_workspace_info(std::string_view dir,
                                                                       std::optional<std::string> custom_cli_path);

std::expected<KvscSyncResult, std::string> run_kvsc_sync(std::string_view dir, std::optional<std::int64_t> revision,
                                                         std::optional<std::string> custom_cli_path,
                                                         const KvscSearchPlaces& places);
std::expected<KvscSyncResult, std::string> run_kvsc_sync(std::string_view dir, std::optional<std::int64_t> revision,
                                                         std::optional<std::string> custom_cli_path);

// The limit goes to the client unchanged, 0 included; the list comes back in the client's order.
std::expected<std::vector<KvscChangelist>, std::string> list_kvsc_changes(std::string_view dir, std::uint64_t limit,
                                                                          std::optional<std::string> custom_cli_path,
                                                                          const KvscSearchPlaces& places);
std::expected<std::vector<KvscChangelist>, std::string> list_kvsc_changes(std::string_view dir, std::uint64_t limit,
                                                                          std::optional<std::string> custom_cli_path);

}  // namespace tovren::kvsc
