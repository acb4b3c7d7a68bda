#pragma once
// Runs one request through the router on an event loop of its own and returns the reply.

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <optional>

#include "local_server/router.hpp"
#include "support/recording_app.hpp"

namespace tovren::local_server::test {

inline RouteReply route_once(std::string method, std::string target, std::string body,
                             std::shared_ptr<testing::RecordingApp> app, LocalServerState state,
                             std::optional<std::string> game_key = std::nullopt) {
  BackendPoster backend;
  asio::io_context io;
  std::optional<RouteReply> reply;
  asio::co_spawn(io, route_request(std::move(method), std::move(target), std::move(body), std::move(game_key), app, state, backend),
                 [&reply](std::exception_ptr, RouteReply r) { reply = std::move(r); });
  io.run();
  EXPECT_TRUE(reply) << "the router never answered";
  return reply.value_or(RouteReply{});
}

}  // namespace tovren::local_server::test
