#pragma once
// A fake client (or GUI): a shell script that answers with fixed standard output, standard error
// and exit code, and appends one record per run to a log file (its working folder, whether it
// leads its own process group, where its standard streams go, its arguments, then "end"). The
// record comes last, so a test that saw "end" can remove the fake's folder.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_program.hpp"

namespace tovren::kvsc::testing {

using platform::testing::read_lines;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;
using platform::testing::write_file;
using platform::testing::write_script;

struct FakeAnswer {
  std::string stdout_text{};
  std::string stderr_text{};
  int exit_code = 0;
};

inline std::filesystem::path write_fake_kvsc(const std::filesystem::path& path, const std::filesystem::path& log,
                                             const FakeAnswer& answer = {}) {
  const auto out = path.string() + ".out";
  const auto err = path.string() + ".err";
  write_file(out, answer.stdout_text);
  write_file(err, answer.stderr_text);
  std::string body =
      "stdin=$(/usr/bin/readlink /proc/$$/fd/0) stdout=$(/usr/bin/readlink /proc/$$/fd/1)\n"
      "/usr/bin/cat '" + out + "'\n"
      "/usr/bin/cat '" + err + "' >&2\n"
      "{\n"
      "  printf 'cwd=%s\\n' \"$(pwd -P)\"\n"
      "  if [ \"$(/usr/bin/cut -d' ' -f5 /proc/$$/stat)\" = \"$$\" ]; then echo 'group=own'; else echo 'group=inherited'; fi\n"
      "  printf 'stdin=%s stdout=%s\\n' \"$stdin\" \"$stdout\"\n"
      "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
      "  echo end\n"
      "} >> '" + log.string() + "'\n";
  // 128 and above stand for a signal: the fake kills itself with it.
  body += answer.exit_code >= 128 ? "kill -" + std::to_string(answer.exit_code - 128) + " $$\n"
                                  : "exit " + std::to_string(answer.exit_code) + "\n";
  return write_script(path, body);
}

// One record per run, without the "end" line.
inline std::vector<std::vector<std::string>> read_runs(const std::filesystem::path& log) {
  std::vector<std::vector<std::string>> runs(1);
  for (auto& line : read_lines(log)) {
    if (line == "end") {
      runs.emplace_back();
    } else {
      runs.back().push_back(std::move(line));
    }
  }
  runs.pop_back();
  return runs;
}

// For children nobody waits for: the runs logged once `count` of them have finished, or what
// is there after ten seconds.
inline std::vector<std::vector<std::string>> await_runs(const std::filesystem::path& log, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read_runs(log).size() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return read_runs(log);
}

}  // namespace tovren::kvsc::testing
