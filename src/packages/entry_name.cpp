/*
 * Turns a stored name into a list of components by text alone, without touching the file system:
 * whole-name refusals come first, then a single pass pushes plain parts and lets ".." pop the part
 * before it.
 */
#include "packages/entry_name.hpp"

namespace tovren::packages {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<EnclosedName> enclose_entry_name(std::string_view stored_name) {
  if (stored_name.find('\0') != std::string_view::npos) return std::nullopt;
  // A leading separator covers "/x", "\x" and UNC or device prefixes ("\\server\share", "\\?\").
  if (!stored_name.empty() && is_separator(stored_name.front())) return std::nullopt;
  if (stored_name.size() >= 2 && is_ascii_letter(stored_name[0]) && stored_name[1] == ':') return std::nullopt;

  EnclosedName name;
  name.is_folder = !stored_name.empty() && is_separator(stored_name.back());
  std::size_t start = 0;
  // With "a/" the last pass starts at size() and yields an empty component, which is dropped. An
  // empty name is accepted with no components, so callers must check for that.
  while (start <= stored_name.size()) {
    std::size_t end = start;
    while (end < stored_name.size() && !is_separator(stored_name[end])) ++end;
    const std::string_view component = stored_name.substr(start, end - start);
    if (component == "..") {
      // "a/../b" becomes just "b", while "a/../../b" is refused here at the second "..".
      if (name.components.empty()) return std::nullopt;
      name.components.pop_back();
    } else if (!component.empty() && component != ".") {
      name.components.emplace_back(component);
    }
    start = end + 1;
  }
  return name;
}

}  // namespace tovren::packages
