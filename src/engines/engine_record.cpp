/*
 * Turns a detected engine into the JSON object for the page, copying its four strings unchanged.
 */
#include "engines/engine_record.hpp"

namespace tovren::engines {

json::Value to_json(const EngineRecord& record) {
  return json::object({
      {"engineType", record.engine_type},
      {"version", record.version},
      {"executablePath", record.executable_path},
      {"rootDir", record.root_dir},
  });
}

}  // namespace tovren::engines
