#pragma once
// Giving memory back to the system while the launcher idles.

#include <cstdint>
#include <span>

namespace tovren::platform {

// Drops the resident pages of read-only data mapped from the executable (the embedded page,
// once served), including the pages the range begins and ends in, so it is for read-only
// mappings only. The pages stay in the page cache and come back on the next read.
void drop_mapped_pages(std::span<const std::uint8_t> data);

// Returns the heap's free memory to the system.
void return_free_heap();

}  // namespace tovren::platform
