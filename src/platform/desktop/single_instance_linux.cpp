/*
 * Settles by a file lock whether this start becomes the primary or passes its working directory
 * and arguments to the one that runs. claim_or_hand_over alternates between both attempts until
 * one settles or the deadline passes: the lock leads through become_primary to a listening
 * PrimaryInstance, otherwise try_hand_over sends what encode_hand_over built. On the receiving
 * side serve_loop decodes the message, runs the callback and then sends the answer byte. The
 * folder must exist before a claim, so instance_folder comes first. Until serve is called,
 * connections only queue in the kernel.
 */
#include "platform/desktop/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"

namespace tovren::desktop {
namespace {

using platform::os_error_text;
using platform::UniqueFd;

using Clock = std::chrono::steady_clock;

// Largest body the primary takes, 1,048,576 bytes. serve_loop compares the announced length with
// it before allocating, and closes a longer hand-over unanswered.
constexpr std::size_t kMaxPayload = 1 << 20;
constexpr char kAnswer = 'k';
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// Bounds each wait on a client: connections are served one at a time, so a silent one would
// otherwise block the rest.
constexpr auto kReadLimit = std::chrono::seconds(2);
constexpr const char* kLockName = "instance.lock";

std::string folder_error(const std::filesystem::path& folder, int error) {
  return "Failed to prepare the instance folder " + folder.string() + ": " + os_error_text(error);
}

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // On Linux sun_path holds 108 bytes including the final NUL, so a path of 107 bytes still fits
  // and one of 108 is refused rather than cut short.
  if (text.size() >= sizeof(address.sun_path)) return std::unexpected("The instance socket path is too long: " + text);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

void set_timeouts(int fd, std::chrono::milliseconds limit) {
  // The kernel reads a zero timeout as "wait forever", so a deadline that has just passed (zero or
  // negative) becomes 1 ms. A limit of 1500 ms is split into 1 s and 500000 us.
  if (limit < std::chrono::milliseconds(1)) limit = std::chrono::milliseconds(1);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// A stream may deliver the bytes in pieces, so this loops until all have come. False on end of
// stream, an error or an expired timeout; `out` may then be partly filled.
bool read_exact(int fd, char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, out, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::chrono::milliseconds remaining(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// The caller must already hold the exclusive lock on `lock`, as the socket file is removed without
// asking; left in place, it would make bind fail. The lock moves into the returned object, so it
// is held while that object serves.
std::expected<std::unique_ptr<PrimaryInstance>, std::string> become_primary(UniqueFd lock,
                                                                            const std::filesystem::path& socket_path) {
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(address.error());
  // Whatever lies at the socket path belongs to a primary that is gone: we hold the lock.
  ::unlink(socket_path.c_str());
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return std::unexpected("Failed to create the instance socket: " + os_error_text(errno));
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0) {
    return std::unexpected("Failed to listen on the instance socket: " + os_error_text(errno));
  }
  return std::make_unique<PrimaryInstance>(std::move(lock), std::move(listener));
}

// `not_listening` invites another round of the caller's loop; the other two end it.
enum class Attempt { answered, not_listening, no_answer };

Attempt try_hand_over(const sockaddr_un& address, const std::string& message, Clock::time_point deadline) {
  UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int fd = connection.get();
  if (fd < 0) return Attempt::not_listening;
  // Set before connect, because the send timeout also limits a connect that waits on a full
  // backlog.
  set_timeouts(fd, remaining(deadline));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Attempt::not_listening;
  char answer = 0;
  const bool ok = send_all(fd, message) && read_exact(fd, &answer, 1) && answer == kAnswer;
  const int error = errno;
  if (ok) return Attempt::answered;
  // A primary that closed without answering may have been on its way out; try again.
  return error == EAGAIN || error == EWOULDBLOCK ? Attempt::no_answer : Attempt::not_listening;
}

}  // namespace

std::expected<std::filesystem::path, std::string> instance_folder(std::string_view identifier) {
  // The identifier becomes a single path component: "." would name the runtime folder itself and
  // ".." its parent, and the chmod below would then change those.
  if (identifier.empty() || identifier == "." || identifier == ".." ||
      identifier.find('/') != std::string_view::npos) {
    return std::unexpected("Invalid application identifier for the instance folder: " + std::string(identifier));
  }
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    folder = std::filesystem::path(runtime) / std::string(identifier);
  } else {
    folder = std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::geteuid()));
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(folder_error(folder, errno));
  struct stat info {};
  // mkdir also reports EEXIST for a file or a link, so what lies there is examined. lstat does not
  // follow links: a link to a folder fails the test below, which matters under /tmp, where other
  // users can create names.
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(folder_error(folder, errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected("The instance folder " + folder.string() + " is not a folder owned by this user");
  }
  // Only group and other bits count: 0755 & 077 leaves 055 and is narrowed, 0700 leaves 0 and is
  // not touched.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(folder_error(folder, errno));
  }
  return folder;
}

std::expected<bool, std::string> primary_is_running(const std::filesystem::path& folder) {
  const auto lock_path = folder / kLockName;
  UniqueFd lock(::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!lock.valid()) {
    // A missing folder gives ENOENT as well; there is then no lock to test.
    if (errno == ENOENT) return false;
    return std::unexpected("Failed to open the instance lock: " + os_error_text(errno));
  }
  // A shared lock is enough to see an exclusive one, and is let go at once.
  int result;
  // While this shared lock is held, a start's exclusive attempt fails with EWOULDBLOCK; its loop
  // tries again after a pause.
  do result = ::flock(lock.get(), LOCK_SH | LOCK_NB);
  while (result != 0 && errno == EINTR);
  const int error = errno;
  if (result == 0) return false;
  if (error == EWOULDBLOCK) return true;
  return std::unexpected("Failed to lock the instance lock: " + os_error_text(error));
}

std::string encode_hand_over(const HandOver& hand_over) {
  std::string body = hand_over.cwd;
  body.push_back('\0');
  for (const auto& arg : hand_over.argv) {
    body += arg;
    body.push_back('\0');
  }
  // Cwd "/a" with the one argument "x" gives a body of 5 bytes, "/a", NUL, "x", NUL, behind the
  // length bytes 05 00 00 00: 9 bytes in all.
  std::string message(4, '\0');
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((size >> (8 * i)) & 0xff);
  return message + body;
}

std::expected<HandOver, std::string> decode_hand_over(std::string_view payload) {
  // The final NUL guarantees that each find below succeeds, so `end + 1` never passes the end.
  // Empty arguments survive: "/a", NUL, NUL gives the cwd "/a" and one empty argument.
  if (payload.empty() || payload.back() != '\0') return std::unexpected("malformed hand-over");
  HandOver out;
  bool first = true;
  while (!payload.empty()) {
    const auto end = payload.find('\0');
    std::string part(payload.substr(0, end));
    payload.remove_prefix(end + 1);
    if (first) {
      out.cwd = std::move(part);
      first = false;
    } else {
      out.argv.push_back(std::move(part));
    }
  }
  return out;
}

std::expected<GuardClaim, std::string> claim_or_hand_over(const std::filesystem::path& folder, const HandOver& mine,
                                                          std::chrono::milliseconds answer_limit) {
  const auto lock_path = folder / kLockName;
  const auto socket_path = folder / "instance.sock";
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(address.error());

  // The lock file is left in place for good: were it removed, two starts could lock two different
  // files of the same name. O_CLOEXEC matters for the lock too, since a program started by the
  // primary would otherwise inherit the descriptor and keep the lock held after the primary's end.
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.valid()) return std::unexpected("Failed to open the instance lock: " + os_error_text(errno));

