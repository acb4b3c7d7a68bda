#pragma once
// Writing a planned unpack. Threads unpack items in any order, but the items take effect in
// archive order: a file is renamed into place, and a folder created, only once every item
// before it has. A failure therefore leaves exactly the entries before it unpacked (and at most
// some empty folders that later files needed), however the threads raced.

#include <cstddef>
#include <optional>
#include <string>

#include "packages/extraction_plan.hpp"

namespace tovren::packages {

struct InOrderOutcome {
  std::optional<std::string> failure;  // the error of the first item that failed
  std::size_t committed = 0;           // items that took effect
};

// Unpacks every item of `plan` from the archive open as `archive_fd`.
InOrderOutcome extract_in_order(const Plan& plan, int archive_fd);

}  // namespace tovren::packages
