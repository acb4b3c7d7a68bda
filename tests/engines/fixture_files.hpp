#pragma once
// Tiny file-system fixtures for the developer-tool tests: a temporary folder removed at the end,
// files and program scripts written into it, and scoped changes of PATH and the current folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/fake_program.hpp"

namespace tovren::testing {

using TempFolder = platform::testing::TempDir;
using platform::testing::read_file;
using platform::testing::ScopedEnv;


inline void write_file(const std::filesystem::path& path, std::string_view content = {}) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline void make_folder(const std::filesystem::path& path) { std::filesystem::create_directories(path); }

// A shell script with the execute bits set.
inline void write_program(const std::filesystem::path& path, std::string_view body) {
  write_file(path, "#!/bin/sh\n" + std::string(body) + "\n");
  ::chmod(path.c_str(), 0755);
}


// Sets (or, with none, removes) an environment variable and puts it back afterwards.

class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path m_old;
};

}  // namespace tovren::testing
