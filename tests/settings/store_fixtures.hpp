/*
 * Helpers shared by the settings tests: an environment answered from a map instead of the real
 * process, and whole-file reads and writes in binary mode so that texts compare byte for byte.
 */
#pragma once
// A temporary folder per test and an environment whose variables the test chooses.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/known_folders.hpp"
#include "support/fake_program.hpp"

namespace tovren::settings::testing {

using TempFolder = platform::testing::TempDir;


inline platform::UserEnvironment fake_environment(std::map<std::string, std::string> variables,
                                                  std::optional<std::filesystem::path> account_home = std::nullopt) {
  // Both callbacks hold copies, so the environment outlives the arguments, and a name missing from
  // the map reads as unset, not as an empty string.
  return platform::UserEnvironment{
      .variable = [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
      },
      .account_home = [account_home] { return account_home; },
  };
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace tovren::settings::testing
