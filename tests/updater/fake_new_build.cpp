// Stands in for a freshly installed launcher build: writes how it was started (its arguments
// and working folder, one per line) to relaunched.txt beside its own executable, then ends.

#include <unistd.h>

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::ofstream out(self.parent_path() / "relaunched.txt.part");
  out << "cwd=" << std::filesystem::current_path().string() << "\n";
  for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  out.close();
  std::filesystem::rename(self.parent_path() / "relaunched.txt.part", self.parent_path() / "relaunched.txt");
  return 0;
}
