/*
 * Stands in for a system registry with one that holds nothing, so code written against
 * RegistryReader runs unchanged and finds no engines there: both lists come back empty and a
 * single value as none.
 */
#include "engines/registry_reader.hpp"

namespace tovren::engines {
namespace {

class NoRegistry final : public RegistryReader {
 public:
  std::vector<RegistryValue> list_values(RegistryRoot, std::string_view) const override { return {}; }
  std::vector<std::string> list_subkeys(RegistryRoot, std::string_view) const override { return {}; }
  std::optional<RegistryValue> read_value(RegistryRoot, std::string_view, std::string_view) const override {
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<RegistryReader> open_system_registry() { return std::make_unique<NoRegistry>(); }

}  // namespace tovren::engines
