#include "engines/path_rules.hpp"

#include "text/unicode_text.hpp"
#include "platform/process.hpp"

namespace tovren::engines {

std::string path_text(const std::filesystem::path& path) { return text::lossy_utf8(path.native()); }

// On Linux '/' is the only separator and '\' is an ordinary character of a name, so neither
// rewrite may touch a path.
std::string to_native_separators(std::string path) { return path; }

std::string to_scan_separators(std::string path) { return path; }

std::filesystem::path unreal_editor_path(const std::filesystem::path& root) {
  return root / "Engine" / "Binaries" / "Linux" / "UnrealEditor";
}

bool is_program_file(const std::filesystem::path& path) { return platform::is_executable_file(path); }

ProgramInvocation command_interpreter(std::string line) { return {"/bin/sh", {"-c", std::move(line)}}; }

}  // namespace tovren::engines
