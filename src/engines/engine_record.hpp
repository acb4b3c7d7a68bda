#pragma once
// One detected engine installation, as the engine searches report it to the page.

#include <string>

#include "json/value.hpp"

namespace tovren::engines {

struct EngineRecord {
  std::string engine_type;      // "godot" or "unreal"
  std::string version;          // display label, matched against a project's engine association
  std::string executable_path;  // the program that starts the editor
  std::string root_dir;         // the installation folder

  friend bool operator==(const EngineRecord&, const EngineRecord&) = default;
};

// {"engineType", "version", "executablePath", "rootDir"}, in that order.
json::Value to_json(const EngineRecord& record);

}  // namespace tovren::engines
