#pragma once
// `p4 sync` of one workspace with its output streamed to the page: one `p4-sync-progress`
// event per line of either stream while the client runs, then one final event with the
// outcome. The command replies with nothing; a sync that ran but failed says so in that event.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "p4/p4_records.hpp"
#include "platform/desktop/event_emitter.hpp"
#include "platform/process.hpp"

namespace tovren::p4 {

inline constexpr std::string_view P4_SYNC_PROGRESS_EVENT = "p4-sync-progress";

// The sync's own arguments: a longer TCP time-out and no "net.maxwait".
std::vector<std::string> build_p4_sync_command(std::string_view port, std::string_view user, std::string_view client,
                                               std::string_view path);

// A failing exit code is overridden only by a standard error that held nothing but
// "file(s) up-to-date" lines.
bool p4_sync_succeeded(platform::ExitCode exit_code, const std::vector<std::string>& error_lines);

// The closing event for a sync that ran to its end.
P4SyncProgressPayload final_sync_payload(std::string app_id, platform::ExitCode exit_code, std::uint64_t files_completed,
                                         const std::vector<std::string>& error_lines);

// Reads the client's standard error to its end, sending each non-blank trimmed line as an
// event; returns those lines in order. Takes ownership of `stderr_fd` and closes it.
std::vector<std::string> stream_p4_output(desktop::EventEmitter& events, const std::string& app_id, int stderr_fd);

std::expected<void, std::string> run_p4_sync(desktop::EventEmitter& events, std::string app_id, std::string port,
                                             std::string user, std::string client,
                                             std::optional<std::string> sync_path);

}  // namespace tovren::p4
