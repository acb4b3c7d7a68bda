/*
 * Checks SHA-256 digests against known values and the parsing of published ones. Input is fed
 * whole or in pieces through update, and hex_digest then gives the result in lower-case hex.
 */
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tovren::platform::Sha256;

// An empty list never calls update, which gives the digest of no data.
std::string digest_of(std::initializer_list<std::string_view> pieces) {
  auto digest = Sha256::create();
  EXPECT_TRUE(digest.has_value()) << digest.error();
  for (const auto piece : pieces) digest->update(piece);
  return digest->hex_digest();
}

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  EXPECT_EQ(digest_of({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest_of({"abc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest_of({"a", "", "bc"}), digest_of({"abc"}));
  const std::string million(1'000'000, 'a');
  EXPECT_EQ(digest_of({million}), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, DigestsAreIndependent) {
  auto first = Sha256::create();
  auto second = Sha256::create();
  ASSERT_TRUE(first && second);
  // Both objects exist before this update, so state shared between them would change the second
  // digest.
  first->update("abc");
  EXPECT_EQ(second->hex_digest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(first->hex_digest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PublishedDigestsAreReadInTheFormTheyAreCompared) {
  const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  struct Case {
    std::string published;
    std::optional<std::string> normalised;
  };
  // Exactly 64 hex digits are accepted, and upper case is turned into lower. Dropping a digit
  // leaves 63 and adding one makes 65; the cases with a space or "g" keep 64 characters, so only
  // the wrong character can fail them.
  const std::vector<Case> cases = {
      {lower, lower},
      {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", lower},
      {lower.substr(1), std::nullopt},
      {lower + "0", std::nullopt},
      {" " + lower.substr(1), std::nullopt},
      {lower.substr(0, 63) + "g", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tovren::platform::normalised_hex_digest(c.published), c.normalised) << c.published;
}

}  // namespace
