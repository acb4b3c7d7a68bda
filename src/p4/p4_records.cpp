/*
 * Builds the JSON form of each Perforce record. The keys are written out by hand, apart from the
 * C++ names: a field added to a record reaches the page only when it is listed here too, and
 * renaming a key changes what the page has to read.
 */
#include "p4/p4_records.hpp"

namespace tovren::p4 {
namespace {

// Absent text becomes null instead of a missing key or an empty string, so the reader can tell
// "none" from "empty".
json::Value optional_text(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

}  // namespace

json::Value to_json(const P4ConnectionStatus& status) {
  return json::object({
      {"isInstalled", status.is_installed},
      {"isReachable", status.is_reachable},
      {"isLoggedIn", status.is_logged_in},
      {"serverVersion", optional_text(status.server_version)},
      {"message", status.message},
  });
}

json::Value to_json(const P4Workspace& workspace) {
  return json::object({
      {"client", workspace.client},
      {"owner", workspace.owner},
      {"host", workspace.host},
      {"root", workspace.root},
      {"stream", optional_text(workspace.stream)},
      {"description", workspace.description},
  });
}

json::Value to_json(const P4Changelist& changelist) {
  return json::object({
      {"changelist", changelist.changelist},
      {"date", changelist.date},
      {"user", changelist.user},
      {"client", changelist.client},
      {"description", changelist.description},
  });
}

json::Value to_json(const P4SyncProgressPayload& payload) {
  return json::object({
      {"appId", payload.app_id},
      {"line", payload.line},
      {"filesCompleted", payload.files_completed},
      {"isDone", payload.is_done},
      {"error", optional_text(payload.error)},
  });
}

}  // namespace tovren::p4
