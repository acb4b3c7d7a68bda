#include "platform/secret_store.hpp"

#include <map>
#include <mutex>

#include "platform/log.hpp"

namespace tovren::platform {
namespace {

class MemorySecretStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(name);
    if (it == m_values.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }

  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::string(name), std::string(value));
    return {};
  }

  std::expected<void, std::string> remove(std::string_view name) override {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(name);
    if (it != m_values.end()) m_values.erase(it);
    return {};
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::string, std::less<>> m_values;
};

class FallbackSecretStore final : public SecretStore {
 public:
  explicit FallbackSecretStore(std::unique_ptr<SecretStore> primary)
      : m_primary(std::move(primary)), m_memory(make_memory_secret_store()) {}

  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    if (auto* primary = active_primary()) {
      auto result = primary->get(name);
      if (result) return result;
      give_up_on_primary(result.error());
    }
    return m_memory->get(name);
  }

  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    if (auto* primary = active_primary()) {
      auto result = primary->set(name, value);
      if (result) return result;
      give_up_on_primary(result.error());
    }
    return m_memory->set(name, value);
  }

  std::expected<void, std::string> remove(std::string_view name) override {
    if (auto* primary = active_primary()) {
      auto result = primary->remove(name);
      if (result) return result;
      give_up_on_primary(result.error());
    }
    return m_memory->remove(name);
  }

 private:
  SecretStore* active_primary() {
    std::lock_guard lock(m_mutex);
    return m_primary_failed ? nullptr : m_primary.get();
  }

  void give_up_on_primary(const std::string& cause) {
    std::lock_guard lock(m_mutex);
    if (m_primary_failed) return;
    m_primary_failed = true;
    log::warn(log::lib_target,
              "Keyring unavailable, keeping secrets in memory for this session: " + cause);
  }

  std::mutex m_mutex;
  bool m_primary_failed = false;
  std::unique_ptr<SecretStore> m_primary;
  std::unique_ptr<SecretStore> m_memory;
};

// A name outside the four the commands accept, so a probe never touches a real entry.
constexpr std::string_view probe_name = "tovren-keyring-probe";

}  // namespace

std::unique_ptr<SecretStore> make_memory_secret_store() {
  return std::make_unique<MemorySecretStore>();
}

std::expected<void, std::string> probe_secret_store(SecretStore& store) {
  auto result = store.get(probe_name);
  if (!result) return std::unexpected(result.error());
  return {};
}

std::unique_ptr<SecretStore> make_fallback_secret_store(std::unique_ptr<SecretStore> primary) {
  return std::make_unique<FallbackSecretStore>(std::move(primary));
}

SecretStore& session_secret_store() {
  static const std::unique_ptr<SecretStore> store = [] {
    auto keyring = make_libsecret_store();
    if (auto probe = probe_secret_store(*keyring); !probe) {
      log::warn(log::lib_target,
                "Keyring unavailable, keeping secrets in memory for this session: " + probe.error());
      return make_memory_secret_store();
    }
    return make_fallback_secret_store(std::move(keyring));
  }();
  return *store;
}

}  // namespace tovren::platform
