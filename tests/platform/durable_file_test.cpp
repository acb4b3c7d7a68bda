/*
 * Tests write_file_durably in a fresh folder per test: it replaces a file's content, keeps its
 * mode, writes through symbolic links and returns the system's error text on failure. Counting the
 * folder's entries after a write shows whether a temporary file was left behind.
 */
#include "platform/durable_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/os_error.hpp"

namespace tovren::platform {
namespace {

class DurableFileTest : public ::testing::Test {
 protected:
  DurableFileTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovren-durable-XXXXXX").string();
    // The members' folder is unique to each test, so the entry counts see nothing from other
    // tests.
    m_dir = ::mkdtemp(pattern.data());
  }
  ~DurableFileTest() override { std::filesystem::remove_all(m_dir); }

  // Reads in binary and in full, so null bytes survive the comparison.
  static std::string content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::size_t entry_count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir), {}));
  }

  std::filesystem::path m_dir;
};

TEST_F(DurableFileTest, CreatesAndReplacesWithoutLeavingTemporaries) {
  const auto target = m_dir / "data.json";
  // The explicit length of 3 keeps the null byte and the b; without it the view would end after
  // the a. The empty content after "first" shows that old bytes do not remain.
  const std::string_view contents[] = {"first", "", std::string_view("a\0b", 3), "second, longer than before"};
  for (std::string_view bytes : contents) {
    ASSERT_TRUE(write_file_durably(target, bytes));
    EXPECT_EQ(content(target), bytes);
    EXPECT_EQ(entry_count(), 1u);
  }
}

TEST_F(DurableFileTest, KeepsTheModeOfTheFileItReplaces) {
  const auto target = m_dir / "private.json";
  ASSERT_TRUE(write_file_durably(target, "one"));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(write_file_durably(target, "two"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask 07777 includes the setuid, setgid and sticky bits, so none of those may appear
  // either.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(DurableFileTest, WritesThroughALinkAndKeepsTheLink) {
  const auto real = m_dir / "real.json";
  const auto link = m_dir / "link.json";
  ASSERT_TRUE(write_file_durably(real, "old"));
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(write_file_durably(link, "new"));
  // Renaming a new file onto the link's own path would replace the link, so the write has to go to
  // the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(content(real), "new");
}

TEST_F(DurableFileTest, FailuresCarryTheSystemMessageAndLeaveNothingBehind) {
  struct Case {
    std::string name;
    std::filesystem::path target;
    int expected_errno;
  };
  // The target folder has something in it, so the check at the end can show that its content
  // survived the failed write.
  std::filesystem::create_directories(m_dir / "folder" / "inside");
  const std::vector<Case> cases = {
      {"target is a folder", m_dir / "folder", EISDIR},
      {"parent is missing", m_dir / "missing" / "data.json", ENOENT},
  };
  for (const auto& c : cases) {
    auto written = write_file_durably(c.target, "bytes");
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error(), os_error_text(c.expected_errno)) << c.name;
    // The one entry is "folder" itself; neither a temporary file nor the missing parent may have
    // been created.
    EXPECT_EQ(entry_count(), 1u) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(m_dir / "folder" / "inside"));
}

}  // namespace
}  // namespace tovren::platform
