#pragma once
// How every Perforce process is built and how the install check, the connection test and the
// login read their client runs. The program is always the bare name `p4`, found on PATH, run
// with separate arguments in the launcher's working folder and environment.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "p4/p4_records.hpp"
#include "platform/process.hpp"

namespace tovren::p4 {

inline constexpr std::string_view P4_PROGRAM = "p4";

// The arguments after the program name shared by every call but the install check and the
// sync: short network time-outs, then server and user exactly as given.
std::vector<std::string> build_p4_command(std::string_view port, std::string_view user);

// A run of `p4` with these arguments, standard input the null device, both outputs collected.
platform::ProcessSpec p4_process(std::vector<std::string> args);

// A captured run with both outputs decoded lossily from UTF-8.
struct P4Output {
  platform::ExitCode exit_code = 0;
  std::string stdout_text;
  std::string stderr_text;
};
std::expected<P4Output, std::string> run_p4_captured(std::vector<std::string> args,
                                                     std::optional<std::string_view> stdin_data = std::nullopt);

// The trimmed rest of the first line of `p4 info` output that begins with "Server version:".
std::optional<std::string> parse_server_version(std::string_view info_output);

// (installed, the client's version text or why it could not be run).
std::pair<bool, std::string> check_p4_installed();

std::expected<P4ConnectionStatus, std::string> check_p4_connection(std::string_view port, std::string_view user);

// The password travels only through the child's standard input.
std::expected<std::string, std::string> run_p4_login(std::string_view port, std::string_view user,
                                                     std::string_view password);

}  // namespace tovren::p4
