/*
 * Checks that drop_mapped_pages takes pages of a read-only file mapping out of memory without
 * changing what is read from it. Each case maps the same file anew, touches its pages, drops a
 * range, and measures before it reads the content back, since reading brings the pages in again.
 */
#include "platform/idle_memory.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fake_program.hpp"

namespace tovren::platform {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPages = 16;

// Resident kibibytes of the mapping that starts at `start`, from /proc/self/smaps.
long resident_kib(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  char wanted[32];
  // A mapping's first line in smaps starts with its address range in bare hex. The dash keeps a
  // longer address with the same leading digits from matching.
  std::snprintf(wanted, sizeof wanted, "%lx-", reinterpret_cast<unsigned long>(start));
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    // Only such a first line has a dash before its first space. Each one sets the flag anew, so
    // the Rss line of another mapping is not taken.
    if (line.find('-') != std::string::npos && line.find(' ') > line.find('-')) inside = line.rfind(wanted, 0) == 0;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

TEST(IdleMemory, DroppedPagesOfAReadOnlyFileLeaveTheMappingAndReadBackTheSame) {
  testing::TempDir dir;
  const auto path = dir.path() / "blob.bin";
  std::string content(kPages * kPage, '\0');
  // Adding the page number makes neighbouring pages differ; i * 7 alone repeats every 256 bytes
  // and would make them alike.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / kPage);
  std::ofstream(path, std::ios::binary) << content;

  struct Case {
    const char* name;
    std::size_t offset;
    std::size_t size;
    long resident_after;  // KiB
  };
  // A range grows outward to whole pages. Offset 5000 with 8192 bytes ends before 13192 and
  // touches pages 1, 2 and 3, which leaves 13 pages or 52 KiB.
  const Case cases[] = {
      {"the whole file", 0, kPages * kPage, 0},
      {"one page exactly", kPage, kPage, (kPages - 1) * 4},
      {"a range inside one page takes that page", 5000, 100, (kPages - 1) * 4},
      {"a range across two page borders takes three pages", 5000, 2 * kPage, (kPages - 3) * 4},
      {"nothing", 0, 0, kPages * 4},
  };
  for (const auto& c : cases) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto* map = static_cast<const std::uint8_t*>(::mmap(nullptr, content.size(), PROT_READ, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(map, MAP_FAILED);
    // Volatile, so that the reads that bring the pages in are not optimized away.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < content.size(); i += kPage) sum = sum + map[i];
    ASSERT_EQ(resident_kib(map), static_cast<long>(kPages * 4)) << c.name;

    drop_mapped_pages({map + c.offset, c.size});
    EXPECT_EQ(resident_kib(map), c.resident_after) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map), content.size()), content) << c.name;
    ::munmap(const_cast<std::uint8_t*>(map), content.size());
  }
}

}  // namespace
}  // namespace tovren::platform
