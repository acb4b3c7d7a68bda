// Tells tools/run-launcher whether a launcher already runs for an application identifier, by
// the launcher's own rule of where its instance lock lies ($XDG_RUNTIME_DIR, else /tmp; see
// platform/desktop/single_instance.hpp), so that the demo never starts a launcher that would
// only hand over to a running one.
//   tovren-demo-instance <application identifier>
// Prints the instance folder. Exit status: 0 when no launcher runs, 3 when one does, 1 when the
// folder cannot be looked at, 2 on a wrong call.

#include <cstdio>

#include "platform/desktop/single_instance.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovren-demo-instance <application identifier>\n");
    return 2;
  }
  const auto folder = tovren::desktop::instance_folder(argv[1]);
  if (!folder) {
    std::fprintf(stderr, "tovren-demo-instance: %s\n", folder.error().c_str());
    return 1;
  }
  const auto running = tovren::desktop::primary_is_running(*folder);
  if (!running) {
    std::fprintf(stderr, "tovren-demo-instance: %s\n", running.error().c_str());
    return 1;
  }
  std::printf("%s\n", folder->c_str());
  return *running ? 3 : 0;
}
