/*
 * Checks the HttpStub itself: serving a folder, matching routes and recording requests. Ordinary
 * requests go through the real client by way of fetch, and the one with ".." in its path goes out
 * over a bare socket.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fake_program.hpp"
#include "platform/http_client.hpp"
#include "support/http_stub.hpp"

namespace tovren::test {
namespace {

using platform::testing::TempDir;
using platform::testing::write_file;

std::pair<int, std::string> fetch(const std::string& url) {
  auto response = platform::http::get(url);
  EXPECT_TRUE(response) << response.error();
  // EXPECT_TRUE does not leave the function, so this return keeps the failed response from being
  // used. Status 0 matches no expected row.
  if (!response) return {0, ""};
  std::string body;
  // A stream error ends the loop just as the end of the body does, and the caller then sees a
  // shorter text.
  while (auto chunk = (*response)->next_chunk()) {
    if (!*chunk) break;
    body += **chunk;
  }
  return {(*response)->status(), body};
}

// Sends raw bytes, as a client that does not clean up its path would, and returns the reply.
std::string raw_exchange(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string reply;
  char buffer[4096];
  // Reads until recv returns 0, so it relies on the stub closing the connection after its reply.
  for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(count));
  ::close(fd);
  return reply;
}

TEST(HttpStub, ServesFilesFromAFolder) {
  TempDir temp;
  write_file(temp / "site/game.zip", std::string("PK\x03\x04zip", 7));
  // Lies next to the served folder, exactly where /files/../secret would lead.
  write_file(temp / "secret", "outside");
  HttpStub stub;
  stub.serve_folder("/files/", temp / "site");

  // The two 404 texts tell a missing file under the served prefix from a path that no route
  // covers. A query plays no part in finding the file.
  const struct {
    const char* path;
    int status;
    std::string body;
  } cases[] = {
      {"/files/game.zip", 200, std::string("PK\x03\x04zip", 7)},
      {"/files/game.zip?v=2", 200, std::string("PK\x03\x04zip", 7)},
      {"/files/absent.zip", 404, "no such file"},
      {"/other/game.zip", 404, "no route"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(stub.url(c.path)), std::pair(c.status, c.body)) << c.path;

  const auto escaped = raw_exchange(stub.port(), "GET /files/../secret HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(escaped.starts_with("HTTP/1.1 404 ")) << escaped;
  EXPECT_EQ(escaped.find("outside"), std::string::npos);
}

TEST(HttpStub, HandlersSeeTheRequestAndLaterRoutesReplaceEarlierOnes) {
  HttpStub stub;
  stub.on("GET", "/echo", StubReply{.body = "first"});
  stub.on("GET", "/echo", [](const StubRequest& request) { return StubReply{.status = 201, .body = request.target}; });
  EXPECT_EQ(fetch(stub.url("/echo?x=1")), std::pair(201, std::string("/echo?x=1")));
  // Routes match the whole path, so a trailing slash makes it a different one.
  EXPECT_EQ(fetch(stub.url("/echo/")), std::pair(404, std::string("no route")));
  // The request that found no route is recorded as well.
  ASSERT_EQ(stub.requests().size(), 2u);
  EXPECT_EQ(stub.requests()[0].path(), "/echo");
  stub.clear_requests();
  EXPECT_TRUE(stub.requests().empty());
}

}  // namespace
}  // namespace tovren::test
