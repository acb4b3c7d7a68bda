#include <malloc.h>

#include "platform/memory_release.hpp"

namespace tovren::platform {

// glibc trims every arena, those of the worker threads included.
void give_back_free_memory() { ::malloc_trim(0); }

}  // namespace tovren::platform
