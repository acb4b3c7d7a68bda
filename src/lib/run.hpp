#pragma once
// Start-up and the whole life of the process.

namespace tovren::lib {

// Waits for a previous instance, builds the shared state, registers the plug-ins and handlers,
// builds the application context on a thread with an 8 MiB stack, then runs the event loop.
// Ends the process itself: 0 after an orderly quit or a hand-over to the running instance,
// 101 when start-up fails.
[[noreturn]] void run(int argc, char** argv);

}  // namespace tovren::lib
