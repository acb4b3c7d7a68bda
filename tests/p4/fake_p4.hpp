#pragma once
// A stand-in `p4` for tests: a small shell script in a temp folder put first on PATH. Each run
// records its arguments and what arrived on its standard input, then answers from fixture
// files chosen by sub-command ("version" for -V, "info", "login", "login-s", "clients",
// "changes", "sync"): <key>.out, <key>.err, <key>.code.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_program.hpp"

namespace tovren::p4::fakes {

using TempFolder = platform::testing::TempDir;

inline constexpr std::string_view FAKE_P4_SCRIPT = R"(#!/bin/sh
here=$(dirname "$0")
{ for a in "$@"; do printf '%s\n' "$a"; done; printf '\036\n'; } >> "$here/calls.log"
key=""
while [ $# -gt 0 ]; do
  case "$1" in
    -v|-p|-u|-c) shift; shift ;;
    -ztag) shift ;;
    -V) key=version; break ;;
    *) key=$1; [ "$1" = login ] && [ "$2" = "-s" ] && key=login-s; break ;;
  esac
done
readlink "/proc/$$/fd/0" > "$here/$key.stdin-source"
[ -f "$here/$key.noread" ] || cat > "$here/$key.stdin"
[ -f "$here/$key.out" ] && cat "$here/$key.out"
[ -f "$here/$key.err" ] && cat "$here/$key.err" >&2
[ -f "$here/$key.vanish" ] && rm -f "$0"
exit $(cat "$here/$key.code" 2>/dev/null || echo 0)
)";


// Puts `folder` first on PATH (or makes it the whole PATH) for the object's lifetime.
class PathOverride {
 public:
  enum class Keep { rest_of_path, nothing_else };
  PathOverride(const std::filesystem::path& folder, Keep keep) {
    const char* old = std::getenv("PATH");
    m_had_path = old != nullptr;
    if (old) m_old = old;
    std::string value = folder.string();
    if (keep == Keep::rest_of_path && old) value += ":" + m_old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~PathOverride() {
    if (m_had_path) ::setenv("PATH", m_old.c_str(), 1);
    else ::unsetenv("PATH");
  }
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  bool m_had_path = false;
  std::string m_old;
};

inline void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class FakeP4 {
 public:
  FakeP4() : m_path(m_folder.path(), PathOverride::Keep::rest_of_path) {
    write_file(script_path(), FAKE_P4_SCRIPT);
    ::chmod(script_path().c_str(), 0755);
  }

  std::filesystem::path script_path() const { return m_folder.path() / "p4"; }

  void answer(std::string_view key, int exit_code, std::string_view out = {}, std::string_view err = {}) {
    write_file(file(key, ".code"), std::to_string(exit_code));
    write_file(file(key, ".out"), out);
    write_file(file(key, ".err"), err);
  }
  // The run for `key` exits without reading its standard input.
  void skip_reading_input(std::string_view key) { write_file(file(key, ".noread"), ""); }
  // The script deletes itself after answering `key`, so later starts fail.
  void vanish_after(std::string_view key) { write_file(file(key, ".vanish"), ""); }

  // The arguments of every run, in order.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> runs(1);
    std::istringstream log(read_file(m_folder.path() / "calls.log"));
    for (std::string line; std::getline(log, line);) {
      if (line == "\036") runs.emplace_back();
      else runs.back().push_back(line);
    }
    runs.pop_back();
    return runs;
  }
  std::string received_input(std::string_view key) const { return read_file(file(key, ".stdin")); }
  // What the run's standard input was connected to ("/dev/null", "pipe:[…]").
  std::string input_source(std::string_view key) const {
    std::string source = read_file(file(key, ".stdin-source"));
    while (!source.empty() && source.back() == '\n') source.pop_back();
    return source;
  }

 private:
  std::filesystem::path file(std::string_view key, std::string_view suffix) const {
    return m_folder.path() / (std::string(key) + std::string(suffix));
  }

  TempFolder m_folder;
  PathOverride m_path;
};

}  // namespace tovren::p4::fakes
