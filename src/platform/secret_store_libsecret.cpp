// The keyring backend: one item per secret name in the default collection of the Secret
// Service, found by a schema of our own so that no other program's items are ever touched.
// libsecret (and with it GIO, GObject and libgcrypt) is opened at the first call, so that a
// launcher with nothing in the keyring never maps it.

#include <libsecret/secret.h>

#include <string>

#include "platform/secret_store.hpp"
#include "platform/shared_library.hpp"

namespace tovren::platform {
namespace {

constexpr char kSecretSoname[] = "libsecret-1.so.0";
constexpr std::string_view kWhat = "keyring library";

// The pointer types are taken from the library's own headers, so calls through the table are
// type-checked like direct calls. Code outside load only ever sees a table with every slot filled.
struct SecretLibrary {
  decltype(&::secret_password_lookup_binary_sync) lookup = nullptr;
  decltype(&::secret_password_store_binary_sync) store = nullptr;
  decltype(&::secret_password_clear_sync) clear = nullptr;
  decltype(&::secret_value_new) value_new = nullptr;
  decltype(&::secret_value_get) value_get = nullptr;
  decltype(&::secret_value_unref) value_unref = nullptr;
  decltype(&::g_error_free) error_free = nullptr;
};

// Opens the library and fills the table. The chain of resolve calls stops at the first name not
// found, and the partly filled table is then dropped in favour of an error.
std::expected<SecretLibrary, std::string> load() {
  auto opened = open_shared_library(kSecretSoname, kWhat);
  if (!opened) return std::unexpected(opened.error());
  void* handle = *opened;
  SecretLibrary secret{};
  // g_error_free comes from GLib, which libsecret depends on; a handle's lookup reaches it.
  const bool complete = resolve(handle, "secret_password_lookup_binary_sync", secret.lookup) &&
                        resolve(handle, "secret_password_store_binary_sync", secret.store) &&
                        resolve(handle, "secret_password_clear_sync", secret.clear) &&
                        resolve(handle, "secret_value_new", secret.value_new) &&
                        resolve(handle, "secret_value_get", secret.value_get) &&
                        resolve(handle, "secret_value_unref", secret.value_unref) &&
                        resolve(handle, "g_error_free", secret.error_free);
  if (!complete) return std::unexpected(missing_function_text(kSecretSoname, kWhat));
  return secret;
}

// A failed load is remembered as well: each later call returns the same error without another
// attempt, so a library installed meanwhile is noticed only after a restart. On success the
// pointer refers to the static table and stays valid.
std::expected<const SecretLibrary*, std::string> secret_library() {
  // Kept for the process's life: GLib's type system cannot be unloaded.
  static const std::expected<SecretLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

// The entry with the null name ends the attribute list. SECRET_SCHEMA_NONE makes lookups match the
// schema name as well as the "name" attribute, so changing either string would leave items already
// stored unreachable.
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

// Takes ownership of the error. The message belongs to the GError, so it is copied before the
// free; a null error gives "unknown error", which set relies on when a store fails without saying
// why.
std::string take_error_text(const SecretLibrary& secret, GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) secret.error_free(error);
  return text;
}

// Holds no state of its own: all instances share the one library table and schema. The calls are
// the synchronous ones, so the calling thread waits for the keyring service to answer, and that
// can include the user unlocking the keyring.
class LibsecretStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    auto library = secret_library();
    if (!library) return std::unexpected("Failed to read secret from keyring: " + library.error());
    const SecretLibrary& secret = **library;
    // A string_view need not end in a null character, while the attribute is passed as a C string.
    const std::string key(name);
    GError* error = nullptr;
    // The arguments after the error are attribute pairs, and the final nullptr ends them; without
    // it the callee would read past its arguments.
    SecretValue* value = secret.lookup(tovren_schema(), nullptr, &error, "name", key.c_str(), nullptr);
    // Checked before the null test below, because lookup returns null both on failure and when no
    // item matches.
    if (error != nullptr) {
      if (value != nullptr) secret.value_unref(value);
      return std::unexpected("Failed to read secret from keyring: " + take_error_text(secret, error));
    }
    if (value == nullptr) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret.value_get(value, &length);
    // Built from the reported length, so zero bytes inside a secret survive. The bytes belong to
    // the value, so the copy has to come before the unref.
    std::optional<std::string> text{std::string(bytes, length)};
    secret.value_unref(value);
    return text;
  }

  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    auto library = secret_library();
    if (!library) return std::unexpected("Failed to store secret in keyring: " + library.error());
    const SecretLibrary& secret = **library;
    const std::string key(name);
    const std::string label = "Tovren Launcher: " + key;
    // The explicit length spares the view a terminator. The reference obtained here is ours and is
    // dropped right after the store, before the result is examined, so both outcomes release it.
    SecretValue* stored_value = secret.value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    GError* error = nullptr;
    // An item with the same attributes is replaced, so setting a name twice keeps one item. The
    // label is only for display in keyring tools; lookups go by the attribute.
    const gboolean stored = secret.store(tovren_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), stored_value,
                                         nullptr, &error, "name", key.c_str(), nullptr);
    secret.value_unref(stored_value);
    if (!stored || error != nullptr) {
      return std::unexpected("Failed to store secret in keyring: " + take_error_text(secret, error));
    }
    return {};
  }

  std::expected<void, std::string> remove(std::string_view name) override {
    auto library = secret_library();
    if (!library) return std::unexpected("Failed to remove secret from keyring: " + library.error());
    const SecretLibrary& secret = **library;
    const std::string key(name);
    GError* error = nullptr;
    // FALSE without an error only means nothing was stored under the name.
    secret.clear(tovren_schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error != nullptr) {
      return std::unexpected("Failed to remove secret from keyring: " + take_error_text(secret, error));
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_libsecret_store() { return std::make_unique<LibsecretStore>(); }

}  // namespace tovren::platform
