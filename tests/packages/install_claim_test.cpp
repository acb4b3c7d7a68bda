#include "packages/install_claim.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace tovren::packages {
namespace {

TEST(InstallClaim, OneHolderPerTitleUntilItIsReleased) {
  std::optional<InstallClaim> held;
  {
    auto first = InstallClaim::take("claim-a");
    ASSERT_TRUE(first.has_value());
    const auto second = InstallClaim::take("claim-a");
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "claim-a is already being installed.");
    EXPECT_TRUE(InstallClaim::take("claim-b").has_value()) << "another title is free";
    // A moved claim is released once, by its new holder.
    held.emplace(std::move(*first));
  }
  EXPECT_FALSE(InstallClaim::take("claim-a").has_value()) << "the moved-from claim released nothing";
  held.reset();
  EXPECT_TRUE(InstallClaim::take("claim-a").has_value());
  EXPECT_TRUE(InstallClaim::take("claim-b").has_value()) << "a claim dropped at once is released";
}

}  // namespace
}  // namespace tovren::packages
