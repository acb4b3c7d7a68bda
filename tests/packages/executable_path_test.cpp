/*
 * Checks check_executable_inside against real files and symbolic links in a temporary folder, with
 * two title folders side by side. The verdict must follow where a path finally leads and not how
 * it is spelled, and a refusal must quote both paths as they were passed in, unresolved.
 */
#include "packages/executable_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, AtLaunchLinksAreResolvedFirst) {
  test::TempDir root;
  const fs::path games = root.path() / "Games";
  const fs::path install_dir = games / "title-1";
  fs::create_directories(install_dir / "bin");
  fs::create_directories(games / "title-2");
  test::write_file(install_dir / "bin/game", "#!/bin/sh\n");
  test::write_file(games / "title-2/game", "#!/bin/sh\n");
  fs::create_symlink("/bin/sh", install_dir / "bin/shell");
  // A relative link resolves from the folder that holds it: two steps up from title-1/bin is
  // Games, so this one ends at title-2/game, outside title-1.
  fs::create_symlink("../../title-2/game", install_dir / "bin/neighbour");
  fs::create_symlink("game", install_dir / "bin/alias");
  fs::create_directory_symlink("/bin", install_dir / "system");
  // Rows use this link once in the executable's path and once as the install folder; both sides
  // must be resolved for the two to match.
  fs::create_directory_symlink(install_dir, games / "link-to-title-1");

  struct Case {
    fs::path executable;
    fs::path install_dir;
    bool allowed;
  };
  // The last rows show that the install folder is not inside itself, and that a missing or empty
  // install folder admits nothing even when the executable exists.
  const std::vector<Case> cases = {
      {install_dir / "bin/game", install_dir, true},
      {install_dir / "bin/../bin/game", install_dir, true},
      {install_dir / "bin/alias", install_dir, true},
      {games / "link-to-title-1/bin/game", install_dir, true},
      {install_dir / "bin/game", games / "link-to-title-1", true},
      {install_dir / "bin/shell", install_dir, false},
      {install_dir / "bin/neighbour", install_dir, false},
      {install_dir / "system/sh", install_dir, false},
      {install_dir / "../title-2/game", install_dir, false},
      {"/bin/sh", install_dir, false},
      {install_dir, install_dir, false},
      {install_dir / "bin/game", games / "missing", false},
      {install_dir / "bin/game", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable.string() + " in " + c.install_dir.string());
    const auto checked = check_executable_inside(c.executable, c.install_dir);
    EXPECT_EQ(checked.has_value(), c.allowed);
    if (!checked) {
      EXPECT_EQ(checked.error(), "Refused to launch \"" + c.executable.string() +
                                     "\": it leads outside the title's install folder \"" + c.install_dir.string() +
                                     "\".");
    }
  }
}

}  // namespace
}  // namespace tovren::packages
