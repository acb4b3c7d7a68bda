#pragma once
// The engine an Unreal project file names in its "EngineAssociation" member.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::engines {

// The association, none when the member is missing or null; or the error text: "File does not
// exist: <path>", the read error, or the JSON reader's message with its position.
std::expected<std::optional<std::string>, std::string> read_uproject_engine_association(std::string_view uproject_path);

}  // namespace tovren::engines
