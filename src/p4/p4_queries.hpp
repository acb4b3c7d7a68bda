#pragma once
// The two read-only listings of the developer hub: the user's workspaces from the tagged
// `clients` output, and the latest changelists under a depot path from `changes -l`.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "p4/p4_records.hpp"

namespace tovren::p4 {

// Tagged records of `p4 -ztag clients`; a workspace ends where the next "... client " begins.
std::vector<P4Workspace> parse_p4_workspaces(std::string_view ztag_output);

// Head lines "Change N on DATE by USER@CLIENT ..." with tab-indented description lines.
std::vector<P4Changelist> parse_p4_changelists(std::string_view changes_output);

// A path that ends in "..." stays; any other loses its trailing slashes and gains "/...".
std::string changelist_depot_path(std::string_view depot_path);

std::expected<std::vector<P4Workspace>, std::string> list_p4_workspaces(std::string_view port, std::string_view user);

std::expected<std::vector<P4Changelist>, std::string> get_p4_changelists(std::string_view port, std::string_view user,
                                                                         std::string_view client,
                                                                         std::string_view depot_path,
                                                                         std::uint64_t limit);

}  // namespace tovren::p4
