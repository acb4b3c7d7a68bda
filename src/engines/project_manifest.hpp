#pragma once
// The manifest `orvel.project.json` that a code-first project keeps in its workspace folder to
// say how it runs.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::engines {

constexpr std::string_view project_manifest_name = "orvel.project.json";

struct OrvelProjectManifest {
  std::optional<std::string> run_command;
  std::optional<std::string> executable;  // run when `run_command` is blank

  friend bool operator==(const OrvelProjectManifest&, const OrvelProjectManifest&) = default;
};

// Decodes the manifest's text: an object with the optional keys "runCommand" and "executable"
// (string or null, each at most once, other keys ignored) or an array of exactly those two.
std::expected<OrvelProjectManifest, std::string> parse_project_manifest(std::string_view text);

// The manifest in `workspace`, or none when it is missing, unreadable, not UTF-8 or malformed.
std::optional<OrvelProjectManifest> read_project_manifest(const std::filesystem::path& workspace);

}  // namespace tovren::engines
