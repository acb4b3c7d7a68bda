/*
 * Checks that InstallClaim::take refuses a title or folder already held, and that the hold lasts
 * as long as the returned claim object. Holds are seen across separate take calls, so each test
 * keeps its first claim alive while it tries for a second. Refusals come back as error text, which
 * is compared word for word.
 */
#include "packages/install_claim.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "packages/zip_fixture.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

TEST(InstallClaim, OneHolderPerTitleUntilItIsReleased) {
  // Declared outside the inner block so the claim outlives `first`, whose moved-from shell is
  // destroyed at the closing brace.
  std::optional<InstallClaim> held;
  {
    auto first = InstallClaim::take("claim-a", "/games/claim-a");
    ASSERT_TRUE(first.has_value());
    // The folder differs, so only the title can cause this refusal.
    const auto second = InstallClaim::take("claim-a", "/games/elsewhere");
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "claim-a is already being installed.");
    EXPECT_TRUE(InstallClaim::take("claim-b", "/games/claim-b").has_value()) << "another title is free";
    // A moved claim is released once, by its new holder.
    held.emplace(std::move(*first));
  }
  EXPECT_FALSE(InstallClaim::take("claim-a", "/games/claim-a").has_value()) << "the moved-from claim released nothing";
  held.reset();
  EXPECT_TRUE(InstallClaim::take("claim-a", "/games/claim-a").has_value());
  EXPECT_TRUE(InstallClaim::take("claim-b", "/games/claim-b").has_value()) << "a claim dropped at once is released";
}

TEST(InstallClaim, OneInstallPerFolderHoweverItIsSpelled) {
  test::TempDir root;
  const fs::path folder = root.path() / "Games" / "shared";
  fs::create_directories(folder);
  fs::create_directory_symlink(folder, root.path() / "link");
  const auto first = InstallClaim::take("folder-a", folder.string());
  ASSERT_TRUE(first.has_value());

  // Trailing slash, "." component and symlink all lead to one directory; the title differs, so the
  // folder alone must cause the refusal.
  for (const fs::path& spelling : {folder, fs::path(folder.string() + "/"), root.path() / "Games" / "." / "shared",
                                   root.path() / "link"}) {
    SCOPED_TRACE(spelling.string());
    const auto second = InstallClaim::take("folder-b", spelling.string());
    ASSERT_FALSE(second.has_value());
    // The message quotes the path as the caller spelled it, not a resolved form.
    EXPECT_EQ(second.error(), "Cannot install folder-b: its install folder \"" + spelling.string() +
                                  "\" holds the install of another title (\"folder-a\"), which is left as it is.");
  }
  EXPECT_TRUE(InstallClaim::take("folder-b", (root.path() / "Games" / "other").string()).has_value())
      << "a folder beside it, not yet created, is free";
}

}  // namespace
}  // namespace tovren::packages
