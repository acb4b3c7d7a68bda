/*
 * Exercises whole-file reading, durable writing and copying, and the removal of temporary files
 * left by dead writers, all against a real file system. The fixture gives each test its own
 * folder, and counting that folder's entries is how the tests notice a forgotten temporary. Errors
 * are compared with the exact system text or errno, so a changed message fails here. Some tests
 * fork: one to give up root, one to have a writer killed in the middle of its work.
 */
#include "platform/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os_error.hpp"

namespace tovren::platform {
namespace {

class WholeFileTest : public ::testing::Test {
 protected:
  WholeFileTest() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "tovren-durable-XXXXXX").string();
    m_dir = ::mkdtemp(pattern.data());
  }
  ~WholeFileTest() override { std::filesystem::remove_all(m_dir); }

  // Reads with a plain stream instead of read_whole_file, so a fault in the tested reader cannot
  // hide a fault in the writer. Binary mode and rdbuf keep NUL bytes and line ends as they are.
  static std::string content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Counts direct entries only, hidden names included, so a temporary left beside the target
  // raises the number.
  std::size_t entry_count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir), {}));
  }

  std::filesystem::path m_dir;
};

TEST_F(WholeFileTest, CreatesAndReplacesWithoutLeavingTemporaries) {
  const auto target = m_dir / "data.json";
  // The explicit length 3 keeps the NUL inside the text, which would otherwise end it after one
  // byte. The sizes shrink to zero and grow again, so bytes left over from an earlier content
  // would show.
  const std::string_view contents[] = {"first", "", std::string_view("a\0b", 3), "second, longer than before"};
  for (std::string_view bytes : contents) {
    ASSERT_TRUE(write_file_durably(target, bytes));
    EXPECT_EQ(content(target), bytes);
    EXPECT_EQ(entry_count(), 1u);
  }
}

