/*
 * Turns a stored registry value into plain text.
 */
#include "engines/registry_reader.hpp"

#include <algorithm>

namespace tovren::engines {

std::optional<std::string> registry_text(const RegistryValue& value) {
  if (value.kind == RegistryValueKind::other) return std::nullopt;
  std::string text = value.data;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  // Terminators must be gone by now, or they would become line feeds too: "A\0B\0\0" gives "A", a
  // line feed, "B".
  if (value.kind == RegistryValueKind::multi_string) std::replace(text.begin(), text.end(), '\0', '\n');
  return text;
}

}  // namespace tovren::engines
