/*
 * Two independent checks on a title's executable: one judges the relative path as text, the other
 * resolves both paths on disk and compares the results.
 */
#include "packages/executable_path.hpp"

#include <system_error>

#include "packages/entry_name.hpp"

namespace tovren::packages {

namespace fs = std::filesystem;

std::expected<void, std::string> check_executable_rel_path(std::string_view executable_rel_path) {
  const auto name = enclose_entry_name(executable_rel_path);
  // An empty path or "bin/.." passes the name rules but leaves no components, and "bin/" names a
  // folder; neither can be launched.
  if (name && !name->components.empty() && !name->is_folder) return {};
  return std::unexpected("Refused executable path \"" + std::string(executable_rel_path) +
                         "\": a title's executable must be a relative path inside its install folder.");
}

std::expected<void, std::string> check_executable_inside(const fs::path& executable, const fs::path& install_dir) {
  std::error_code ec;
  const fs::path real_executable = fs::canonical(executable, ec);
  std::error_code dir_ec;
  const fs::path real_dir = fs::canonical(install_dir, dir_ec);
  // canonical fails on a path that does not exist, so a missing executable gets the same refusal.
  if (!ec && !dir_ec) {
    const fs::path inside = real_executable.lexically_relative(real_dir);
    // For "/g/a", "/g/a/bin/x" gives "bin/x" and passes; "/g/ab/x" gives "../ab/x" and is refused,
    // which a plain prefix comparison would miss.
    if (!inside.empty() && inside != "." && *inside.begin() != "..") return {};
  }
  return std::unexpected("Refused to launch \"" + executable.string() + "\": it leads outside the title's install folder \"" +
                         install_dir.string() + "\".");
}

}  // namespace tovren::packages
