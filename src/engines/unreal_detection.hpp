#pragma once
// Finding Unreal Engine installations, in this order: the current user's registered builds,
// the machine-wide engine keys, the engine launcher's install list and its install folder. A
// root counts only when its editor program exists; the earliest source wins a version.

#include <string>
#include <string_view>
#include <vector>

#include "engines/engine_record.hpp"
#include "engines/registry_reader.hpp"
#include "platform/fixed_locations.hpp"

namespace tovren::engines {

std::vector<EngineRecord> find_unreal_engines();
std::vector<EngineRecord> find_unreal_engines(const platform::FixedLocations& locations,
                                              const RegistryReader& registry);

// Every "UE_" removed, left to right without overlap, in one pass: "UE_5.3_UE_x" gives "5.3_x".
std::string strip_ue_prefix(std::string_view text);

}  // namespace tovren::engines
