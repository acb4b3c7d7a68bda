/*
 * Tests the two checks a downloaded build must pass as an ELF file. The first compares the leading
 * bytes of the download with those of the running program, so short hand-made headers are enough.
 * The second reads an open file and wants its header tables, segments and sections to lie inside
 * it, so its cases start from a real build with one field changed or the end cut off. Expected
 * refusals are compared as whole texts.
 */
#include "updater/elf_header.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <expected>

#include <optional>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::updater {
namespace {

// The identification, type and machine of an ELF file: 64-bit little-endian x86-64 unless told.
std::string header(char elf_class = 2, char byte_order = 1, std::string machine = std::string("\x3e\x00", 2)) {
  // The literal is split after \x7f because a hexadecimal escape runs on over the hexadecimal
  // digits that follow, and the E of ELF would be taken as one.
  std::string bytes = std::string("\x7f" "ELF", 4) + elf_class + byte_order + std::string(1, '\x01');
  // Padding to 16 bytes puts the type at offset 16 and the machine at 18, which makes the whole
  // header 20 bytes long.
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
  // The header is 20 bytes long, so 19 bytes still show the magic but lose half of the machine
  // field and count as truncated. With no bytes at all, the magic is what is reported missing.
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
      // The text after << is built only when the expectation fails, so error() is not called on a
      // result that holds a value, which would be undefined.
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
  // An expected equals a string only if it holds a value, so a read error fails here too. Of the
  // 5020 bytes written, 20 come back; the file of three bytes gives all three and no error.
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

// Goes from the highest byte down, so the bytes 34 12 give 0x12 and then 0x1234. The cast keeps a
// byte of 0x80 or more from being sign-extended over the upper bits. The caller keeps at + size
// within the text.
std::uint64_t field(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The reverse of field(): 0x1234 with size 2 is stored as 34 12, and bits above the size are
// dropped.
void set_field(std::string& bytes, std::size_t at, int size, std::uint64_t value) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::expected<void, std::string> layout_of(const std::string& bytes) {
  test::TempDir dir;
  test::write_file(dir.path() / "build", bytes);
  const int fd = ::open((dir.path() / "build").c_str(), O_RDONLY | O_CLOEXEC);
  auto result = check_elf_layout(fd);
  ::close(fd);
  return result;
}

// Everything the headers point at must be inside the file; the cases change one field of a
// real 64-bit little-endian build, or cut it short.
TEST(ElfLayout, EverythingTheHeadersPointAtLiesInsideTheFile) {
  const std::string build = test::read_file(FAKE_NEW_BUILD);
  // The size is tested first, so that the two indexed bytes and the header fields read below
  // exist.
  if (build.size() < 64 || build[4] != 2 || build[5] != 1) GTEST_SKIP() << "the cases are written for 64-bit little-endian";
  const std::uint64_t phoff = field(build, 32, 8);
  const std::uint64_t shoff = field(build, 40, 8);
  const std::uint64_t phentsize = field(build, 54, 2);
  const std::uint64_t shentsize = field(build, 58, 2);
  const std::uint64_t shnum = field(build, 60, 2);
  const auto changed = [&](std::size_t at, int size, std::uint64_t value) {
    std::string bytes = build;
    set_field(bytes, at, size, value);
    return bytes;
  };
  // The first segment that has bytes in the file, and the last section (usually one with bytes).
  std::size_t segment = phoff;
  while (field(build, segment + 32, 8) == 0) segment += phentsize;
  // The headers stand in a row: with shoff 1000 and 30 entries of 64 bytes, the last begins at
  // 1000 + 29 * 64 = 2856.
  const std::size_t section = shoff + (shnum - 1) * shentsize;
  const std::string not_valid = "Downloaded update file is not a valid Linux executable (";
  struct Case {
    std::string what;
    std::string bytes;
    std::optional<std::string> error;  // none: accepted
  };
  // The huge values test for wrap-around: a segment at offset 4096 with length UINT64_MAX would
  // add up to 4095 in 64 bits and seem to fit. The last section is moved to size() + 1, so that
  // even an empty one starts outside.
  const std::vector<Case> cases = {
      {"the whole build", build, std::nullopt},
      {"its header alone, cut short", build.substr(0, 40), not_valid + "truncated ELF header)."},
      {"its header and nothing after", build.substr(0, 64), not_valid + "its program headers lie outside the file)."},
      {"the first three fifths", build.substr(0, build.size() * 3 / 5), not_valid + "its section headers lie outside the file)."},
      {"all but its last byte", build.substr(0, build.size() - 1), not_valid + "its section headers lie outside the file)."},
      {"program headers past the end", changed(32, 8, build.size()), not_valid + "its program headers lie outside the file)."},
      {"no program headers", changed(56, 2, 0), not_valid + "its program headers lie outside the file)."},
      {"a segment past the end", changed(segment + 8, 8, build.size()), not_valid + "its segments lie outside the file)."},
      {"a segment too long", changed(segment + 32, 8, UINT64_MAX), not_valid + "its segments lie outside the file)."},
      {"section headers past the end", changed(40, 8, UINT64_MAX - 10), not_valid + "its section headers lie outside the file)."},
      {"a section past the end", changed(section + 24, 8, build.size() + 1), not_valid + "its sections lie outside the file)."},
      {"a relocatable object", changed(16, 2, 1), not_valid + "it is not a program)."},
      {"no ELF magic", "PK\x03\x04" + build.substr(4), not_valid + "missing ELF header)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = layout_of(c.bytes);
    if (!c.error) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    }
  }
}

}  // namespace
}  // namespace tovren::updater
