#pragma once
// The keyring behind an index of the names stored in it, so that a launcher with nothing in
// the keyring never opens it (the keyring's libraries cost the idle launcher about 3 MiB).
// The index is a small JSON file of names, never of values: a name missing from it is read
// as holding nothing, without asking the keyring.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/secret_store.hpp"

namespace tovren::platform {

struct SecretIndexOptions {
  // The index file, e.g. <data folder>/keyring_index.json.
  std::filesystem::path index_path;
  // Every name a caller may use. Where the index is missing or unreadable and `starts_empty`
  // is false (a keyring filled before the index existed), each of them is looked up once and
  // the index written from what the keyring holds.
  std::vector<std::string> names;
  // Whether a missing index means that nothing has been stored yet (a data folder used for
  // the first time), so that it is written empty without asking the keyring.
  bool starts_empty = false;
  // Opens the store the indexed names live in (the keyring, or memory where none answers);
  // called once, at the first call that needs it.
  std::function<std::unique_ptr<SecretStore>()> open_keyring;
};

// Thread-safe. Names are added to the index before their value goes to the keyring, and
// removed after it has left, so an interruption leaves at most a name with nothing behind it.
std::unique_ptr<SecretStore> make_indexed_secret_store(SecretIndexOptions options);

}  // namespace tovren::platform
