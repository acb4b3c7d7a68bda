/*
 * Checks a secret store that keeps the names of stored secrets in a JSON index file, so that the
 * keyring is opened only when a listed name is read or removed, a value is stored or the index has
 * to be rebuilt. Tests play several launcher starts by calling start again over the same index
 * path and FakeKeyring. They compare the values returned, the index text and the number of times
 * the keyring was opened. Once the keyring has failed, a store works from memory for the rest of
 * its life.
 */
#include "platform/indexed_secret_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/whole_file.hpp"
#include "support/fake_program.hpp"

namespace tovren::platform {
namespace {

using testing::TempDir;
using testing::write_file;

// A keyring stand-in that counts how often it was opened and what it was asked, and fails
// every call once told to. It outlives the stores that open it, as the real keyring does.
struct FakeKeyring {
  int opened = 0;
  bool failing = false;
  // The transparent comparison lets get look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> values;
  // Calls are noted before the failure check, so refused ones appear here too.
  std::vector<std::string> asked;
};

class FakeKeyringStore final : public SecretStore {
 public:
  explicit FakeKeyringStore(FakeKeyring& keyring) : m_keyring(keyring) {}

  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    m_keyring.asked.push_back("get " + std::string(name));
    if (m_keyring.failing) return std::unexpected(std::string("bus gone"));
    auto it = m_keyring.values.find(name);
    // A name without a value is a success with an empty result. The error side is only for a
    // keyring that does not work.
    if (it == m_keyring.values.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }
  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    m_keyring.asked.push_back("set " + std::string(name));
    if (m_keyring.failing) return std::unexpected(std::string("bus gone"));
    m_keyring.values.insert_or_assign(std::string(name), std::string(value));
    return {};
  }
  std::expected<void, std::string> remove(std::string_view name) override {
    m_keyring.asked.push_back("remove " + std::string(name));
    if (m_keyring.failing) return std::unexpected(std::string("bus gone"));
    m_keyring.values.erase(std::string(name));
    return {};
  }

 private:
  FakeKeyring& m_keyring;
};

// The names the store may handle, in the order in which a rebuild asks the keyring for them.
const std::vector<std::string> kNames = {"web_api_token", "ai_gemini_api_key", "ai_claude_api_key"};

class IndexedSecretStoreTest : public ::testing::Test {
 protected:
  // A launcher start: a new store over the same index file and keyring.
  std::unique_ptr<SecretStore> start(bool starts_empty) {
    SecretIndexOptions options;
    options.index_path = index_path;
    options.names = kNames;
    options.starts_empty = starts_empty;
    // The store gets a way to open the keyring, not an open one, so the count shows when it was
    // really needed. The lambda refers to the fixture, which outlives the stores local to a test.
    options.open_keyring = [this] {
      ++keyring.opened;
      return std::make_unique<FakeKeyringStore>(keyring);
    };
    return make_indexed_secret_store(std::move(options));
  }

  // Tells a missing file apart from an empty list, which reads "[]". The two lead to different
  // behaviour at the next start.
  std::string index_text() const { return read_whole_file(index_path).value_or("<missing>"); }

  // One test installs a sink that writes to a local vector, which is gone once the test body ends.
  void TearDown() override { log::set_sink({}); }

