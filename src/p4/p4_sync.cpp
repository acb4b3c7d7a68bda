#include "p4/p4_sync.hpp"

#include <thread>

#include "json/writer.hpp"
#include "p4/p4_command.hpp"
#include "platform/unique_fd.hpp"
#include "text/unicode_text.hpp"

namespace tovren::p4 {
namespace {

constexpr std::string_view UP_TO_DATE_MARK = "file(s) up-to-date";

void emit_progress(desktop::EventEmitter& events, const P4SyncProgressPayload& payload) {
  events.emit(P4_SYNC_PROGRESS_EVENT, json::write_compact(to_json(payload)));
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined.push_back('\n');
    joined.append(lines[i]);
  }
  return joined;
}

}  // namespace

std::vector<std::string> build_p4_sync_command(std::string_view port, std::string_view user, std::string_view client,
                                               std::string_view path) {
  return {"-v", "net.tcptimeout=60", "-p", std::string(port), "-u", std::string(user), "-c", std::string(client),
          "sync", std::string(path)};
}

bool p4_sync_succeeded(platform::ExitCode exit_code, const std::vector<std::string>& error_lines) {
  if (exit_code == 0) return true;
  if (error_lines.empty()) return false;
  for (const std::string& line : error_lines) {
    if (line.find(UP_TO_DATE_MARK) == std::string::npos) return false;
  }
  return true;
}

P4SyncProgressPayload final_sync_payload(std::string app_id, platform::ExitCode exit_code, std::uint64_t files_completed,
                                         const std::vector<std::string>& error_lines) {
  P4SyncProgressPayload payload{.app_id = std::move(app_id), .files_completed = files_completed, .is_done = true};
  if (p4_sync_succeeded(exit_code, error_lines)) {
    payload.line = "Sync complete! (" + std::to_string(files_completed) + " files processed)";
    return payload;
  }
  std::string joined = join_lines(error_lines);
  if (joined.empty()) {
    payload.line = "Sync completed with warnings or errors.";
    payload.error = "Non-zero exit status during sync";
  } else {
    payload.line = "Sync error: " + joined;
    payload.error = std::move(joined);
  }
  return payload;
}

std::vector<std::string> stream_p4_output(desktop::EventEmitter& events, const std::string& app_id, int stderr_fd) {
  platform::UniqueFd fd(stderr_fd);
  std::vector<std::string> kept;
  platform::LineReader reader(fd.get());
  while (std::optional<std::string> line = reader.next_line()) {
    if (!text::is_valid_utf8(*line)) continue;
    std::string trimmed(text::trim_unicode_whitespace(*line));
    if (trimmed.empty()) continue;
    emit_progress(events, {.app_id = app_id, .line = trimmed, .files_completed = 0, .is_done = false});
    kept.push_back(std::move(trimmed));
  }
  return kept;
}

std::expected<void, std::string> run_p4_sync(desktop::EventEmitter& events, std::string app_id, std::string port,
                                             std::string user, std::string client,
                                             std::optional<std::string> sync_path) {
  std::string path = sync_path.value_or("...");
  // The path comes from catalogue data; one that begins with '-' would be read as an option
  // of `p4 sync` (a forced sync, say) instead of as the files to bring up to date.
  if (path.starts_with('-')) return std::unexpected("Invalid sync path: " + path);

  platform::ProcessSpec spec;
  spec.program = std::string(P4_PROGRAM);
  spec.args = build_p4_sync_command(port, user, client, path);
  // A GUI process has no console to hand over, and an inherited terminal could block the client.
  spec.stdin_mode = platform::Stdio::null;
  spec.stdout_mode = platform::Stdio::pipe;
  spec.stderr_mode = platform::Stdio::pipe;
  auto child = platform::spawn(spec);
  if (!child) return std::unexpected("Failed to execute p4 sync: " + child.error());

  platform::UniqueFd output(child->take_stdout());
  if (output.get() < 0) return std::unexpected(std::string("Failed to capture stdout"));
  platform::UniqueFd errors(child->take_stderr());
  if (errors.get() < 0) return std::unexpected(std::string("Failed to capture stderr"));

  std::vector<std::string> error_lines;
  // A thread that cannot be created throws here, which fails the blocking task as a whole.
  std::jthread error_reader([&events, &error_lines, app_id, fd = std::move(errors)]() mutable {
    try {
      error_lines = stream_p4_output(events, app_id, fd.release());
    } catch (...) {
      // A reader that failed contributes no lines to the outcome.
    }
  });

  std::uint64_t files_completed = 0;
  {
    platform::LineReader reader(output.get());
    while (std::optional<std::string> line = reader.next_line()) {
      if (!text::is_valid_utf8(*line)) continue;
      ++files_completed;
      emit_progress(events, {.app_id = app_id, .line = std::move(*line), .files_completed = files_completed});
    }
  }
  output.reset();

  auto exit_code = child->wait();
  // The reader holds `events`, so it is joined on every path before returning, also when the
  // wait failed; it ends once the client's standard error is closed.
  error_reader.join();
  if (!exit_code) return std::unexpected(std::move(exit_code.error()));

  emit_progress(events, final_sync_payload(std::move(app_id), *exit_code, files_completed, error_lines));
  return {};
}

}  // namespace tovren::p4
