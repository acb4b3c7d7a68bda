#pragma once
// The page's commands by name: `dispatch` recognises the command, decodes its arguments and
// runs its body in the command's fixed mode — inline on the calling (main) thread, inside a
// task on the shared async runtime, or on the runtime's blocking pool awaited by a task — and
// answers the call exactly once. An unknown name returns false without replying; the bridge
// then rejects the call with "Command <name> not found".

#include <cstddef>
#include <memory>

#include "lib/command_services.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/invocation.hpp"
#include "runtime/task_runtime.hpp"

namespace tovren::lib {

class CommandLayer {
 public:
  // The launcher's command layer with the real bodies.
  explicit CommandLayer(local_server::LocalServerState state);
  CommandLayer(local_server::LocalServerState state, std::shared_ptr<CommandServices> services,
               std::size_t worker_threads = 4);
  ~CommandLayer();
  CommandLayer(const CommandLayer&) = delete;
  CommandLayer& operator=(const CommandLayer&) = delete;

  // `dispatch_command`: true when the name is a command (the call is or will be answered);
  // false for any other name, with the invocation untouched.
  bool dispatch(desktop::Invocation& invocation);

  runtime::TaskRuntime& runtime() { return *m_runtime; }
  CommandServices& services() { return *m_services; }
  const std::shared_ptr<CommandServices>& shared_services() const { return m_services; }
  local_server::LocalServerState& state() { return m_state; }

 private:
  std::shared_ptr<CommandServices> m_services;
  local_server::LocalServerState m_state;
  // Declared last so that it stops, and no task touches the members above, before they go.
  std::unique_ptr<runtime::TaskRuntime> m_runtime;
};

}  // namespace tovren::lib
