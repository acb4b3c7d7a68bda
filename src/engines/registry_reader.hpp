#pragma once
// Read-only access to the registry keys in which Unreal Engine records its installations. The
// registry exists only on Windows: the Linux reader finds nothing, and tests use a fake.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::engines {

enum class RegistryRoot { current_user, local_machine };

enum class RegistryValueKind { string, expandable_string, multi_string, other };

struct RegistryValue {
  std::string name;
  RegistryValueKind kind = RegistryValueKind::string;
  // For the string kinds the stored text as UTF-8, terminating NULs included; empty otherwise.
  std::string data;
};

class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  // The values of a key in index order; none when the key cannot be opened. A value whose name
  // or data cannot be read is left out.
  virtual std::vector<RegistryValue> list_values(RegistryRoot root, std::string_view key_path) const = 0;
  // The names of a key's subkeys in index order; none when the key cannot be opened.
  virtual std::vector<std::string> list_subkeys(RegistryRoot root, std::string_view key_path) const = 0;
  virtual std::optional<RegistryValue> read_value(RegistryRoot root, std::string_view key_path,
                                                  std::string_view name) const = 0;
};

// The system's registry (on Linux a reader that finds nothing).
std::unique_ptr<RegistryReader> open_system_registry();

// A string value's text: trailing NULs removed, and for a multi-string the NULs between the
// strings turned into line feeds. None for the other kinds, which never name a folder.
std::optional<std::string> registry_text(const RegistryValue& value);

}  // namespace tovren::engines
