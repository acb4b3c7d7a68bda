#pragma once
// Pieces of the process layer shared by its Linux files; not part of the public contract.

#include <expected>
#include <string>
#include <string_view>

namespace tovren::platform::detail {

inline constexpr std::string_view program_not_found_text = "program not found";
inline constexpr std::string_view no_file_name_text = "program path has no file name";
inline constexpr std::string_view nul_byte_text = "nul byte found in provided data";

// The system's message for `code` with trailing white space removed, then " (os error N)".
std::string start_failure_text(int code);

// The absolute path a start should execute: a bare name is looked up on PATH, a path holding a
// '/' is made absolute against the launcher's current folder. The error is the start-failure
// text ("program not found", "program path has no file name").
std::expected<std::string, std::string> resolve_program(std::string_view program);

}  // namespace tovren::platform::detail
