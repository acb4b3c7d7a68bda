/*
 * Runs the `p4` client as a child process and turns its exit code and output into results. Each
 * run here goes through `run_p4_captured`, whose error value comes only from the process layer; a
 * non-zero exit code is an ordinary result that the caller has to check. The connection test
 * climbs from install check to `info` to `login -s`, and the first two must succeed before the
 * next is tried.
 */
#include "p4/p4_command.hpp"

#include "text/unicode_text.hpp"

namespace tovren::p4 {
namespace {

constexpr std::string_view SERVER_VERSION_PREFIX = "Server version:";

// Puts the subcommand behind the shared options, since `p4` takes its global options only ahead of
// the command name.
std::vector<std::string> with_args(std::vector<std::string> args, std::initializer_list<std::string_view> more) {
  for (std::string_view arg : more) args.emplace_back(arg);
  return args;
}

}  // namespace

std::vector<std::string> build_p4_command(std::string_view port, std::string_view user) {
  return {"-v", "net.tcptimeout=5", "-v", "net.maxwait=5", "-p", std::string(port), "-u", std::string(user)};
}

platform::ProcessSpec p4_process(std::vector<std::string> args) {
  platform::ProcessSpec spec;
  spec.program = std::string(P4_PROGRAM);
  spec.args = std::move(args);
  // A client that prompts reads end of file at once instead of waiting for an answer nobody can
  // give.
  spec.stdin_mode = platform::Stdio::null;
  spec.stdout_mode = platform::Stdio::pipe;
  spec.stderr_mode = platform::Stdio::pipe;
  return spec;
}

std::expected<P4Output, std::string> run_p4_captured(std::vector<std::string> args,
                                                     std::optional<std::string_view> stdin_data) {
  platform::ProcessSpec spec = p4_process(std::move(args));
  // Presence decides, not length: an empty but present input still gets a pipe.
  if (stdin_data) spec.stdin_mode = platform::Stdio::pipe;
  auto run = platform::run_captured(std::move(spec), stdin_data);
  if (!run) return std::unexpected(std::move(run.error()));
  return P4Output{run->exit_code, text::lossy_utf8(run->stdout_text), text::lossy_utf8(run->stderr_text)};
}

std::optional<std::string> parse_server_version(std::string_view info_output) {
  for (std::string_view line : text::split_lines(info_output)) {
    if (line.starts_with(SERVER_VERSION_PREFIX)) {
      return std::string(text::trim_unicode_whitespace(text::remove_all_occurrences(line, SERVER_VERSION_PREFIX)));
    }
  }
  return std::nullopt;
}

std::pair<bool, std::string> check_p4_installed() {
  auto run = run_p4_captured({"-V"});
  if (!run) return {false, std::move(run.error())};
  if (run->exit_code == 0) return {true, std::move(run->stdout_text)};
  return {false, std::move(run->stderr_text)};
}

std::expected<P4ConnectionStatus, std::string> check_p4_connection(std::string_view port, std::string_view user) {
  // A missing client is a status with every flag false, not an error, and the reason found by the
  // install check is replaced by a fixed message.
  if (!check_p4_installed().first) {
    return P4ConnectionStatus{
        .message = "Perforce command line client (p4) is not found in PATH.",
    };
  }

  auto info = run_p4_captured(with_args(build_p4_command(port, user), {"info"}));
  if (!info) return std::unexpected(std::move(info.error()));
  if (info->exit_code != 0) {
    // Standard output is the fallback when standard error holds only white space. `detail` is a
    // view into `info`, so it must be copied before `info` goes away.
    std::string_view detail = text::trim_unicode_whitespace(info->stderr_text);
    if (detail.empty()) detail = text::trim_unicode_whitespace(info->stdout_text);
    return P4ConnectionStatus{
        .is_installed = true,
        .message = "Failed to connect to Perforce server: " + std::string(detail),
    };
  }

  // A login check that cannot even run says only that the session is not usable.
  auto login_status = run_p4_captured(with_args(build_p4_command(port, user), {"login", "-s"}));
  // Both a failed run and a non-zero exit count as logged out; the server stays reachable because
  // `info` has already succeeded.
  const bool logged_in = login_status && login_status->exit_code == 0;

  return P4ConnectionStatus{
      .is_installed = true,
      .is_reachable = true,
      .is_logged_in = logged_in,
      .server_version = parse_server_version(info->stdout_text),
      .message = logged_in ? "Connected and authenticated."
                           : "Connected to server, but user session is expired or not logged in.",
  };
}

std::expected<std::string, std::string> run_p4_login(std::string_view port, std::string_view user,
                                                     std::string_view password) {
  // The client reads the password as one line, so the newline ends it. `input` is passed on as a
  // view and has to live until the run returns.
  std::string input(password);
  input.push_back('\n');
  auto run = run_p4_captured(with_args(build_p4_command(port, user), {"login"}), input);
  if (!run) return std::unexpected("Failed to run p4 login: " + run.error());
  if (run->exit_code != 0) return std::unexpected("Login failed: " + std::string(text::trim_unicode_whitespace(run->stderr_text)));
  return std::string(text::trim_unicode_whitespace(run->stdout_text));
}

}  // namespace tovren::p4
