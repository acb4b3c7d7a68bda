#include "platform/idle_memory.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tovren::platform {

void drop_mapped_pages(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // The pages around the range are read-only data of the same mapping, which can be dropped
  // just as well.
  const auto first = reinterpret_cast<std::uintptr_t>(data.data()) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data.data()) + data.size() + page - 1) / page * page;
  if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void return_free_heap() { (void)::malloc_trim(0); }

}  // namespace tovren::platform
