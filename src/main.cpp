// Process entry. Until the desktop shell exists the launcher runs as a console program that
// reports what its native core can already do.
#include <cstdio>

#include "tovren/deployment.hpp"

int main() {
  std::printf("Tovren Launcher %s: the desktop window is not built yet; run `make test` to exercise the native core.\n",
              tovren::deployment::version);
  return 0;
}
