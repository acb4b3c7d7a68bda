#pragma once
// A fake editor or project program that writes its working folder, arguments and the launcher's
// environment variables to a log file, and what the tests read back from that log.

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_files.hpp"

namespace tovren::testing {

struct ProgramLog {
  std::string cwd;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // TOVREN_LAUNCHER_* names that were set, without the prefix
};

inline constexpr const char* launcher_variable_suffixes = "PORT APP_ID USER_ID DISPLAY_NAME EMAIL GAME_KEY";

// Shell text that logs into `log`; usable as a whole program body or inside a `sh -c` line.
inline std::string logging_script(const std::filesystem::path& log) {
  return std::string("{ echo \"cwd=$(pwd -P)\"; for a in \"$@\"; do echo \"arg=$a\"; done; for n in ") +
         launcher_variable_suffixes +
         "; do eval \"s=\\${TOVREN_LAUNCHER_$n+set}; v=\\${TOVREN_LAUNCHER_$n}\"; "
         "[ \"$s\" = set ] && echo \"env=$n=$v\"; done; } > '" + log.string() + "'";
}

inline void write_logging_program(const std::filesystem::path& program, const std::filesystem::path& log) {
  write_program(program, logging_script(log));
}

inline ProgramLog read_program_log(const std::filesystem::path& log) {
  ProgramLog parsed;
  std::istringstream lines(read_file(log));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("cwd=")) {
      parsed.cwd = line.substr(4);
    } else if (line.starts_with("arg=")) {
      parsed.args.push_back(line.substr(4));
    } else if (line.starts_with("env=")) {
      const std::size_t eq = line.find('=', 4);
      parsed.env[line.substr(4, eq - 4)] = line.substr(eq + 1);
    }
  }
  return parsed;
}

}  // namespace tovren::testing
