// The keyring backend: one item per secret name in the default collection of the Secret
// Service, found by a schema of our own so that no other program's items are ever touched.

#include <libsecret/secret.h>

#include <string>

#include "platform/secret_store.hpp"

namespace tovren::platform {
namespace {

const SecretSchema* tovren_schema() {
  static const SecretSchema schema = {
      "com.tovrengames.launcher.Secret",
      SECRET_SCHEMA_NONE,
      {
          {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string take_error_text(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

class LibsecretStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    const std::string key(name);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(tovren_schema(), nullptr, &error,
                                                            "name", key.c_str(), nullptr);
    if (error != nullptr) {
      if (value != nullptr) secret_value_unref(value);
      return std::unexpected("Failed to read secret from keyring: " + take_error_text(error));
    }
    if (value == nullptr) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::optional<std::string> text{std::string(bytes, length)};
    secret_value_unref(value);
    return text;
  }

  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    const std::string key(name);
    const std::string label = "Tovren Launcher: " + key;
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(tovren_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                          secret, nullptr, &error, "name", key.c_str(), nullptr);
    secret_value_unref(secret);
    if (!stored || error != nullptr) {
      return std::unexpected("Failed to store secret in keyring: " + take_error_text(error));
    }
    return {};
  }

  std::expected<void, std::string> remove(std::string_view name) override {
    const std::string key(name);
    GError* error = nullptr;
    // FALSE without an error only means nothing was stored under the name.
    secret_password_clear_sync(tovren_schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error != nullptr) {
      return std::unexpected("Failed to remove secret from keyring: " + take_error_text(error));
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_libsecret_store() { return std::make_unique<LibsecretStore>(); }

}  // namespace tovren::platform
