#pragma once
// The records the client answers with as JSON on its standard output. They are read strictly
// (exact keys, no duplicates, integer widths checked, only white space around the document) and
// written back for the page in declared order, absent optionals as null, unknown keys dropped.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace tovren::kvsc {

struct KvscWorkspaceInfo {
  std::string workspace_id;
  std::string depot_id;
  std::string server_url;
  std::int64_t last_sync_rev = 0;
  std::string root;
  bool is_godot_project = false;
  std::optional<std::string> godot_project_name;
  std::uint64_t tracked_files_count = 0;
};

struct KvscSyncDownloadItem {
  std::string path;
  std::int64_t revision = 0;
  std::int64_t size_bytes = 0;
};

struct KvscSyncResult {
  std::string depot_id;
  std::int64_t from_revision = 0;
  std::int64_t to_revision = 0;
  std::vector<KvscSyncDownloadItem> downloads;
  std::vector<std::string> deletes;
};

struct KvscChangelist {
  std::int64_t id = 0;
  std::optional<std::string> depot_id;
  std::int64_t revision = 0;
  std::string username;
  std::string description;
  std::string submitted_at;
  std::optional<std::uint64_t> files_count;
};

// Each reads one whole document; the error is the reader's message with " at line L column C".
std::expected<KvscWorkspaceInfo, std::string> read_workspace_info(std::string_view text);
std::expected<KvscSyncResult, std::string> read_sync_result(std::string_view text);
std::expected<std::vector<KvscChangelist>, std::string> read_changelists(std::string_view text);

json::Value to_json(const KvscWorkspaceInfo& info);
json::Value to_json(const KvscSyncDownloadItem& item);
json::Value to_json(const KvscSyncResult& result);
json::Value to_json(const KvscChangelist& change);
json::Value to_json(const std::vector<KvscChangelist>& changes);

}  // namespace tovren::kvsc
