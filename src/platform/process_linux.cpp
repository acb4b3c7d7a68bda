// Starting children with posix_spawn: the program is resolved before the child changes folder,
// every descriptor the launcher opens here is close-on-exec, and the child starts with an empty
// signal mask and SIGPIPE at its default even though the launcher ignores it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/process.hpp"
#include "platform/process_detail_linux.hpp"
#include "platform/unique_fd.hpp"

extern char** environ;

namespace tovren::platform {
namespace {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends are close-on-exec and numbered above the standard streams, so that duplicating one
// end onto 0, 1 or 2 in the child can never clobber another pipe end (the launcher may run with
// its own standard streams closed).
std::expected<Pipe, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  UniqueFd ends[2] = {UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (auto& end : ends) {
    if (end.get() >= 3) continue;
    const int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return std::unexpected(errno);
    end.reset(moved);
  }
  return Pipe{std::move(ends[0]), std::move(ends[1])};
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool spec_holds_nul(const ProcessSpec& spec) {
  if (holds_nul(spec.program)) return true;
  if (std::ranges::any_of(spec.args, holds_nul)) return true;
  if (spec.working_dir && holds_nul(spec.working_dir->native())) return true;
  return std::ranges::any_of(spec.env, [](const auto& entry) { return holds_nul(entry.first) || holds_nul(entry.second); });
}

std::vector<std::string> child_environment(const ProcessSpec& spec) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const auto& [name, value] : spec.env) {
    const std::string prefix = name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    entries.push_back(prefix + value);
  }
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&m_attributes); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &m_attributes; }

 private:
  posix_spawnattr_t m_attributes;
};

// Connects standard stream `target` of the child as asked. For a pipe, the parent's end is
// stored in `parent_end`; `child_reads` tells which way the data flows.
int plan_stream(SpawnActions& actions, Stdio mode, int target, bool child_reads, UniqueFd& parent_end,
                UniqueFd& child_end) {
  switch (mode) {
    case Stdio::inherit:
      return 0;
    case Stdio::null:
      return ::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null", child_reads ? O_RDONLY : O_WRONLY, 0);
    case Stdio::pipe: {
      auto pipe = make_pipe();
      if (!pipe) return pipe.error();
      parent_end.reset(child_reads ? pipe->write_end.release() : pipe->read_end.release());
      child_end.reset(child_reads ? pipe->read_end.release() : pipe->write_end.release());
      return ::posix_spawn_file_actions_adddup2(actions.get(), child_end.get(), target);
    }
  }
  return EINVAL;
}

}  // namespace

std::expected<Child, std::string> spawn(const ProcessSpec& spec) {
  ignore_sigpipe();
  if (spec_holds_nul(spec)) return std::unexpected(std::string(detail::nul_byte_text));
  auto program = detail::resolve_program(spec.program);
  if (!program) return std::unexpected(program.error());

  SpawnActions actions;
  std::array<UniqueFd, 3> parent_ends;
  std::array<UniqueFd, 3> child_ends;
  const std::array<Stdio, 3> modes = {spec.stdin_mode, spec.stdout_mode, spec.stderr_mode};
  for (int stream = 0; stream < 3; ++stream) {
    const int error = plan_stream(actions, modes[stream], stream, stream == 0, parent_ends[stream], child_ends[stream]);
    if (error != 0) return std::unexpected(detail::start_failure_text(error));
  }
  if (spec.working_dir) {
    const int error = ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_dir->c_str());
    if (error != 0) return std::unexpected(detail::start_failure_text(error));
  }
  // A child gets its three streams and nothing else of ours. Without this, a game would hold
  // the game server's listening socket (or the web view's descriptors) for as long as it runs,
  // and a relaunched launcher could not bind its port again.
  if (const int error = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3); error != 0) {
    return std::unexpected(detail::start_failure_text(error));
  }

  SpawnAttributes attributes;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t signals;
  ::sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(attributes.get(), &signals);
  ::sigaddset(&signals, SIGPIPE);
  ::posix_spawnattr_setsigdefault(attributes.get(), &signals);
  if (spec.new_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    ::posix_spawnattr_setpgroup(attributes.get(), 0);
  }
  ::posix_spawnattr_setflags(attributes.get(), flags);

  // argv[0] is the program as the caller wrote it, as a shell would pass it.
  std::vector<std::string> argv_texts;
  argv_texts.reserve(spec.args.size() + 1);
  argv_texts.push_back(spec.program);
  argv_texts.insert(argv_texts.end(), spec.args.begin(), spec.args.end());
  auto argv = pointers_to(argv_texts);
  auto env_texts = child_environment(spec);
  auto envp = pointers_to(env_texts);

  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program->c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
  if (error != 0) return std::unexpected(detail::start_failure_text(error));

  Child child;
  child.m_pid = pid;
  child.m_reaped = false;
  child.m_stdin = std::move(parent_ends[0]);
  child.m_stdout = std::move(parent_ends[1]);
  child.m_stderr = std::move(parent_ends[2]);
  return child;
}

}  // namespace tovren::platform
