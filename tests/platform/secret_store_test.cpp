#include "platform/secret_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/log.hpp"

namespace tovren::platform {
namespace {

// A keyring stand-in that fails every call once told to.
class FlakyStore final : public SecretStore {
 public:
  bool failing = false;
  std::map<std::string, std::string, std::less<>> values;

  std::expected<std::optional<std::string>, std::string> get(std::string_view name) override {
    if (failing) return std::unexpected(std::string("bus gone"));
    auto it = values.find(name);
    if (it == values.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }
  std::expected<void, std::string> set(std::string_view name, std::string_view value) override {
    if (failing) return std::unexpected(std::string("bus gone"));
    values.insert_or_assign(std::string(name), std::string(value));
    return {};
  }
  std::expected<void, std::string> remove(std::string_view name) override {
    if (failing) return std::unexpected(std::string("bus gone"));
    values.erase(std::string(name));
    return {};
  }
};

TEST(MemorySecretStore, StoresReplacesAndRemoves) {
  auto store = make_memory_secret_store();
  EXPECT_EQ(store->get("a").value(), std::nullopt);
  ASSERT_TRUE(store->set("a", "one"));
  ASSERT_TRUE(store->set("a", std::string_view("t\0wo", 4)));
  EXPECT_EQ(store->get("a").value(), std::string("t\0wo", 4));
  ASSERT_TRUE(store->remove("a"));
  ASSERT_TRUE(store->remove("a"));
  EXPECT_EQ(store->get("a").value(), std::nullopt);
}

TEST(FallbackSecretStore, UsesThePrimaryWhileItAnswers) {
  auto primary = std::make_unique<FlakyStore>();
  auto* keyring = primary.get();
  auto store = make_fallback_secret_store(std::move(primary));
  ASSERT_TRUE(store->set("web_api_token", "tok"));
  EXPECT_EQ(keyring->values.at("web_api_token"), "tok");
  EXPECT_EQ(store->get("web_api_token").value(), "tok");
  ASSERT_TRUE(store->remove("web_api_token"));
  EXPECT_TRUE(keyring->values.empty());
}

TEST(FallbackSecretStore, MovesToMemoryWhenThePrimaryFailsAndLogsNoValue) {
  std::vector<std::string> logged;
  log::set_sink([&](const log::Record& record) { logged.push_back(record.message); });

  auto primary = std::make_unique<FlakyStore>();
  auto* keyring = primary.get();
  auto store = make_fallback_secret_store(std::move(primary));
  keyring->failing = true;
  ASSERT_TRUE(store->set("ai_claude_api_key", "sk-very-secret"));
  // The keyring coming back does not split the session's values between two places.
  keyring->failing = false;
  EXPECT_EQ(store->get("ai_claude_api_key").value(), "sk-very-secret");
  EXPECT_TRUE(keyring->values.empty());
  log::set_sink({});

  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("bus gone"), std::string::npos);
  EXPECT_EQ(logged[0].find("sk-very-secret"), std::string::npos);
}

TEST(ProbeSecretStore, ReportsTheFailureOfTheStore) {
  FlakyStore store;
  EXPECT_TRUE(probe_secret_store(store));
  store.failing = true;
  EXPECT_EQ(probe_secret_store(store).error(), "bus gone");
}

}  // namespace
}  // namespace tovren::platform
