/*
 * Keeps secrets in a map owned by the store object, so they are gone once it is destroyed. One
 * mutex covers each lookup and change, and no method here returns the error side of its result.
 */
#include "platform/secret_store.hpp"

#include <map>
#include <mutex>

namespace tovren::platform {
namespace {

class MemorySecretStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(name);
    if (it == m_values.end()) return std::optional<std::string>{};
    // Copied while the lock is held, so a later set or remove cannot alter what the caller got.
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
  // std::less<> lets find compare a string_view directly, without building a std::string key.
  std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace

std::unique_ptr<SecretStore> make_memory_secret_store() {
  return std::make_unique<MemorySecretStore>();
}

}  // namespace tovren::platform
