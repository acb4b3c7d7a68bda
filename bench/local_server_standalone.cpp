// The loopback game server on its own, for load measurements: serves a signed-in profile on
// the given port until SIGINT or SIGTERM. Events go nowhere.
//   local_server_standalone <port>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "local_server/server_runtime.hpp"

namespace {

using namespace tovren;

class NoPage : public desktop::EventEmitter {
 public:
  void emit(std::string_view, std::string) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <port>\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  // atoi gives 0 for text that does not start with a number, so this check refuses words as well
  // as numbers out of range.
  if (port <= 0 || port > 65535) {
    std::fprintf(stderr, "not a port: %s\n", argv[1]);
    return 2;
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Threads inherit the signal mask of their creator, so the signals are blocked before the
  // runtime and its thread exist. Otherwise one could end the process at once instead of waiting
  // for sigwait below.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  local_server::LocalServerState state = local_server::new_local_server_state();
  state.user_profile.replace(local_server::LocalUserProfile{"3f6c1a2e-bench", "Bench Player", "bench@example.test"});
  local_server::LocalServerRuntime runtime(std::make_shared<NoPage>(), state,
                                           local_server::ServerOptions{static_cast<std::uint16_t>(port)});
  std::thread server([&runtime] { runtime.run(); });
  if (!runtime.wait_until_listening(std::chrono::seconds(10))) {
    std::fprintf(stderr, "could not listen on 127.0.0.1:%d\n", port);
    // The thread must be joined on this path too: destroying a std::thread that is still joinable
    // terminates the program.
    runtime.stop();
    server.join();
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", port);
  // Standard output is buffered in blocks when it goes to a pipe; without the flush a script
  // waiting for this line would not see it.
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop_signals, &signal);
  runtime.stop();
  server.join();
  return 0;
}
