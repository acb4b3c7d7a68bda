/*
 * Converts between the client's JSON and the record structs, in both directions. For reading, each
 * record has a function that pairs JSON keys with members of a local record in a field table; the
 * shared helpers run the table and move the record out, or pass the first error on. Lists apply
 * such a function to each element, and the public readers start from the document's root. Writing
 * is done by separate to_json overloads that repeat the keys, so a renamed key has to change in
 * both halves.
 */
#include "kvsc/records.hpp"

#include <span>

#include "json/record_reader.hpp"

namespace tovren::kvsc {
namespace {

using json::Field;
using json::Read;
using json::Value;

// Ties one member to the reader for its type. The member is captured by reference, so the record
// must stay in place until the field table has been used; the callers keep both as locals of one
// function.
template <typename T, typename Reader>
auto into(T& target, Reader read) {
  return [&target, read](const Value& v) { return json::read_into(target, v, read); };
}

// Like every other record read from outside text, a record also reads from an array holding
// its fields in declared order.
template <typename Record>
Read<Record> read_record(const Value& value, std::string_view expectation, std::span<const Field> fields,
                         Record& record) {
  // The values land in `record` through the references held by the table. On failure the record
  // may be partly filled, and only the error is returned.
  if (auto read = json::read_fields(value, expectation, fields, nullptr, json::ArrayForm::accepted); !read)
    return std::unexpected(std::move(read.error()));
  // `record` is a reference, so without the move its strings and lists would be copied.
  return std::move(record);
}

// All or nothing: the first element that fails ends the read with its error, and those already
// read are dropped. An empty array gives an empty list.
template <typename Record>
Read<std::vector<Record>> read_list(const Value& value, Read<Record> (*read_element)(const Value&)) {
  const json::Array* elements = value.as_array();
  if (!elements) return std::unexpected(json::invalid_type(value, "a sequence"));
  std::vector<Record> out;
  out.reserve(elements->size());
  for (const Value& element : *elements) {
    auto record = read_element(element);
    if (!record) return std::unexpected(std::move(record.error()));
    out.push_back(std::move(*record));
  }
  return out;
}

Read<KvscWorkspaceInfo> workspace_info_from(const Value& value) {
  KvscWorkspaceInfo r;
  // Each row holds the key, whether it is required, and the reader. Row order matters because of
  // the array form: the first element goes to workspaceId and the eighth to trackedFilesCount, so
  // moving a row changes which position fills which member.
  const Field fields[] = {
      {"workspaceId", true, into(r.workspace_id, json::read_string)},
      {"depotId", true, into(r.depot_id, json::read_string)},
      {"serverUrl", true, into(r.server_url, json::read_string)},
      {"lastSyncRev", true, into(r.last_sync_rev, json::read_i64)},
      {"root", true, into(r.root, json::read_string)},
      {"isGodotProject", true, into(r.is_godot_project, json::read_bool)},
      {"godotProjectName", false, into(r.godot_project_name, json::read_optional_string)},
      {"trackedFilesCount", true, into(r.tracked_files_count, json::read_u64)},
  };
  return read_record(value, "struct KvscWorkspaceInfo", fields, r);
}

Read<KvscSyncDownloadItem> download_item_from(const Value& value) {
  KvscSyncDownloadItem r;
  // In array form ["a.txt", 7, 120] gives path "a.txt", revision 7 and a size of 120 bytes.
  const Field fields[] = {
      {"path", true, into(r.path, json::read_string)},
      {"revision", true, into(r.revision, json::read_i64)},
      {"sizeBytes", true, into(r.size_bytes, json::read_i64)},
  };
  return read_record(value, "struct KvscSyncDownloadItem", fields, r);
}

// Wraps read_list in a function of one argument, the shape a field table row needs for its reader.
Read<std::vector<KvscSyncDownloadItem>> download_items_from(const Value& value) {
  return read_list(value, download_item_from);
}

Read<KvscSyncResult> sync_result_from(const Value& value) {
  KvscSyncResult r;
  // Both lists are required, so a sync without changes still has to name them, as empty arrays.
  // One bad download item fails the whole result.
  const Field fields[] = {
      {"depotId", true, into(r.depot_id, json::read_string)},
      {"fromRevision", true, into(r.from_revision, json::read_i64)},
      {"toRevision", true, into(r.to_revision, json::read_i64)},
      {"downloads", true, into(r.downloads, download_items_from)},
      {"deletes", true, into(r.deletes, json::read_string_list)},
  };
  return read_record(value, "struct KvscSyncResult", fields, r);
}

Read<KvscChangelist> changelist_from(const Value& value) {
  KvscChangelist r;
  // Only depotId and filesCount may be left out. The submission time is kept as the client's text
  // and not parsed as a date.
  const Field fields[] = {
      {"id", true, into(r.id, json::read_i64)},
      {"depotId", false, into(r.depot_id, json::read_optional_string)},
      {"revision", true, into(r.revision, json::read_i64)},
      {"username", true, into(r.username, json::read_string)},
      {"description", true, into(r.description, json::read_string)},
      {"submittedAt", true, into(r.submitted_at, json::read_string)},
      {"filesCount", false, into(r.files_count, json::read_optional_u64)},
  };
  return read_record(value, "struct KvscChangelist", fields, r);
}

Read<std::vector<KvscChangelist>> changelists_from(const Value& value) { return read_list(value, changelist_from); }

// These keep the key in the written object when the value is absent, so the page sees null instead
// of a missing key.
Value or_null(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }
Value or_null(const std::optional<std::uint64_t>& v) { return v ? Value(*v) : Value(); }

}  // namespace

std::expected<KvscWorkspaceInfo, std::string> read_workspace_info(std::string_view text) {
  return json::read_text(text, workspace_info_from);
}

std::expected<KvscSyncResult, std::string> read_sync_result(std::string_view text) {
  return json::read_text(text, sync_result_from);
}

// The root is the list itself, not an object around it, so the document [] is a valid answer with
// no changelists.
std::expected<std::vector<KvscChangelist>, std::string> read_changelists(std::string_view text) {
  return json::read_text(text, changelists_from);
}

Value to_json(const KvscWorkspaceInfo& info) {
  return json::object({{"workspaceId", info.workspace_id},
                       {"depotId", info.depot_id},
                       {"serverUrl", info.server_url},
                       {"lastSyncRev", info.last_sync_rev},
                       {"root", info.root},
                       {"isGodotProject", info.is_godot_project},
                       {"godotProjectName", or_null(info.godot_project_name)},
                       {"trackedFilesCount", info.tracked_files_count}});
}

Value to_json(const KvscSyncDownloadItem& item) {
  return json::object({{"path", item.path}, {"revision", item.revision}, {"sizeBytes", item.size_bytes}});
}

Value to_json(const KvscSyncResult& result) {
  json::Array downloads;
  downloads.reserve(result.downloads.size());
  for (const auto& item : result.downloads) downloads.push_back(to_json(item));
  // Builds one JSON string per path, in the order of the record. The result is const, so the texts
  // are copied.
  json::Array deletes(result.deletes.begin(), result.deletes.end());
  return json::object({{"depotId", result.depot_id},
                       {"fromRevision", result.from_revision},
                       {"toRevision", result.to_revision},
                       {"downloads", std::move(downloads)},
                       {"deletes", std::move(deletes)}});
}

Value to_json(const KvscChangelist& change) {
  return json::object({{"id", change.id},
                       {"depotId", or_null(change.depot_id)},
                       {"revision", change.revision},
                       {"username", change.username},
                       {"description", change.description},
                       {"submittedAt", change.submitted_at},
                       {"filesCount", or_null(change.files_count)}});
}

// Gives a bare array, the same shape that read_changelists accepts.
Value to_json(const std::vector<KvscChangelist>& changes) {
  json::Array out;
  out.reserve(changes.size());
  for (const auto& change : changes) out.push_back(to_json(change));
  return out;
}

}  // namespace tovren::kvsc
