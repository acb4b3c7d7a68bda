/*
 * Runs enclose_entry_name over a table of names as an archive might store them and checks whether
 * each is split into path components or refused. Both kinds of slash separate, empty and
 * single-dot parts drop out, and dot-dot cancels an earlier component but may not climb above the
 * start. Names that are rooted, begin with a drive letter or hold a NUL are refused whole.
 */
#include "packages/entry_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovren::packages {
namespace {

using namespace std::string_literals;

struct NameCase {
  std::string stored;
  // None: refused.
  std::optional<std::vector<std::string>> components;
  // Rows that leave this out expect false: "a/.." ends with no components and still does not count
  // as a folder.
  bool is_folder = false;
};

TEST(EntryName, AcceptsRelativeNamesAndRefusesEscapes) {
  const std::vector<NameCase> cases = {
      {"a/b.txt", {{"a", "b.txt"}}},
      {"a\\b.txt", {{"a", "b.txt"}}},
      {"a/mixed\\sep/c", {{"a", "mixed", "sep", "c"}}},
      {"dir/", {{"dir"}}, true},
      {"dir\\", {{"dir"}}, true},
      {"./a/./b", {{"a", "b"}}},
      {"a//b", {{"a", "b"}}},
      {"a/../b.txt", {{"b.txt"}}},
      {"a\\..\\b.txt", {{"b.txt"}}},
      {"a/b/../../c", {{"c"}}},
      {"a/..", {std::vector<std::string>{}}},
      {"", {std::vector<std::string>{}}},
      {"1:x", {{"1:x"}}},
      {"dir/C:/x", {{"dir", "C:", "x"}}},
      {"..", std::nullopt},
      {"../evil.txt", std::nullopt},
      {"..\\evil.txt", std::nullopt},
      {"a/../../b.txt", std::nullopt},
      {"a\\..\\..\\b.txt", std::nullopt},
      {"./../x", std::nullopt},
      {"/evil.txt", std::nullopt},
      {"\\evil.txt", std::nullopt},
      {"C:\\evil.txt", std::nullopt},
      {"c:evil.txt", std::nullopt},
      {"C:", std::nullopt},
      {"\\\\server\\share\\evil.txt", std::nullopt},
      {"//server/share/evil.txt", std::nullopt},
      {"\\\\?\\C:\\evil.txt", std::nullopt},
      {"a\0b.txt"s, std::nullopt},
      {"ok/\0"s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stored name: " + c.stored);
    const auto name = enclose_entry_name(c.stored);
    // Presence is compared first, so past the continue below both optionals hold a value and can
    // be dereferenced.
    ASSERT_EQ(name.has_value(), c.components.has_value());
    if (!name) continue;
    EXPECT_EQ(name->components, *c.components);
    EXPECT_EQ(name->is_folder, c.is_folder);
  }
}

}  // namespace
}  // namespace tovren::packages
