#pragma once
// A private D-Bus session bus for tests (CI has none): a dbus-daemon started with a
// configuration of our own (no service activation) on a socket in a temporary folder, and
// optionally a gnome-keyring daemon serving the Secret Service on it. The environment of the
// test process (DBUS_SESSION_BUS_ADDRESS, HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME) is pointed at
// it, so code under test that uses the session bus finds this one.

#include <expected>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tovren::test {

class PrivateSessionBus {
 public:
  // Starts the bus; an error names what could not be started.
  static std::expected<PrivateSessionBus, std::string> start();

  PrivateSessionBus(PrivateSessionBus&& other) noexcept;
  PrivateSessionBus& operator=(PrivateSessionBus&&) = delete;
  ~PrivateSessionBus();

  // Starts gnome-keyring-daemon (secrets component, unlocked with a throw-away password) and
  // waits until it owns org.freedesktop.secrets on this bus.
  std::expected<void, std::string> start_keyring();

  const std::string& address() const { return m_address; }
  const std::filesystem::path& root() const { return m_root; }

 private:
  PrivateSessionBus() = default;

  std::filesystem::path m_root;
  std::string m_address;
  pid_t m_bus_pid = -1;
  pid_t m_keyring_pid = -1;
};

}  // namespace tovren::test
