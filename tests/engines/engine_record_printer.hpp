#pragma once
// Readable failure output for engine records.

#include <ostream>

#include "engines/engine_record.hpp"

namespace tovren::engines {

inline void PrintTo(const EngineRecord& r, std::ostream* out) {
  *out << "{" << r.engine_type << ", " << r.version << ", " << r.executable_path << ", " << r.root_dir << "}";
}

}  // namespace tovren::engines
