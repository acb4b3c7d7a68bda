#include "lib/command_layer.hpp"

#include "lib/command_table.hpp"

namespace tovren::lib {

CommandLayer::CommandLayer(local_server::LocalServerState state)
    : CommandLayer(std::move(state), production_services()) {}

CommandLayer::CommandLayer(local_server::LocalServerState state, std::shared_ptr<CommandServices> services,
                           std::size_t worker_threads)
    : m_services(std::move(services)),
      m_state(std::move(state)),
      m_runtime(std::make_unique<runtime::TaskRuntime>(worker_threads)) {}

CommandLayer::~CommandLayer() = default;

bool CommandLayer::dispatch(desktop::Invocation& invocation) {
  const CommandEntry* entry = find_command(invocation.name);
  if (!entry) return false;
  if (entry->mode == CommandMode::inline_on_main_thread) {
    entry->run_inline(*this, invocation);
  } else {
    // Nothing is decoded here: the task does it, so the main thread only hands the call over.
    m_runtime->spawn(entry->run_task(this, std::move(invocation)));
  }
  return true;
}

}  // namespace tovren::lib
