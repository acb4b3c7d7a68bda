#pragma once
// Temp folders and tiny shell-script programs that stand in for outside programs in tests.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovren::platform::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovren-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = std::filesystem::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

 private:
  std::filesystem::path m_path;
};

inline void write_file(const std::filesystem::path& path, const std::string& content, mode_t mode = 0644) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  ::chmod(path.c_str(), mode);
}

// A /bin/sh script with the given body, executable unless `mode` says otherwise.
inline std::filesystem::path write_script(const std::filesystem::path& path, const std::string& body, mode_t mode = 0755) {
  write_file(path, "#!/bin/sh\n" + body + "\n", mode);
  return path;
}

// A program that writes its working folder, its arguments and the named variables, one per
// line, to `log`: "cwd=/x", "arg=a", "env:NAME=value" or "env:NAME unset".
inline std::filesystem::path write_logging_program(const std::filesystem::path& path, const std::filesystem::path& log,
                                                   const std::vector<std::string>& variables = {}) {
  std::string body = "{\n  printf 'cwd=%s\\n' \"$(pwd -P)\"\n  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n";
  for (const auto& name : variables) {
    body += "  if [ \"${" + name + "+set}\" = set ]; then printf 'env:" + name + "=%s\\n' \"$" + name +
            "\"; else echo 'env:" + name + " unset'; fi\n";
  }
  body += "} > '" + log.string() + "'";
  return write_script(path, body);
}

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets (or, given none, removes) an environment variable for one scope and puts the old value
// back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    apply(value);
  }
  ~ScopedEnv() { apply(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(m_name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace tovren::platform::testing
