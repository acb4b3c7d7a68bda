#include "lib/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "context/desktop_description.hpp"
#include "lib/command_layer.hpp"
#include "lib/setup_app.hpp"
#include "lib/shell.hpp"
#include "local_server/local_server_state.hpp"
#include "platform/desktop/builder.hpp"
#include "platform/process.hpp"
#include "updater/previous_instance.hpp"
#include "updater/start_confirmation.hpp"

namespace tovren::lib {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  // Worker threads may be inside long jobs (a sync, a download); nothing of theirs needs
  // unwinding once the window and its storage are closed.
  std::_Exit(code);
}

void* build_context_thread(void* out) {
  auto* context = static_cast<std::optional<context::AppContext>*>(out);
  try {
    context->emplace(context::build_app_context(context::EmbeddedAssetTable::linked()));
  } catch (...) {
    context->reset();
  }
  return nullptr;
}

}  // namespace

void run(int argc, char** argv) {
  platform::ignore_sigpipe();
  // The launcher that started this one after an update quits only on this word; it is said
  // before the wait below, which waits for that launcher to end.
  updater::confirm_start();
  updater::wait_for_previous_instance(std::vector<std::string>(argv, argv + argc));
  local_server::LocalServerState state = local_server::new_local_server_state();
  // Lives until the process ends; its runtime carries the commands and the delayed quit.
  auto* commands = new CommandLayer(state);

  desktop::AppBuilder builder;
  builder.plugin(desktop::SingleInstancePlugin{on_second_instance})
      .plugin(desktop::NotificationPlugin{})
      .manage(state)
      .setup([state, commands](desktop::App& app) { return setup_app(app, state, commands->runtime()); })
      .on_window_event(
          [commands](const desktop::AppHandlePtr& app, desktop::Window& window, desktop::WindowEvent& event) {
            on_window_event(app, window, event, commands->runtime());
          })
      .invoke_handler([commands](desktop::Invocation& invocation) { return commands->dispatch(invocation); });

  std::optional<context::AppContext> app_context;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, build_context_thread, &app_context);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s (os error %d)\n", std::strerror(created), created);
    end_process(101);
  }
  pthread_setname_np(thread, "tovren-context");
  pthread_join(thread, nullptr);
  if (!app_context) {
    std::fprintf(stderr, "tovren-launcher: the generated application context failed during creation\n");
    end_process(101);
  }

  auto code = builder.build_and_run(context::describe_for_desktop(std::move(*app_context)), argc, argv);
  if (!code) {
    std::fprintf(stderr, "tovren-launcher: error while running the application: %s\n", code.error().c_str());
    end_process(101);
  }
  end_process(*code);
}

}  // namespace tovren::lib
