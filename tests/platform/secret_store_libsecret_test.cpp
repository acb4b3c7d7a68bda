#include <gtest/gtest.h>

#include <optional>

#include "platform/indexed_secret_store.hpp"
#include "platform/secret_store.hpp"
#include "support/fake_program.hpp"
#include "support/private_session_bus.hpp"

namespace tovren::platform {
namespace {

// Each test runs in a process of its own (CTest), so each gets a fresh private bus; the
// libsecret client connects to whichever bus the environment names at its first call.
std::optional<test::PrivateSessionBus> start_bus() {
  auto bus = test::PrivateSessionBus::start();
  if (!bus) return std::nullopt;
  return std::move(*bus);
}

// The keyring as the launcher uses it: behind an index, here one of a folder that was in use
// before there was an index, so that the keyring is asked.
std::unique_ptr<SecretStore> session_store(const std::filesystem::path& index_path) {
  SecretIndexOptions options;
  options.index_path = index_path;
  options.names = {"web_api_token"};
  options.open_keyring = make_libsecret_store;
  return make_indexed_secret_store(std::move(options));
}

TEST(LibsecretStore, KeepsValuesInTheKeyring) {
  auto bus = start_bus();
  if (!bus) GTEST_SKIP() << "dbus-daemon cannot be started here";
  testing::TempDir index_folder;
  if (auto keyring = bus->start_keyring(); !keyring) {
    // Without a keyring the session store must still serve, from memory.
    auto store = session_store(index_folder / "keyring_index.json");
    ASSERT_TRUE(store->set("web_api_token", "tok"));
    EXPECT_EQ(store->get("web_api_token").value(), "tok");
    GTEST_SKIP() << "keyring unavailable (" << keyring.error() << "); the memory fallback served";
  }

  auto store = make_libsecret_store();
  ASSERT_TRUE(store->get("tovren-keyring-probe")) << store->get("tovren-keyring-probe").error();

  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"web_api_token", "eyJhbGciOi.J9.sig"},
      {"ai_openai_api_key", "sk-\xC3\xA9-unicode"},
      {"ai_gemini_api_key", std::string("with\0nul", 8)},
      {"ai_claude_api_key", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store->set(c.name, c.value)) << c.name;
  }
  for (const auto& c : cases) {
    EXPECT_EQ(store->get(c.name).value(), c.value) << c.name;
  }

  ASSERT_TRUE(store->set("web_api_token", "replaced"));
  EXPECT_EQ(store->get("web_api_token").value(), "replaced");

  ASSERT_TRUE(store->remove("web_api_token"));
  EXPECT_EQ(store->get("web_api_token").value(), std::nullopt);
  ASSERT_TRUE(store->remove("web_api_token")) << "removing nothing succeeds";
  EXPECT_EQ(store->get("ai_openai_api_key").value(), "sk-\xC3\xA9-unicode");

  // A second client (as after a restart of the launcher) reads what the first stored.
  auto reopened = make_libsecret_store();
  EXPECT_EQ(reopened->get("ai_openai_api_key").value(), "sk-\xC3\xA9-unicode");

  // Behind the index, a keyring filled before there was one is read as it was.
  ASSERT_TRUE(store->set("web_api_token", "kept"));
  EXPECT_EQ(session_store(index_folder / "keyring_index.json")->get("web_api_token").value(), "kept");
}

TEST(LibsecretStore, SessionStoreFallsBackToMemoryWithoutAKeyring) {
  auto bus = start_bus();
  if (!bus) GTEST_SKIP() << "dbus-daemon cannot be started here";
  // The bus answers, but nothing owns the Secret Service name and nothing can be activated.
  auto keyring = make_libsecret_store();
  EXPECT_FALSE(keyring->get("web_api_token"));

  testing::TempDir index_folder;
  auto store = session_store(index_folder / "keyring_index.json");
  EXPECT_EQ(store->get("web_api_token").value(), std::nullopt);
  ASSERT_TRUE(store->set("web_api_token", "tok"));
  EXPECT_EQ(store->get("web_api_token").value(), "tok");
  ASSERT_TRUE(store->remove("web_api_token"));
  EXPECT_EQ(store->get("web_api_token").value(), std::nullopt);

  // Nothing was written under the private home or data folders.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bus->root() / "data")) {
    ADD_FAILURE() << "unexpected file " << entry.path();
  }
}

}  // namespace
}  // namespace tovren::platform
