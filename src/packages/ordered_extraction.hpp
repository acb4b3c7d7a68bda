#pragma once
// Writing a planned unpack. Threads unpack items in any order, but the items take effect in
// archive order: a file is renamed into place, and a folder created, only once every item
// before it has. A failure therefore leaves exactly the entries before it unpacked (and at most
// some empty folders that later files needed), however the threads raced.

#include <optional>
#include <string>

#include "packages/extraction_plan.hpp"

namespace tovren::packages {

// Unpacks every item of `plan` from the archive open as `archive_fd`; the error of the first
// item that failed, or none.
std::optional<std::string> extract_in_order(const Plan& plan, int archive_fd);

}  // namespace tovren::packages
