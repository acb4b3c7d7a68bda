/*
 * Checks how the text of orvel.project.json becomes a run command and an executable, first from
 * strings and then from a file in a temporary workspace folder. The parser's result is reduced to
 * an optional, so a row tells accepted values from malformed text but not the reason for a
 * rejection.
 */
#include "engines/project_manifest.hpp"

#include <gtest/gtest.h>

#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

TEST(ProjectManifest, AcceptedAndMalformedForms) {
  using Manifest = std::optional<OrvelProjectManifest>;
  struct Case {
    std::string text;
    Manifest manifest;  // none: malformed
  };
  // Unknown members are ignored and null leaves a field unset. Keys must match in case, so
  // RunCommand is just an unknown member. An array gives the two fields by position and needs
  // exactly two elements.
  const Case cases[] = {
      {R"({"runCommand": "cargo run", "executable": "bin/game"})", OrvelProjectManifest{"cargo run", "bin/game"}},
      {R"({"executable": "bin/game", "name": {"any": [1, 2]}})", OrvelProjectManifest{{}, "bin/game"}},
      {R"({"runCommand": null})", OrvelProjectManifest{}},
      {R"({"RunCommand": "make"})", OrvelProjectManifest{}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"runCommand\": \"go run .\"} \r\n\t", OrvelProjectManifest{"go run .", {}}},
      {R"(["make run", null])", OrvelProjectManifest{"make run", {}}},
      {R"(["make run"])", std::nullopt},
      {R"(["make run", null, null])", std::nullopt},
      {R"({"runCommand": "a", "runCommand": "b"})", std::nullopt},
      {R"({"runCommand": 3})", std::nullopt},
      {R"({"runCommand": "make"} trailing)", std::nullopt},
      {R"("make")", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parse_project_manifest(c.text);
    EXPECT_EQ(parsed ? Manifest(*parsed) : std::nullopt, c.manifest) << c.text;
  }
}

// A missing file and one that holds the byte 0xFF, which is not valid UTF-8, both give no
// manifest.
TEST(ProjectManifest, IsReadFromTheWorkspaceFolder) {
  testing::TempFolder temp;
  EXPECT_EQ(read_project_manifest(temp.path()), std::nullopt);
  testing::write_file(temp / "orvel.project.json", R"({"runCommand": "make"})");
  EXPECT_EQ(read_project_manifest(temp.path()), (OrvelProjectManifest{"make", {}}));
  testing::write_file(temp / "orvel.project.json", "{\"runCommand\": \"\xFF\"}");
  EXPECT_EQ(read_project_manifest(temp.path()), std::nullopt);
}

}  // namespace
}  // namespace tovren::engines
