#pragma once
// Hands memory freed after a large piece of work back to the system. The allocator keeps freed
// pages for reuse, so without this the launcher would stay at the size of its largest install
// for the rest of the run.

namespace tovren::platform {

void give_back_free_memory();

}  // namespace tovren::platform