  const auto deadline = Clock::now() + answer_limit;
  const std::string message = encode_hand_over(mine);
  // Each round tries the lock first, so if the primary dies while we wait, this start takes its
  // place.
  while (true) {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      auto primary = become_primary(std::move(lock), socket_path);
      if (!primary) return std::unexpected(primary.error());
      return GuardClaim(std::move(*primary));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected("Failed to lock the instance lock: " + os_error_text(errno));
    }
    const Attempt attempt = try_hand_over(*address, message, deadline);
    // The deadline is checked after the attempt, so even a zero limit makes one try. A primary
    // still not listening by then counts as no_answer.
    if (attempt == Attempt::answered || attempt == Attempt::no_answer || Clock::now() >= deadline) {
      return GuardClaim(attempt == Attempt::answered ? HandOverOutcome::answered : HandOverOutcome::no_answer);
    }
    // The primary holds the lock but does not listen yet (or any more): look again shortly.
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kRetryPause, remaining(deadline)));
  }
}

PrimaryInstance::PrimaryInstance(UniqueFd lock, UniqueFd listener)
    : m_lock(std::move(lock)), m_listener(std::move(listener)) {}

PrimaryInstance::~PrimaryInstance() {
  // The byte ends the poll in serve_loop. The thread uses the descriptors, so it must finish
  // before they are destroyed; join also waits for a running callback, so this object must not be
  // destroyed from within that callback.
  if (m_thread.joinable()) {
    const char wake = 1;
    (void)!::write(m_wake_write.get(), &wake, 1);
    m_thread.join();
  }
}

void PrimaryInstance::serve(std::function<void(HandOver)> on_hand_over) {
  int wake_pipe[2];
  // A second call changes nothing while a thread exists. Both pipe ends are stored before the
  // thread starts, as serve_loop polls one at once.
  if (m_thread.joinable() || ::pipe2(wake_pipe, O_CLOEXEC) != 0) return;
  m_wake_read.reset(wake_pipe[0]);
  m_wake_write.reset(wake_pipe[1]);
  m_thread = std::thread([this, on_hand_over = std::move(on_hand_over)]() mutable { serve_loop(std::move(on_hand_over)); });
}

void PrimaryInstance::serve_loop(std::function<void(HandOver)> on_hand_over) {
  while (true) {
    pollfd fds[2] = {{m_listener.get(), POLLIN, 0}, {m_wake_read.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the listener, so a shutdown wins over connections still queued.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    const int fd = client.get();
    if (fd < 0) continue;
    ucred peer{};
    socklen_t peer_size = sizeof peer;
    // The kernel supplies the peer's user id. Another user's connection is closed without being
    // read.
    const bool same_user =
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) == 0 && peer.uid == ::geteuid();
    set_timeouts(fd, kReadLimit);
    unsigned char header[4];
    if (same_user && read_exact(fd, reinterpret_cast<char*>(header), 4)) {
      // Bytes 00 01 00 00 give 256. The top byte is widened to unsigned first, since 0x80 or more
      // shifted by 24 does not fit a signed int.
      const std::uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t(header[3]) << 24);
      std::string body(size <= kMaxPayload ? size : 0, '\0');
      if (size <= kMaxPayload && read_exact(fd, body.data(), size)) {
        if (auto hand_over = decode_hand_over(body)) {
          on_hand_over(std::move(*hand_over));
          send_all(fd, std::string_view(&kAnswer, 1));
        }
      }
    }
  }
}

}  // namespace tovren::desktop
