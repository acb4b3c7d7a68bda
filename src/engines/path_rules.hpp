#pragma once
// How the developer tools treat paths and programs on this platform. On Windows the project and
// workspace paths get backslashes, scan results forward slashes, the Unreal editor lives at
// Engine\Binaries\Win64\UnrealEditor.exe, engines are recognised by their ".exe" names and a
// command line goes to `cmd /C`. The Linux realisations are in path_rules_linux.cpp.

#include <filesystem>
#include <string>
#include <vector>

namespace tovren::engines {

// A path as text: invalid sequences become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The separator rewrite applied to project and workspace paths before use.
std::string to_native_separators(std::string path);

// The separator rewrite applied to the relative paths a workspace scan reports.
std::string to_scan_separators(std::string path);

// The editor program below an Unreal Engine root.
std::filesystem::path unreal_editor_path(const std::filesystem::path& root);

// Whether a folder entry is a program file, in place of the ".exe" name tests.
bool is_program_file(const std::filesystem::path& path);

struct ProgramInvocation {
  std::string program;
  std::vector<std::string> args;

  friend bool operator==(const ProgramInvocation&, const ProgramInvocation&) = default;
};

// The command interpreter running one command line.
ProgramInvocation command_interpreter(std::string line);

}  // namespace tovren::engines