TEST_F(WholeFileTest, KeepsTheModeOfTheFileItReplaces) {
  const auto target = m_dir / "private.json";
  ASSERT_TRUE(write_file_durably(target, "one"));
  // A save that renames a new file over the old one loses the old mode unless it is carried over,
  // which is what the second write has to do.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(write_file_durably(target, "two"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(WholeFileTest, WritesThroughALinkAndKeepsTheLink) {
  const auto real = m_dir / "real.json";
  const auto link = m_dir / "link.json";
  ASSERT_TRUE(write_file_durably(real, "old"));
  // Renaming onto the link's own path would put a regular file in its place, so the write has to
  // reach the file behind the link.
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(write_file_durably(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(content(real), "new");
}

TEST_F(WholeFileTest, FailuresCarryTheSystemMessageAndLeaveNothingBehind) {
  struct Case {
    std::string name;
    std::filesystem::path target;
    int expected_errno;
  };
  // The inner folder lets the last check show that the refused write left the existing folder and
  // its content alone.
  std::filesystem::create_directories(m_dir / "folder" / "inside");
  const std::vector<Case> cases = {
      {"target is a folder", m_dir / "folder", EISDIR},
      {"parent is missing", m_dir / "missing" / "data.json", ENOENT},
  };
  for (const auto& c : cases) {
    auto written = write_file_durably(c.target, "bytes");
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error(), os_error_text(c.expected_errno)) << c.name;
    // The one entry is the folder made above, so neither a temporary nor the missing parent was
    // created.
    EXPECT_EQ(entry_count(), 1u) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(m_dir / "folder" / "inside"));
}

// Root may write any file, so the check runs as an ordinary account where the tests run as root.
TEST_F(WholeFileTest, AReadOnlyFileRefusesTheSave) {
  const auto target = m_dir / "frozen.json";
  ASSERT_TRUE(write_file_durably(target, "kept"));
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const uid_t nobody = 65534;
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    // The account also gets the folder, because replacing a file by rename needs rights on the
    // folder only. The refusal must then come from the mode of the file itself.
    ASSERT_EQ(::chown(m_dir.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
  }
  // Turns the result into plain text, so that the child process can send it through a pipe.
  auto attempt = [&] {
    auto written = write_file_durably(target, "replaced");
    return written ? std::string("written") : written.error();
  };
  std::string outcome;
  if (as_root) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // Giving up root cannot be undone within a process, so a child does it and the test process
    // keeps its rights for the checks and the cleanup.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      // The group has to change first, since after setuid the process no longer has the right to
      // change it.
      std::string result = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? attempt() : "could not drop root";
      (void)!::write(pipe_ends[1], result.data(), result.size());
      ::_exit(0);
    }
    ::close(pipe_ends[1]);
    char buffer[256];
    ssize_t count;
    // The loop ends when read returns 0, which happens only once both processes have closed their
    // write ends.
    while ((count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
      outcome.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
  } else {
    outcome = attempt();
  }
  EXPECT_EQ(outcome, os_error_text(EACCES));
  EXPECT_EQ(content(target), "kept");
  EXPECT_EQ(entry_count(), 1u);
}

TEST_F(WholeFileTest, WholeReadsGiveEveryByteOrTheErrno) {
  // Larger than one read, with NUL bytes, so a short or text-minded read would show.
  std::string big(200 * 1024 + 7, 'x');
  // The text is 204807 bytes long, and a step of 4099 puts 50 NUL bytes in it, the first at offset
  // 0.
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = '\0';
  std::filesystem::create_directory(m_dir / "folder");
  struct Case {
    std::string name;
    std::filesystem::path path;
    std::optional<std::string> written;  // none: nothing is written there first
    std::expected<std::string, int> read;
  };
  const std::vector<Case> cases = {
      {"empty file", m_dir / "empty", "", ""},
      {"several reads long", m_dir / "big", big, big},
      {"missing", m_dir / "none", std::nullopt, std::unexpected(ENOENT)},
      {"a folder", m_dir / "folder", std::nullopt, std::unexpected(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty text still creates a file, while none leaves the path as it is. That keeps the
    // empty file apart from the missing one.
    if (c.written) {
      ASSERT_TRUE(write_file_durably(c.path, *c.written));
    }
    EXPECT_EQ(read_whole_file(c.path), c.read);
  }
}

// A limit refuses a regular file by its size before reading it, and anything else (here a
// device that never ends) once one byte more than the limit has come.
TEST_F(WholeFileTest, ReadsStopAtTheirLimit) {
  const std::string bytes(100000, 'l');
  ASSERT_TRUE(write_file_durably(m_dir / "file", bytes));
  struct Case {
    std::string name;
    std::filesystem::path path;
    std::size_t limit;
    std::expected<std::string, int> read;
  };
  // The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999 with EFBIG.
  // The empty device ends before its limit and gives an empty text, not an error.
  const std::vector<Case> cases = {
      {"file within its limit", m_dir / "file", bytes.size(), bytes},
      {"file one byte over", m_dir / "file", bytes.size() - 1, std::unexpected(EFBIG)},
      {"endless device", "/dev/zero", 70000, std::unexpected(EFBIG)},
      {"empty device", "/dev/null", 10, std::string()},
  };
  for (const auto& c : cases) EXPECT_EQ(read_whole_file(c.path, c.limit), c.read) << c.name;
}

TEST_F(WholeFileTest, CopiesARegularFileWholeAndRefusesStreams) {
  std::string big(3 * 1024 * 1024 + 11, 'c');
  for (std::size_t i = 0; i < big.size(); i += 65537) big[i] = '\0';
  ASSERT_TRUE(write_file_durably(m_dir / "source", big));
  ASSERT_TRUE(copy_file_durably(m_dir / "source", m_dir / "copy"));
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of content.
  EXPECT_TRUE(content(m_dir / "copy") == big);

  struct Case {
    std::string name;
    std::filesystem::path from;
    std::string error;
  };
  const std::vector<Case> refused = {
      {"endless device", "/dev/zero", "Not a regular file"},
      {"missing", m_dir / "none", os_error_text(ENOENT)},
  };
  for (const auto& c : refused) {
    auto copied = copy_file_durably(c.from, m_dir / "refused");
    ASSERT_FALSE(copied) << c.name;
    EXPECT_EQ(copied.error(), c.error) << c.name;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "refused")) << c.name;
  }
  // The two entries are source and copy.
  EXPECT_EQ(entry_count(), 2u) << "no temporary file is left";
}

TEST(WriteAll, GoesOnPastShortWritesUntilEveryByteIsOut) {
  // A pipe holds far less than this, so the writes come back short until the reader drains it.
  const std::string bytes(1 << 20, 'p');
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string received;
  // The reader needs its own thread: write blocks once the pipe is full, so writing and then
  // reading on one thread would hang.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(count));
  });
  const auto written = write_all(ends[1], bytes);
  ::close(ends[1]);
  // The write end is closed before the join, as the reader stops only at end of file. The join
  // also makes it sound to look at received from this thread.
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(written.has_value());
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, AFailureCarriesTheSystemMessage) {
  // Writing to a descriptor opened for reading fails with EBADF, whatever the file is.
  const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(write_all(read_only, "bytes"), std::unexpected(os_error_text(EBADF)));
  ::close(read_only);
}


