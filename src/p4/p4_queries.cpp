/*
 * Runs two listing commands and turns their text output into records. Each listing extends the
 * arguments of `build_p4_command`, runs them through `run_p4_captured` and hands standard output
 * to its parser. Both parsers pass over the lines once with one record open, and store it when the
 * next record starts or the output ends. They report no errors themselves: failures come from the
 * run, its exit code or a refused depot path.
 */
#include "p4/p4_queries.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "p4/p4_command.hpp"
#include "text/unicode_text.hpp"

namespace tovren::p4 {
namespace {

enum class WorkspaceField { client, owner, host, root, stream, description };

// The space that ends each tag is part of the match; without it a longer field name with the same
// beginning would be taken too.
struct WorkspaceTag {
  std::string_view tag;
  WorkspaceField field;
};

// Tested in this order; the first tag a line begins with decides.
constexpr std::array<WorkspaceTag, 6> WORKSPACE_TAGS{{
    {"... client ", WorkspaceField::client},
    {"... Owner ", WorkspaceField::owner},
    {"... Host ", WorkspaceField::host},
    {"... Root ", WorkspaceField::root},
    {"... Stream ", WorkspaceField::stream},
    {"... Description ", WorkspaceField::description},
}};

std::string tag_value(std::string_view line, std::string_view tag) {
  return std::string(text::trim_unicode_whitespace(text::remove_all_occurrences(line, tag)));
}

// An optional sign, at least one digit, nothing else, and no overflow.
std::optional<std::int64_t> parse_i64(std::string_view text) {
  // `std::from_chars` accepts a minus sign but no plus, so the plus is removed here. The digit
  // check that follows keeps out "+-5", which would otherwise be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Fields are taken by word position: "Change 12 on 2024/05/01 by ann@ws" gives 12 from word 1, the
// date from word 3 and the owner from word 5. Fewer than six words or an unreadable number gives
// none.
std::optional<P4Changelist> parse_head_line(std::string_view trimmed) {
  const std::vector<std::string_view> words = text::split_unicode_whitespace(trimmed);
  if (words.size() < 6) return std::nullopt;
  const std::optional<std::int64_t> number = parse_i64(words[1]);
  if (!number) return std::nullopt;

  P4Changelist changelist;
  changelist.changelist = *number;
  changelist.date = std::string(words[3]);
  const std::string_view owner = words[5];
  const std::size_t at = owner.find('@');
  // Without an "@", `at` is npos: the whole word becomes the user and the client stays empty.
  changelist.user = std::string(owner.substr(0, at));
  if (at != std::string_view::npos) {
    const std::string_view after = owner.substr(at + 1);
    // A second "@" ends the client, so "ann@ws@x" gives "ws".
    changelist.client = std::string(after.substr(0, after.find('@')));
  }
  return changelist;
}

// Needs the untrimmed line as well, because the indent that marks a description line is gone from
// `trimmed`. Asking for " on " and " by " keeps other text that begins with "Change " from opening
// a record.
bool is_head_line(std::string_view line, std::string_view trimmed) {
  return !line.starts_with(' ') && trimmed.starts_with("Change ") && trimmed.find(" on ") != std::string_view::npos &&
         trimmed.find(" by ") != std::string_view::npos;
}

}  // namespace

std::vector<P4Workspace> parse_p4_workspaces(std::string_view ztag_output) {
  std::vector<P4Workspace> workspaces;
  P4Workspace building;
  for (std::string_view raw_line : text::split_lines(ztag_output)) {
    // Trimming also removes the space after a tag without a value, so such a line matches nothing
    // and the field keeps its default.
    const std::string_view line = text::trim_unicode_whitespace(raw_line);
    for (const WorkspaceTag& tag : WORKSPACE_TAGS) {
      if (!line.starts_with(tag.tag)) continue;
      std::string value = tag_value(line, tag.tag);
      switch (tag.field) {
        // The exchange leaves a default record behind, so a workspace without a stream cannot
        // inherit the one before it.
        case WorkspaceField::client:
          // Tags seen before the first client belong to it: the record is only reset here.
          if (!building.client.empty()) workspaces.push_back(std::exchange(building, P4Workspace{}));
          building.client = std::move(value);
          break;
        case WorkspaceField::owner: building.owner = std::move(value); break;
        case WorkspaceField::host: building.host = std::move(value); break;
        case WorkspaceField::root: building.root = std::move(value); break;
        case WorkspaceField::stream: building.stream = std::move(value); break;
        case WorkspaceField::description: building.description = std::move(value); break;
      }
      break;
    }
  }
  // No further client tag closes the last workspace, so it is stored here; fields gathered without
  // any client are dropped.
  if (!building.client.empty()) workspaces.push_back(std::move(building));
  return workspaces;
}

std::vector<P4Changelist> parse_p4_changelists(std::string_view changes_output) {
  std::vector<P4Changelist> changelists;
  std::optional<P4Changelist> open;
  for (std::string_view line : text::split_lines(changes_output)) {
    const std::string_view trimmed = text::trim_unicode_whitespace(line);
    if (!line.starts_with('\t') && is_head_line(line, trimmed)) {
      // A malformed head line still closes the record before it, so its description lines
      // are not attached to the wrong changelist.
      if (open) changelists.push_back(std::move(*open));
      // After a malformed head line this is none, and the lines below it are skipped until the
      // next head line.
      open = parse_head_line(trimmed);
      continue;
    }
    if (open && !trimmed.empty()) {
      // The newline goes between lines, never at the end. Blank lines are skipped, so "A", an
      // empty line and "B" become "A\nB".
      if (!open->description.empty()) open->description.push_back('\n');
      open->description.append(trimmed);
    }
  }
  if (open) changelists.push_back(std::move(*open));
  return changelists;
}

// "//depot/app/" becomes "//depot/app/...", the Perforce wildcard for everything below that
// folder.
std::string changelist_depot_path(std::string_view depot_path) {
  if (depot_path.ends_with("...")) return std::string(depot_path);
  while (depot_path.ends_with('/')) depot_path.remove_suffix(1);
  return std::string(depot_path) + "/...";
}

std::expected<std::vector<P4Workspace>, std::string> list_p4_workspaces(std::string_view port, std::string_view user) {
  std::vector<std::string> args = build_p4_command(port, user);
  // Position matters: `-ztag` is a global option and must precede `clients`, while the `-u` after
  // it filters by owner, unlike the earlier one that names who is asking.
  args.insert(args.end(), {"-ztag", "clients", "-u", std::string(user)});
  auto run = run_p4_captured(std::move(args));
  if (!run) return std::unexpected("Failed to list workspaces: " + run.error());
  // Here a non-zero exit is an error even when standard error is empty, unlike in the changelist
  // query.
  if (run->exit_code != 0) return std::unexpected("p4 clients error: " + std::string(text::trim_unicode_whitespace(run->stderr_text)));
  return parse_p4_workspaces(run->stdout_text);
}

std::expected<std::vector<P4Changelist>, std::string> get_p4_changelists(std::string_view port, std::string_view user,
                                                                         std::string_view client,
                                                                         std::string_view depot_path,
                                                                         std::uint64_t limit) {
  // Like the sync path, the depot path comes from catalogue data; a leading '-' would turn it
  // into an option of `p4 changes`.
  if (depot_path.starts_with('-')) return std::unexpected("Invalid depot path: " + std::string(depot_path));
  std::vector<std::string> args = build_p4_command(port, user);
  // `-c` is global and stands before `changes`; `-m` caps the number of changelists, and `-l` asks
  // for the full descriptions that the parser collects.
  args.insert(args.end(), {"-c", std::string(client), "changes", "-m", std::to_string(limit), "-l",
                           changelist_depot_path(depot_path)});
  auto run = run_p4_captured(std::move(args));
  if (!run) return std::unexpected("Failed to query changelists: " + run.error());
  // Without an explanation on standard error, whatever the client printed is still the answer.
  const std::string_view error_text = text::trim_unicode_whitespace(run->stderr_text);
  if (run->exit_code != 0 && !error_text.empty()) return std::unexpected("p4 changes error: " + std::string(error_text));
  return parse_p4_changelists(run->stdout_text);
}

}  // namespace tovren::p4
