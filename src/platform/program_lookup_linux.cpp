/*
 * Turns a program name into a path that can be started, and an error code into the text of a
 * failed start. Bare names go through search_path for both find_program and resolve_program; names
 * with a '/' skip PATH. For those, find_program checks that the path exists, while resolve_program
 * only makes it absolute, so a missing file shows up at the start itself.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/process.hpp"
#include "platform/process_detail_linux.hpp"

namespace tovren::platform {

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // One execute bit of the three is enough, so true does not prove that the launcher's own user
  // may run the file.
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

namespace {

std::optional<std::filesystem::path> search_path(std::string_view name) {
  const char* path_variable = std::getenv("PATH");
  if (path_variable == nullptr) return std::nullopt;
  std::string_view entries = path_variable;
  while (true) {
    const auto colon = entries.find(':');
    // "/a::/b" yields "/a", "" and "/b". Without a further colon, npos makes substr take the whole
    // rest.
    const std::string_view entry = entries.substr(0, colon);
    if (!entry.empty()) {
      // A relative entry is resolved against the launcher's folder now, because the child may
      // start in another one.
      std::error_code ignored;
      auto candidate = std::filesystem::absolute(std::filesystem::path(entry) / name, ignored);
      if (!candidate.empty() && is_executable_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    entries.remove_prefix(colon + 1);
  }
}

}  // namespace

std::optional<std::filesystem::path> find_program(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.find('/') == std::string_view::npos) return search_path(name);
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::path(name), ignored)) return std::filesystem::path(name);
  return std::nullopt;
}

namespace detail {

std::string start_failure_text(int code) {
  char buffer[256];
  std::string message = strerror_r(code, buffer, sizeof buffer);
  while (!message.empty() && std::strchr(" \t\r\n", message.back()) != nullptr) message.pop_back();
  return message + " (os error " + std::to_string(code) + ")";
}

std::expected<std::string, std::string> resolve_program(std::string_view program) {
  // An empty name holds no '/', so without this check coming first it would be searched for on
  // PATH and reported as not found.
  if (program.empty() || program.back() == '/') return std::unexpected(std::string(no_file_name_text));
  if (program.find('/') == std::string_view::npos) {
    auto found = search_path(program);
    if (!found) return std::unexpected(std::string(program_not_found_text));
    return found->string();
  }
  std::error_code error;
  auto absolute = std::filesystem::absolute(std::filesystem::path(program), error);
  if (error) return std::unexpected(start_failure_text(error.value()));
  return absolute.string();
}

}  // namespace detail
}  // namespace tovren::platform
