#include "updater/elf_header.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::updater {
namespace {

// The identification, type and machine of an ELF file: 64-bit little-endian x86-64 unless told.
std::string header(char elf_class = 2, char byte_order = 1, std::string machine = std::string("\x3e\x00", 2)) {
  std::string bytes = std::string("\x7f" "ELF", 4) + elf_class + byte_order + std::string(1, '\x01');
  bytes.resize(16, '\0');
  bytes += std::string("\x03\x00", 2);  // a position-independent executable
  bytes += machine;
  return bytes;
}

const std::string other_kind = "Downloaded update is for another kind of machine (ELF ";

TEST(ElfHeader, TheUpdateMustSuitTheRunningProgram) {
  const std::string aarch64 = std::string("\xb7\x00", 2);
  struct Case {
    std::string what;
    std::string downloaded;
    std::string running = header();
    std::optional<std::string> error = std::nullopt;  // none: accepted
  };
  const std::vector<Case> cases = {
      {"the same kind", header()},
      {"the same kind, followed by the rest of the program", header() + std::string(4000, 'p')},
      {"32-bit", header(1), header(), other_kind + "class differs from this launcher's)."},
      {"big-endian", header(2, 2), header(), other_kind + "byte order differs from this launcher's)."},
      {"another machine", header(2, 1, aarch64), header(), other_kind + "machine differs from this launcher's)."},
      {"32-bit for another machine", header(1, 1, aarch64), header(),
       other_kind + "class/machine differ from this launcher's)."},
      {"the other way round", header(), header(2, 1, aarch64), other_kind + "machine differs from this launcher's)."},
      {"a truncated header", header().substr(0, 19), header(),
       "Downloaded update file is not a valid Linux executable (truncated ELF header)."},
      {"no ELF magic", "PK\x03\x04" + std::string(40, 'z'), header(),
       "Downloaded update file is not a valid Linux executable (missing ELF header)."},
      {"nothing at all", "", header(), "Downloaded update file is not a valid Linux executable (missing ELF header)."},
      {"a running program that is no ELF file", header(), "#!/bin/sh\n" + std::string(30, ' '),
       "This launcher's own program is not an ELF file, so the update cannot be checked."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = check_update_header(c.downloaded, c.running);
    if (!c.error) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    }
  }
}

TEST(ElfHeader, ReadsTheFirstBytesOfAFile) {
  test::TempDir dir;
  test::write_file(dir.path() / "long", header() + std::string(5000, 'p'));
  test::write_file(dir.path() / "short", "\x7f" "EL");
  EXPECT_EQ(read_header_prefix(dir.path() / "long"), header());
  EXPECT_EQ(read_header_prefix(dir.path() / "short"), std::string("\x7f" "EL"));
  const auto missing = read_header_prefix(dir.path() / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Cannot read " + (dir.path() / "missing").string() + ": No such file or directory (os error 2)");
  // This test program is an ELF file of this machine, like the launcher it stands for.
  const auto own = read_header_prefix("/proc/self/exe");
  ASSERT_TRUE(own.has_value()) << own.error();
  EXPECT_TRUE(check_update_header(*own, *own).has_value());
}

}  // namespace
}  // namespace tovren::updater
