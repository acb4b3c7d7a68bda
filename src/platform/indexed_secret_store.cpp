/*
 * Stores secrets in a keyring that is opened only when needed, guided by a file listing the names
 * it holds. Public calls take the mutex and go through index_ready(), which loads or rebuilds the
 * index on first use. The first keyring failure switches the store to memory for the rest of its
 * life. Index and keyring are changed in a fixed order, so a name may lack a value but a stored
 * value does not lack its name.
 */
#include "platform/indexed_secret_store.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/whole_file.hpp"

namespace tovren::platform {
namespace {

// Far more than any index of a few names needs; a larger file is not one of ours.
constexpr std::size_t kMaxIndexBytes = 64 * 1024;

using Names = std::set<std::string, std::less<>>;

// The names the index file lists among `known`, or nullopt when it is missing or is not a
// JSON array of texts (`corrupt` tells the two apart).
std::optional<Names> read_index(const std::filesystem::path& path, const std::vector<std::string>& known, bool& corrupt) {
  corrupt = false;
  auto text = read_whole_file(path, kMaxIndexBytes);
  if (!text) {
    // Only a missing file counts as not corrupt. Other read errors set the flag, which makes the
    // caller consult the keyring even when `starts_empty` is set.
    corrupt = text.error() != ENOENT;
    if (corrupt) log::warn(log::lib_target, path.string() + " cannot be read: " + os_error_text(text.error()));
    return std::nullopt;
  }
  auto value = json::parse(*text);
  const json::Array* list = value ? value->as_array() : nullptr;
  if (list == nullptr || !std::ranges::all_of(*list, [](const json::Value& v) { return v.is_string(); })) {
    corrupt = true;
    return std::nullopt;
  }
  Names names;
  for (const json::Value& entry : *list) {
    // Names outside `known` are dropped and thus vanish from the file at the next write;
    // duplicates merge in the set.
    if (std::ranges::find(known, *entry.as_string()) != known.end()) names.insert(*entry.as_string());
  }
  return names;
}

class IndexedSecretStore final : public SecretStore {
 public:
  explicit IndexedSecretStore(SecretIndexOptions options)
      : m_options(std::move(options)), m_memory(make_memory_secret_store()) {}

  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    std::lock_guard lock(m_mutex);
    // While the keyring is in use the memory store has never been written, so for a name missing
    // from the index this answers from an empty store.
    if (!index_ready() || !m_index->contains(name)) return m_memory->get(name);
    auto value = keyring().get(name);
    if (value) return value;
    give_up_on_keyring(value.error());
    return m_memory->get(name);
  }

  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    std::lock_guard lock(m_mutex);
    if (!index_ready()) return m_memory->set(name, value);
    // `added` decides what may be undone. If the name was already listed, an older value may sit
    // in the keyring, and taking the name out would hide it.
    const bool added = m_index->insert(std::string(name)).second;
    if (added) {
      if (auto written = write_index(); !written) {
        // The keyring has not been touched yet, so dropping the name again restores the state
        // before the call.
        m_index->erase(m_index->find(name));
        return std::unexpected("Failed to record the secret's name in " + m_options.index_path.string() + ": " +
                               written.error());
      }
    }
    auto stored = keyring().set(name, value);
    if (stored) return stored;
    // The value is not lost when the keyring refuses it: it goes to memory, and a name added just
    // for it leaves the index again.
    give_up_on_keyring(stored.error());
    if (added) {
      m_index->erase(m_index->find(name));
      (void)write_index();
    }
    return m_memory->set(name, value);
  }

  std::expected<void, std::string> remove(std::string_view name) override {
    std::lock_guard lock(m_mutex);
    if (!index_ready() || !m_index->contains(name)) return m_memory->remove(name);
    auto removed = keyring().remove(name);
    if (!removed) {
      give_up_on_keyring(removed.error());
      return m_memory->remove(name);
    }
    m_index->erase(m_index->find(name));
    // A name left behind only costs a lookup that finds nothing.
    if (auto written = write_index(); !written) log::warn(log::lib_target, "could not update the keyring index: " + written.error());
    return {};
  }

 private:
  // Whether the keyring is in use, with the index loaded (or rebuilt from the keyring) first.
  // False once the keyring has failed: memory serves from then on.
  bool index_ready() {
    // The one switch between keyring and memory. It is tested before m_index, which stays filled
    // after a failure but no longer counts.
    if (m_keyring_failed) return false;
    if (m_index) return true;
    bool corrupt = false;
    if (auto names = read_index(m_options.index_path, m_options.names, corrupt)) {
      m_index = std::move(*names);
      return true;
    }
    // The copy has to be made before write_index() below replaces the file.
    if (corrupt) set_aside_corrupt_index();
    // An unreadable index shows that the folder has been used, so `starts_empty` is trusted only
    // when the file is missing. Otherwise the keyring is asked, and if it fails nothing is written
    // and the file stays as it is.
    if (!corrupt && m_options.starts_empty) {
      m_index.emplace();
    } else if (!rebuild_index_from_keyring()) {
      return false;
    }
    // A failed write is only logged, because the index in memory is complete and serves this
    // session.
    if (auto written = write_index(); !written) log::warn(log::lib_target, "could not write the keyring index: " + written.error());
    return true;
  }

  // Every known name looked up once; the index stays unknown when the keyring does not answer.
  bool rebuild_index_from_keyring() {
    Names found;
    for (const std::string& name : m_options.names) {
      auto value = keyring().get(name);
      if (!value) {
        give_up_on_keyring(value.error());
        return false;
      }
      // An outer value without an inner one means the keyring answered but holds nothing under
      // that name.
      if (*value) found.insert(name);
    }
    // Assigned only after all lookups succeeded, so a partial list never passes for the full
    // index.
    m_index = std::move(found);
    return true;
  }

  std::expected<void, std::string> write_index() {
    json::Array list;
    // m_index must be loaded before this is called. The set keeps the names sorted, so equal
    // contents give the same list.
    for (const std::string& name : *m_index) list.emplace_back(name);
    return write_file_durably(m_options.index_path, json::write_compact(json::Value(std::move(list))));
  }

  void set_aside_corrupt_index() {
    auto aside = m_options.index_path;
    aside += ".corrupt";
    if (auto copied = copy_file_durably(m_options.index_path, aside); !copied) {
      log::warn(log::lib_target, "could not keep a copy of " + m_options.index_path.string() + ": " + copied.error());
    }
  }

  SecretStore& keyring() {
    // open_keyring has to return a store, since the result is dereferenced directly.
    if (!m_keyring) m_keyring = m_options.open_keyring();
    return *m_keyring;
  }

  void give_up_on_keyring(const std::string& cause) {
    if (m_keyring_failed) return;
    m_keyring_failed = true;
    log::warn(log::lib_target, "Keyring unavailable, keeping secrets in memory for this session: " + cause);
  }

  SecretIndexOptions m_options;
  // Guards everything below it. The private methods expect it to be held already and must not call
  // get, set or remove, because it is not recursive.
  std::mutex m_mutex;
  std::optional<Names> m_index;
  std::unique_ptr<SecretStore> m_keyring;
  bool m_keyring_failed = false;
  std::unique_ptr<SecretStore> m_memory;
};

}  // namespace

std::unique_ptr<SecretStore> make_indexed_secret_store(SecretIndexOptions options) {
  return std::make_unique<IndexedSecretStore>(std::move(options));
}

}  // namespace tovren::platform
