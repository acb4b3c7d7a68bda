// Stands in for a freshly installed launcher build. As the real one does, it says "started" when
// the update asks for that word, then writes how it was started (its arguments and working
// folder, one per line) to relaunched.txt beside its own executable, and ends. Built twice more:
// with FAKE_EXITS_AT_ONCE it ends with code 3 before saying anything, with FAKE_KEEPS_SILENT it
// says nothing and runs until it is stopped.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "updater/start_confirmation.hpp"

int main(int argc, char** argv) {
#if defined(FAKE_EXITS_AT_ONCE)
  return 3;
#elif defined(FAKE_KEEPS_SILENT)
  for (;;) ::pause();
#endif
  tovren::updater::confirm_start();
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::ofstream out(self.parent_path() / "relaunched.txt.part");
  out << "cwd=" << std::filesystem::current_path().string() << "\n";
  for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  out << "confirm=" << (std::getenv("TOVREN_LAUNCHER_CONFIRM_START") ? "left set" : "dropped") << "\n";
  out.close();
  std::filesystem::rename(self.parent_path() / "relaunched.txt.part", self.parent_path() / "relaunched.txt");
  return 0;
}
