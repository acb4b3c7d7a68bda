/*
 * Checks what read_uproject_engine_association returns for project files in a temporary folder:
 * the engine text, an empty optional when the member is missing or null, or an error message.
 * Messages are compared whole, so a change in wording or in how columns are counted fails here.
 */
#include "engines/uproject.hpp"

#include <gtest/gtest.h>

#include "fixture_files.hpp"

namespace tovren::engines {
namespace {

using testing::TempFolder;
using testing::write_file;

using Association = std::expected<std::optional<std::string>, std::string>;

TEST(UprojectAssociation, ReadsTheEngineMember) {
  struct Case {
    std::string text;
    Association expected;
  };
  // Columns count from 1 and point at the last character read. In the number row the key ends at
  // column 20 and 5.3 fills 23 to 25, hence 25. In the duplicate row the second key's closing
  // quote is at 48, so the error comes before its value is read.
  const Case cases[] = {
      {R"({"FileVersion": 3, "EngineAssociation": "5.3", "Modules": [{"Name": "Game"}]})", std::optional<std::string>("5.3")},
      {"\xEF\xBB\xBF{\"EngineAssociation\": \"{A1B2}\"}\n", std::optional<std::string>("{A1B2}")},
      {R"({"FileVersion": 3})", std::optional<std::string>()},
      {R"({"EngineAssociation": null})", std::optional<std::string>()},
      {R"({"EngineAssociation": 5.3})",
       std::unexpected(std::string("invalid type: floating point `5.3`, expected a string at line 1 column 25"))},
      {R"({"EngineAssociation": "5.3", "EngineAssociation": "5.4"})",
       std::unexpected(std::string("duplicate field `EngineAssociation` at line 1 column 48"))},
      {R"(["5.3"])", std::unexpected(std::string("invalid type: sequence, expected struct UProjectData at line 1 column 0"))},
      {R"({"EngineAssociation": "5.3"} x)", std::unexpected(std::string("trailing characters at line 1 column 30"))},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    write_file(temp / "Game.uproject", c.text);
    EXPECT_EQ(read_uproject_engine_association((temp / "Game.uproject").string()), c.expected) << c.text;
  }
}

// Each failure has its own message, and only the one for a missing file includes the path. A
// folder exists, so it passes that check and fails with Linux error 21 instead.
TEST(UprojectAssociation, FilesThatCannotBeRead) {
  TempFolder temp;
  const std::string missing = (temp / "P/Game.uproject").string();
  write_file(temp / "bad.uproject", "{\"EngineAssociation\": \"\xFF\"}");
  testing::make_folder(temp / "Folder.uproject");
  EXPECT_EQ(read_uproject_engine_association(missing), std::unexpected("File does not exist: " + missing));
  EXPECT_EQ(read_uproject_engine_association((temp / "bad.uproject").string()),
            std::unexpected(std::string("stream did not contain valid UTF-8")));
  EXPECT_EQ(read_uproject_engine_association((temp / "Folder.uproject").string()),
            std::unexpected(std::string("Is a directory (os error 21)")));
}

}  // namespace
}  // namespace tovren::engines
