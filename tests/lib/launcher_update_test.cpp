/*
 * Runs apply_launcher_update against a local HTTP stub and checks that an exit is requested only
 * when the downloaded build starts. Each case gets its own folder, stub, runtime and recording
 * app, while the global APP_EXITING flag is shared and has to be reset by hand.
 */
#include "lib/launcher_update.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/app_exiting.hpp"
#include "packages/test_files.hpp"
#include "support/http_stub.hpp"
#include "support/recording_app.hpp"

namespace tovren::lib {
namespace {

namespace fs = std::filesystem;
using test::HttpStub;
using test::StubReply;

// The launcher quits only once the new build runs; every failure leaves it running as it was.
TEST(LauncherUpdate, QuitsInOrderOnlyAfterTheNewBuildWasStarted) {
  // The updater tests' stand-in for a new build: it says it started, as the launcher does.
  const std::string new_build = test::read_file(std::string(TOVREN_BUILD_DIR) + "/tests/fake_new_build");
  struct Case {
    std::string what;
    StubReply reply;
    bool quits;
  };
  const std::vector<Case> cases = {
      {"relaunched", StubReply{.body = new_build}, true},
      {"not found", StubReply{.status = 404}, false},
      {"not an executable", StubReply{.body = std::string(2000, 'z')}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The successful case leaves this flag true, which would make the failing cases after it look
    // as if they had quit.
    APP_EXITING.store(false);
    test::TempDir dir;
    const fs::path executable = dir.path() / "tovren-launcher";
    test::write_file(executable, "#!/bin/sh\n");
    test::make_executable(executable);
    HttpStub stub;
    stub.on("GET", "/launcher", c.reply);
    runtime::TaskRuntime runtime{2};
    auto app = std::make_shared<testing::RecordingApp>();

    // The stub speaks plain HTTP, so the target has to permit it for the loopback host.
    const updater::UpdateTarget target{executable, 4242, {{"127.0.0.1"}, updater::PlainHttp::allowed_on_loopback}};
    // get() blocks until the coroutine has finished, so the checks below see its final state.
    const auto result =
        asio::co_spawn(runtime.executor(), apply_launcher_update(app, runtime, {stub.url("/launcher")}, target),
                       asio::use_future)
            .get();

    EXPECT_EQ(result.has_value(), c.quits);
    EXPECT_EQ(APP_EXITING.load(), c.quits);
    // Success means exactly one request with code 0; failure means none.
    EXPECT_EQ(app->exit_requests(), c.quits ? std::vector<int>{0} : std::vector<int>{});
  }
  // Clears the flag for other tests in the same process.
  APP_EXITING.store(false);
}

}  // namespace
}  // namespace tovren::lib
