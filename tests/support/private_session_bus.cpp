/*
 * Runs a throw-away session bus, and on request a keyring daemon, as child processes, and deletes
 * their files when the owning object dies. start() makes a folder under /tmp, writes the bus
 * configuration there, launches dbus-daemon, points this process's environment at the folder and
 * polls until the bus answers. start_keyring() works on a started bus, because its daemon finds
 * the bus through that environment. The object owns both process ids and the folder, so an early
 * error return from start() cleans up through the destructor.
 */
#include "support/private_session_bus.hpp"

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tovren::test {
namespace {

constexpr const char* bus_config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Returns the child's id, or a text with the error number, which posix_spawnp hands back as its
// result rather than in errno. The program is looked up in PATH, and argv must hold at least its
// name. A negative stdin_fd gives the child /dev/null as input; standard error stays shared with
// the test.
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& argv, int stdin_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The pointers borrow from argv's strings, and the list has to end in a null pointer.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected("cannot start " + argv[0] + ": " + std::to_string(rc));
  return pid;
}

// Ends a child and waits for it, so it leaves no zombie and is gone on return. The guard matters
// because kill() with 0 or -1 addresses a whole group of processes, not one child.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// True once `name` has an owner on the bus at `address`, asked over a connection of our own;
// with no name, true once the bus accepts connections.
bool name_has_owner(const std::string& address, const char* name) {
  GError* error = nullptr;
  // The MESSAGE_BUS_CONNECTION flag makes GLib say Hello to the bus while connecting, so success
  // already shows that the daemon answers messages.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) {
    g_clear_error(&error);
    return false;
  }
  if (name == nullptr) {
    g_object_unref(connection);
    return true;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      1000, nullptr, &error);
  bool owned = false;
  if (reply != nullptr) {
    // g_variant_get stores a gboolean, which is as wide as an int, so it must not be given the
    // address of a bool.
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    owned = value;
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_object_unref(connection);
  return owned;
}

}  // namespace

std::expected<PrivateSessionBus, std::string> PrivateSessionBus::start() {
  PrivateSessionBus bus;
  char pattern[] = "/tmp/tovren-bus-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return std::unexpected(std::string("mkdtemp failed"));
  bus.m_root = pattern;
  std::filesystem::create_directories(bus.m_root / "home");
  std::filesystem::create_directories(bus.m_root / "data");
  std::filesystem::create_directories(bus.m_root / "run");
  // XDG_RUNTIME_DIR is meant to be accessible to its owner alone, so the mode is set outright
  // instead of being left to the umask.
  std::filesystem::permissions(bus.m_root / "run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);

  const auto socket = (bus.m_root / "bus").string();
  std::string config = bus_config;
  config.replace(config.find("@SOCKET@"), 8, socket);
  const auto config_path = bus.m_root / "bus.conf";
  // The temporary stream is flushed and closed at the end of this statement, before the daemon is
  // started to read the file.
  std::ofstream(config_path) << config;

  auto pid = spawn({"dbus-daemon", "--nofork", "--config-file=" + config_path.string()}, -1);
  if (!pid) return std::unexpected(pid.error());
  bus.m_bus_pid = *pid;
  bus.m_address = "unix:path=" + socket;

  // Children started from here on inherit these values, the keyring daemon among them. setenv
  // changes the whole process, so no other thread should be reading the environment meanwhile.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.m_address.c_str(), 1);
  setenv("HOME", (bus.m_root / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (bus.m_root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (bus.m_root / "run").c_str(), 1);
  unsetenv("DISPLAY");

  // Up to 100 tries with 50 ms between them give the daemon about 5 seconds, plus the time the
  // attempts take.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (name_has_owner(bus.m_address, nullptr)) return bus;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unexpected(std::string("dbus-daemon did not come up"));
}

std::expected<void, std::string> PrivateSessionBus::start_keyring() {
  int pipe_fds[2];
  // O_CLOEXEC keeps the child from inheriting the write end, which would stop it from ever seeing
  // the end of its input. The copy that spawn() makes on standard input does stay open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe failed"));
  auto pid = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                   pipe_fds[0]);
  close(pipe_fds[0]);
  if (!pid) {
    close(pipe_fds[1]);
    return std::unexpected(pid.error());
  }
  m_keyring_pid = *pid;
  // The password of the throw-away login keyring; closing the pipe ends it.
  const char password[] = "test-keyring";
  // The array has 13 bytes with its terminating zero; 12 are written, so the zero does not become
  // part of the password.
  [[maybe_unused]] auto written = write(pipe_fds[1], password, sizeof password - 1);
  close(pipe_fds[1]);

  for (int attempt = 0; attempt < 100; ++attempt) {
    if (name_has_owner(m_address, "org.freedesktop.secrets")) return {};
    int status = 0;
    if (waitpid(m_keyring_pid, &status, WNOHANG) == m_keyring_pid) {
      // waitpid has already reaped this child, so the id is dropped; the destructor could
      // otherwise signal an unrelated process that got the same number.
      m_keyring_pid = -1;
      return std::unexpected(std::string("gnome-keyring-daemon exited early"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unexpected(std::string("gnome-keyring-daemon did not take org.freedesktop.secrets"));
}

// The source is left with an empty folder and -1 ids, so its destructor stops nothing and deletes
// nothing. start() depends on this when it moves the local bus into its result.
PrivateSessionBus::PrivateSessionBus(PrivateSessionBus&& other) noexcept
    : m_root(std::exchange(other.m_root, {})),
      m_address(std::exchange(other.m_address, {})),
      m_bus_pid(std::exchange(other.m_bus_pid, -1)),
      m_keyring_pid(std::exchange(other.m_keyring_pid, -1)) {}

// The keyring goes first because it is a client of the bus, and the folder last because both
// processes use files in it. The error_code overload keeps a failed removal from throwing out of
// the destructor.
PrivateSessionBus::~PrivateSessionBus() {
  stop(m_keyring_pid);
  stop(m_bus_pid);
  if (!m_root.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
}

}  // namespace tovren::test