  TempDir dir;
  // Built from dir, so it has to stay declared after it.
  std::filesystem::path index_path = dir / "keyring_index.json";
  FakeKeyring keyring;
};

TEST_F(IndexedSecretStoreTest, AFirstStartAnswersFromTheEmptyIndexWithoutOpeningTheKeyring) {
  auto store = start(true);
  for (const auto& name : kNames) EXPECT_EQ(store->get(name).value(), std::nullopt) << name;
  // Removing a name the index does not list succeeds without touching the keyring.
  ASSERT_TRUE(store->remove("web_api_token"));
  EXPECT_EQ(keyring.opened, 0);
  EXPECT_EQ(index_text(), "[]");
  // Written once, so that the next start knows too, even with settings in the folder by then.
  auto next = start(false);
  // The index file exists now, so starts_empty being false does not lead to a rebuild.
  EXPECT_EQ(next->get("web_api_token").value(), std::nullopt);
  EXPECT_EQ(keyring.opened, 0);
}

TEST_F(IndexedSecretStoreTest, KeepsTheNamesOfStoredSecretsAcrossStarts) {
  auto store = start(true);
  ASSERT_TRUE(store->set("web_api_token", "tok"));
  ASSERT_TRUE(store->set("web_api_token", "tok2"));
  // Storing under the same name twice replaces the value and lists the name once.
  EXPECT_EQ(index_text(), R"(["web_api_token"])");
  EXPECT_EQ(keyring.values.at("web_api_token"), "tok2");

  auto next = start(false);
  EXPECT_EQ(next->get("ai_claude_api_key").value(), std::nullopt);
  // The one opening is that of the first store, which served both of its set calls.
  EXPECT_EQ(keyring.opened, 1) << "a name the index does not list asks nothing of the keyring";
  EXPECT_EQ(next->get("web_api_token").value(), "tok2");
  EXPECT_EQ(keyring.opened, 2);

  ASSERT_TRUE(next->remove("web_api_token"));
  EXPECT_FALSE(keyring.values.contains("web_api_token"));
  EXPECT_EQ(index_text(), "[]");
  auto after = start(false);
  EXPECT_EQ(after->get("web_api_token").value(), std::nullopt);
  // Still 2: the removal used the keyring that was already open, and the last store found an empty
  // index.
  EXPECT_EQ(keyring.opened, 2);
}

TEST_F(IndexedSecretStoreTest, RebuildsAMissingOrDamagedIndexFromTheKeyringOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> index;  // nullopt: no file
  };
  const Case cases[] = {
      {"a keyring filled before there was an index", std::nullopt},
      {"an index that is not JSON", "[\"web_api_tok"},
      {"an index of something else than names", R"({"names":["web_api_token"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without an index, without a set-aside copy and with fresh counters, so
    // nothing carries over from the case before.
    std::filesystem::remove(index_path);
    std::filesystem::remove(index_path.string() + ".corrupt");
    if (c.index) write_file(index_path, *c.index);
    keyring = FakeKeyring{};
    // "someone_else" is not among kNames, so it must be neither asked for nor indexed.
    keyring.values = {{"web_api_token", "old"}, {"someone_else", "x"}};

    auto store = start(false);
    EXPECT_EQ(store->get("web_api_token").value(), "old");
    EXPECT_EQ(store->get("ai_gemini_api_key").value(), std::nullopt);
    // The first three calls are the rebuild, one for each known name. The last is the real read of
    // "web_api_token". The read of "ai_gemini_api_key" adds none, because the rebuilt index does
    // not list it.
    EXPECT_EQ(keyring.asked, (std::vector<std::string>{"get web_api_token", "get ai_gemini_api_key", "get ai_claude_api_key",
                                                       "get web_api_token"}));
    EXPECT_EQ(index_text(), R"(["web_api_token"])");
    // A damaged index is kept under another name with its content unchanged. Where there was no
    // file, both sides read "<missing>".
    EXPECT_EQ(read_whole_file(index_path.string() + ".corrupt").value_or("<missing>"), c.index.value_or("<missing>"));
  }
}

TEST_F(IndexedSecretStoreTest, IgnoresNamesItDoesNotKnow) {
  // The index lists "password" and the keyring holds it, yet it is not among kNames, so the entry
  // counts for nothing.
  write_file(index_path, R"(["web_api_token","password"])");
  keyring.values = {{"password", "hunter2"}};
  auto store = start(false);
  EXPECT_EQ(store->get("password").value(), std::nullopt);
  EXPECT_EQ(keyring.opened, 0);
}

TEST_F(IndexedSecretStoreTest, MovesToMemoryWhenTheKeyringFailsAndLogsNoValue) {
  std::vector<std::string> logged;
  log::set_sink([&](const log::Record& record) { logged.push_back(record.message); });

  auto store = start(true);
  keyring.failing = true;
  // Storing succeeds although the keyring refuses, because the value is then held in memory for
  // this session.
  ASSERT_TRUE(store->set("ai_claude_api_key", "sk-very-secret"));
  EXPECT_EQ(index_text(), "[]") << "a name the keyring did not take is not kept";
  // The keyring coming back does not split the session's values between two places.
  keyring.failing = false;
  EXPECT_EQ(store->get("ai_claude_api_key").value(), "sk-very-secret");
  ASSERT_TRUE(store->remove("ai_claude_api_key"));
  EXPECT_EQ(store->get("ai_claude_api_key").value(), std::nullopt);
  EXPECT_TRUE(keyring.values.empty());

  // The move to memory is logged once, and the later calls add nothing.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("bus gone"), std::string::npos);
  EXPECT_EQ(logged[0].find("sk-very-secret"), std::string::npos);
}

TEST_F(IndexedSecretStoreTest, AKeyringThatCannotBeReadLeavesTheIndexToBeBuiltAtTheNextStart) {
  keyring.values = {{"web_api_token", "old"}};
  keyring.failing = true;
  auto store = start(false);
  // The rebuild fails here, and the secret reads as not set instead of giving an error.
  EXPECT_EQ(store->get("web_api_token").value(), std::nullopt);
  ASSERT_TRUE(store->set("web_api_token", "session only"));
  EXPECT_EQ(store->get("web_api_token").value(), "session only");
  // Writing "[]" now would make the next start believe that the keyring is empty and would hide
  // "old" for good.
  EXPECT_EQ(index_text(), "<missing>");

  keyring.failing = false;
  auto next = start(false);
  // The value held in memory ended with its store, and the untouched keyring value is found again.
  EXPECT_EQ(next->get("web_api_token").value(), "old");
  EXPECT_EQ(index_text(), R"(["web_api_token"])");
}

TEST_F(IndexedSecretStoreTest, RefusesToStoreWhatTheIndexCannotRecord) {
  // The parent of the index path is a regular file, so the index cannot be written.
  index_path = dir / "not-a-folder" / "keyring_index.json";
  write_file(dir / "not-a-folder", "a file where the folder should be");
  auto store = start(true);
  auto stored = store->set("web_api_token", "tok");
  ASSERT_FALSE(stored);
  EXPECT_NE(stored.error().find("Failed to record the secret's name in " + index_path.string()), std::string::npos);
  // Name and value are kept together or not at all; the test with the failing keyring shows the
  // other half, where the name is not listed.
  EXPECT_FALSE(keyring.values.contains("web_api_token")) << "a value the next start could not find is not stored";
}

}  // namespace
}  // namespace tovren::platform
