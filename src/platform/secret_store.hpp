#pragma once
// Secrets at rest (the web API token, the assistant's provider keys). The Linux build keeps them
// in the user's keyring through the Secret Service; where no keyring is reachable they live in
// memory for this session only and are never written to a plain file.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The stored value, or nullopt when nothing is stored under the name.
  virtual std::expected<std::optional<std::string>, std::string> get(std::string_view name) = 0;
  virtual std::expected<void, std::string> set(std::string_view name, std::string_view value) = 0;
  // Removing a name that holds nothing succeeds.
  virtual std::expected<void, std::string> remove(std::string_view name) = 0;
};

// Values held in this process only. Thread-safe.
std::unique_ptr<SecretStore> make_memory_secret_store();

// The Secret Service on the session bus, under a schema of our own. Every call may fail when
// the bus, the keyring daemon or the keyring library is not there.
std::unique_ptr<SecretStore> make_libsecret_store();

}  // namespace tovren::platform