// A writer killed between its write and its rename leaves its temporary file; the next start
// removes it, and only it.
TEST_F(WholeFileTest, TemporariesOfAKilledWriterAreRemovedAndNothingElse) {
  const auto target = m_dir / "data.json";
  // Eight MiB keep the temporary file around long enough for the polling below to meet it.
  const std::string payload(8u << 20, 'x');
  const std::string own = std::to_string(::getpid());
  std::optional<std::string> leftover;
  pid_t writer = 0;
  // A kill can land just after the rename, when no temporary is left, so the attempt is repeated
  // up to 20 times.
  for (int attempt = 0; attempt < 20 && !leftover; ++attempt) {
    writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The child never leaves this loop, so it cannot go on into the parent's part of the test.
      for (;;) (void)write_file_durably(target, payload);
    }
    // The process id in the name ties a temporary to its writer, so a leftover from an earlier
    // attempt is not taken for this one's.
    const std::string prefix = ".data.json." + std::to_string(writer) + ".";
    const auto pending = [&]() -> std::optional<std::string> {
      for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) return name;
      }
      return std::nullopt;
    };
    // Waits about ten seconds at most, 10000 polls of one millisecond each.
    for (int poll = 0; poll < 10000 && !pending(); ++poll) ::usleep(1000);
    ::kill(writer, SIGKILL);
    // The child has to be reaped, because a killed process keeps its id until then and would still
    // look like a running writer.
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    // Looks again after the death, since the file seen while polling may have been renamed before
    // the signal arrived.
    leftover = pending();
  }
  ASSERT_TRUE(leftover) << "no write was caught between its start and its rename";

  struct Case {
    std::string name;
    bool kept;
  };
  // Removal needs the full shape of a leading dot, target name, process id, number and .tmp, and
  // also a writer that is gone. The kept names each miss one of these.
  const std::vector<Case> cases = {
      {*leftover, false},
      {".data.json." + own + ".3.tmp", true},  // this process's own write may be in progress
      {".data.json.1.0.tmp", true},            // its writer still runs
      {".data.json.abc.1.tmp", true},
      {".data.json.1.tmp", true},
      {"data.json.1.2.tmp", true},
      {"notes.tmp", true},
      {"data.json", true},
  };
  for (const auto& c : cases) {
    // The leftover, and data.json if a write was completed, are already there and keep their
    // content.
    if (!std::filesystem::exists(m_dir / c.name)) std::ofstream(m_dir / c.name) << "x";
  }
  // The name carries the dead writer's id and has the right shape, so only being a folder can save
  // it.
  const std::string dead_folder = ".cache." + std::to_string(writer) + ".0.tmp";
  std::filesystem::create_directory(m_dir / dead_folder);

  remove_stale_temporaries(m_dir);

  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(m_dir / c.name), c.kept) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(m_dir / dead_folder)) << "folders are never removed";
}

}  // namespace
}  // namespace tovren::platform
