#pragma once
// A temporary folder per test and whole-file reads and writes.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "support/fake_program.hpp"

namespace tovren::test {

using platform::testing::TempDir;
using platform::testing::read_file;



inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void make_executable(const std::filesystem::path& path) { ::chmod(path.c_str(), 0755); }

}  // namespace tovren::test
