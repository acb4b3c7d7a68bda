#include <gtest/gtest.h>

#include "local_server/feedback_forward.hpp"

namespace tovren::local_server {
namespace {

TEST(FeedbackAddress, TheTokenGoesOnlyWhereItIsSafe) {
  struct Case {
    std::string base;
    std::string token;
    std::string expected;  // the address, or "refused: <start of the reason>"
  };
  const std::vector<Case> cases = {
      {"https://api.example.test/api", "tok", "https://api.example.test/api/feedback"},
      {"https://api.example.test/api///", "tok", "https://api.example.test/api/feedback"},
      {"HTTPS://api.example.test/api", "tok", "HTTPS://api.example.test/api/feedback"},
      {"https://api.example.test/api", "", "https://api.example.test/api/feedback"},
      {"http://127.0.0.1:8080/api/", "tok", "http://127.0.0.1:8080/api/feedback"},
      {"http://127.1.2.3/api", "tok", "http://127.1.2.3/api/feedback"},
      {"http://localhost:1", "tok", "http://localhost:1/feedback"},
      {"HTTP://LocalHost", "tok", "HTTP://LocalHost/feedback"},
      {"http://[::1]:9/api", "tok", "http://[::1]:9/api/feedback"},
      {"http://user@127.0.0.1/api", "tok", "http://user@127.0.0.1/api/feedback"},
      {"http://api.example.test/api", "tok", "refused: refusing to send the player's token to http://api.example.test/api/feedback"},
      {"http://127.0.0.1@evil.test/api", "tok", "refused: refusing"},
      {"http://evil.test\\@127.0.0.1/api", "tok", "refused: refusing"},
      {"http://evil.test#@127.0.0.1", "tok", "refused: refusing"},
      {"http://localhost.evil.test/api", "tok", "refused: refusing"},
      {"http://127.0.0.1.evil.test/api", "tok", "refused: refusing"},
      {"http://128.0.0.1/api", "tok", "refused: refusing"},
      {"http://127.0.0.256/api", "tok", "refused: refusing"},
      {"ftp://api.example.test", "tok", "refused: refusing"},
      {"", "tok", "refused: refusing to send the player's token to /feedback"},
      {"https://api.example.test/api", "a\nb", "refused: the player's token holds a control character"},
      {"https://api.example.test/api", "a\rb", "refused: the player's token holds a control character"},
      {"https://api.example.test/api", "a\x7f", "refused: the player's token holds a control character"},
      {"https://api.example.test/api", std::string("a\0b", 3), "refused: the player's token holds a control character"},
      {"https://api.example.test/\napi", "tok", "refused: the web API address holds a control character"},
  };
  for (const Case& c : cases) {
    auto address = feedback_address(c.base, c.token);
    const std::string got = address ? *address : "refused: " + address.error();
    if (c.expected.starts_with("refused: ")) {
      EXPECT_TRUE(got.starts_with(c.expected)) << c.base << " -> " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.base;
    }
  }
}

}  // namespace
}  // namespace tovren::local_server
