#pragma once
// The Perforce results the page receives and the payload of `p4-sync-progress`. Each record's
// JSON form has exactly its fields, always present, in the order declared here.

#include <cstdint>
#include <optional>
#include <string>

#include "json/value.hpp"

namespace tovren::p4 {

struct P4ConnectionStatus {
  bool is_installed = false;
  bool is_reachable = false;
  bool is_logged_in = false;
  std::optional<std::string> server_version{};
  std::string message{};

  friend bool operator==(const P4ConnectionStatus&, const P4ConnectionStatus&) = default;
};

struct P4Workspace {
  std::string client{};
  std::string owner{};
  std::string host{};
  std::string root{};
  // None when the workspace is not bound to a stream.
  std::optional<std::string> stream{};
  std::string description{};

  friend bool operator==(const P4Workspace&, const P4Workspace&) = default;
};

struct P4Changelist {
  std::int64_t changelist = 0;
  std::string date{};
  std::string user{};
  std::string client{};
  std::string description{};

  friend bool operator==(const P4Changelist&, const P4Changelist&) = default;
};

struct P4SyncProgressPayload {
  std::string app_id{};
  std::string line{};
  std::uint64_t files_completed = 0;
  bool is_done = false;
  std::optional<std::string> error{};

  friend bool operator==(const P4SyncProgressPayload&, const P4SyncProgressPayload&) = default;
};

json::Value to_json(const P4ConnectionStatus& status);
json::Value to_json(const P4Workspace& workspace);
json::Value to_json(const P4Changelist& changelist);
json::Value to_json(const P4SyncProgressPayload& payload);

}  // namespace tovren::p4
