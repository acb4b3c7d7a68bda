#pragma once
// How a child's command line is written on Windows, where a program receives one text and the C
// runtime splits it back into arguments. Pure functions, built and tested on every platform.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::engines {

// The quoting the C runtime's argument parser undoes: an empty argument or one holding a space
// or a tab is enclosed in double quotes; a double quote gets a backslash, and the backslashes
// directly before it (or before the closing quote) are doubled.
std::string quote_windows_argument(std::string_view arg);

// The program as given, in double quotes, then each argument after one space.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

// A program whose path ends in ".bat" or ".cmd", in any letter case, runs through cmd.exe.
bool is_batch_script(std::string_view program_path);

// "cmd.exe /e:ON /v:OFF /d /c " followed by the quoted script and its arguments, enclosed
// together in one more pair of double quotes. An argument holding a line break would end the
// interpreter's line early and fails with "batch file arguments are invalid"; every other
// argument is quoted so that the interpreter neither splits it nor expands %variables% in it.
std::expected<std::string, std::string> windows_batch_command_line(std::string_view script_path,
                                                                   const std::vector<std::string>& args);

}  // namespace tovren::engines
