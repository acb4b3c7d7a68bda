/*
 * Reads and writes the record of one installed build. Reading takes seven required values through
 * a table, then looks up the optional `incomplete` on its own; writing follows the same order. The
 * store's read_installed_info turns an error from here into an empty result.
 */
#include "settings/installed_game_info.hpp"

namespace tovren::settings {

json::Read<InstalledGameInfo> read_installed_game_info(const json::Value& value) {
  using json::read_into;
  using json::read_string;
  InstalledGameInfo out;
  // The order is part of the format, since the array form goes by position: with the second and
  // third entries swapped, an array's channel would be read as its version.
  const json::Field fields[] = {
      {"appId", true, [&](const json::Value& v) { return read_into(out.app_id, v, read_string); }},
      {"channel", true, [&](const json::Value& v) { return read_into(out.channel, v, read_string); }},
      {"version", true, [&](const json::Value& v) { return read_into(out.version, v, read_string); }},
      {"buildNumber", true, [&](const json::Value& v) { return read_into(out.build_number, v, json::read_i64); }},
      {"installDir", true, [&](const json::Value& v) { return read_into(out.install_dir, v, read_string); }},
      {"executablePath", true, [&](const json::Value& v) { return read_into(out.executable_path, v, read_string); }},
      {"installedAt", true, [&](const json::Value& v) { return read_into(out.installed_at, v, read_string); }},
  };
  // The null argument means unknown keys are not collected, so `incomplete` has to be fetched
  // separately below.
  if (auto read = json::read_fields(value, "struct InstalledGameInfo", fields, nullptr, json::ArrayForm::accepted); !read)
    return std::unexpected(std::move(read.error()));
  // Not one of the array form's seven values, which stays as it was.
  if (const json::Value* incomplete = value.is_object() ? value.find("incomplete") : nullptr) {
    if (auto read = read_into(out.incomplete, *incomplete, json::read_optional_string); !read)
      return std::unexpected(std::move(read.error()));
  }
  return out;
}

json::Value to_json(const InstalledGameInfo& info) {
  json::Object members = {
      {"appId", info.app_id},
      {"channel", info.channel},
      {"version", info.version},
      {"buildNumber", info.build_number},
      {"installDir", info.install_dir},
      {"executablePath", info.executable_path},
      {"installedAt", info.installed_at},
  };
  // Left out when unset rather than written as null, so an install without this mark has just the
  // seven keys.
  if (info.incomplete) members.push_back(json::Member{"incomplete", *info.incomplete});
  return json::Value(std::move(members));
}

}  // namespace tovren::settings
