#pragma once
// Child processes: start with separate arguments (never a shell), a working folder, added
// environment variables, null / piped / inherited standard streams and an optional new process
// group; find programs on PATH; run a tool to its end capturing both streams; read output line
// by line; wait for and reap children by pid only. Start failures read as the page shows them:
// "program not found", "program path has no file name", "nul byte found in provided data", or
// the system's message followed by " (os error N)".

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.hpp"

namespace tovren::platform {

enum class Stdio { null, pipe, inherit };

struct ProcessSpec {
  // A path (relative paths are made absolute before the child changes folder) or a bare name,
  // which is searched for on the launcher's PATH (see find_program).
  std::string program{};
  std::vector<std::string> args{};
  std::optional<std::filesystem::path> working_dir{};
  // Set for the child in this order, replacing a variable of the same name; the launcher's own
  // environment is inherited otherwise and never changed.
  std::vector<std::pair<std::string, std::string>> env{};
  Stdio stdin_mode = Stdio::null;
  Stdio stdout_mode = Stdio::null;
  Stdio stderr_mode = Stdio::null;
  bool new_process_group = false;
};

// How a child ended: its exit code, or 128 + the signal number when a signal killed it.
using ExitCode = int;

// A started child. Move-only. It owns its pipe ends; if it is destroyed before `wait` was
// called, a detached thread waits for and reaps the child, so no zombie is left.
class Child {
 public:
  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return m_pid; }
  std::uint32_t id() const { return static_cast<std::uint32_t>(m_pid); }

  // The parent's ends of the pipes asked for, or -1. Ownership stays with the child object.
  int stdin_fd() const { return m_stdin.get(); }
  int stdout_fd() const { return m_stdout.get(); }
  int stderr_fd() const { return m_stderr.get(); }
  // Closes the parent's end of the child's standard input.
  void close_stdin();
  // Hands the parent's end of a pipe over to the caller, who must close it.
  int take_stdout();
  int take_stderr();

  // Closes the child's standard input first, then waits without a time limit until the child
  // ends and reaps it. A second call gives the same exit code again.
  std::expected<ExitCode, std::string> wait();

 private:
  friend std::expected<Child, std::string> spawn(const ProcessSpec& spec);
  void close_pipes();
  // Leaves an un-waited child to a detached reaper thread and forgets it.
  void release();

  pid_t m_pid = -1;
  UniqueFd m_stdin;
  UniqueFd m_stdout;
  UniqueFd m_stderr;
  bool m_reaped = true;
  ExitCode m_exit_code = 0;
};

std::expected<Child, std::string> spawn(const ProcessSpec& spec);

// The full path of a bare program name found on PATH (empty entries skipped; the current
// folder is not searched), or none. A name holding a '/' is returned unchanged if it exists.
std::optional<std::filesystem::path> find_program(std::string_view name);

// True for a regular file with an execute bit: the platform's test for "an executable".
bool is_executable_file(const std::filesystem::path& path);

struct CapturedRun {
  ExitCode exit_code = 0;
  std::string stdout_text{};
  std::string stderr_text{};
};

// Runs `spec` to its end with standard output and error piped and drained together (so a
// chatty child never blocks on a full pipe). When `stdin_data` is given it is written to the
// child's standard input, which is then closed (a child that exits early cannot hurt us).
// With a `time_limit` the child runs in a process group of its own; when it has not ended and
// closed both streams by then, the group is killed, the child reaped and the run fails with
// "timed out after N ms".
std::expected<CapturedRun, std::string> run_captured(ProcessSpec spec,
                                                     std::optional<std::string_view> stdin_data = std::nullopt,
                                                     std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

// Reads lines from a file descriptor through an 8 KiB buffer. A line ends at LF; the LF and a
// CR before it are removed. The last line is returned even without a final LF. The descriptor
// stays the caller's to close. Lines are bytes as read; no text decoding is applied.
class LineReader {
 public:
  explicit LineReader(int fd);
  // The next line, or none at the end of the stream (or on a read error).
  std::optional<std::string> next_line();

 private:
  int m_fd;
  std::string m_buffer;
  std::size_t m_start = 0;
  bool m_eof = false;
};

// Waits at most `limit` for any process (not only our children) to end, through a pidfd.
// True once the process was opened and waited for, whether it ended or the time ran out; false
// when it cannot be opened (it has already ended, or the id is not valid).
bool wait_for_process_exit(std::uint32_t pid, std::chrono::milliseconds limit);

// The path of the running executable (the target of /proc/self/exe).
std::expected<std::filesystem::path, std::string> current_executable_path();

std::uint32_t current_process_id();

// True while a process with this id exists (any process, not only our children).
bool process_exists(std::uint32_t pid);

// Writing to a pipe whose reader has gone must fail with EPIPE instead of ending the launcher.
// Called once at start-up and by `spawn`; safe to call again.
void ignore_sigpipe();

}  // namespace tovren::platform
