/*
 * Checks that the in-memory store replaces values, keeps their bytes intact and gives nullopt for
 * a missing name.
 */
#include "platform/secret_store.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tovren::platform {
namespace {

TEST(MemorySecretStore, StoresReplacesAndRemoves) {
  auto store = make_memory_secret_store();
  EXPECT_EQ(store->get("a").value(), std::nullopt);
  ASSERT_TRUE(store->set("a", "one"));
  // The length 4 keeps the bytes after the nul.
  ASSERT_TRUE(store->set("a", std::string_view("t\0wo", 4)));
  EXPECT_EQ(store->get("a").value(), std::string("t\0wo", 4));
  ASSERT_TRUE(store->remove("a"));
  ASSERT_TRUE(store->remove("a"));
  EXPECT_EQ(store->get("a").value(), std::nullopt);
}

}  // namespace
}  // namespace tovren::platform
