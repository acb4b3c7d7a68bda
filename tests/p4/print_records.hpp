/*
 * Lets GoogleTest print the p4 records as JSON in failed comparisons. It finds these overloads
 * through the records' own namespace, so they must stay in it; inline allows several test files to
 * include them.
 */
#pragma once
// Readable failure messages: records print as their JSON form.

#include <ostream>

#include "json/writer.hpp"
#include "p4/p4_records.hpp"

namespace tovren::p4 {

inline void PrintTo(const P4ConnectionStatus& value, std::ostream* out) { *out << json::write_compact(to_json(value)); }
inline void PrintTo(const P4Workspace& value, std::ostream* out) { *out << json::write_compact(to_json(value)); }
inline void PrintTo(const P4Changelist& value, std::ostream* out) { *out << json::write_compact(to_json(value)); }
inline void PrintTo(const P4SyncProgressPayload& value, std::ostream* out) { *out << json::write_compact(to_json(value)); }

}  // namespace tovren::p4
