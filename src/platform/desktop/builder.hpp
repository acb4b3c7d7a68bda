#pragma once
// The application builder: plug-ins, managed state, the setup step, the window-event handler
// and the command handler, then build and run. The toolkit behind it stays out of this header,
// so the shell's handlers and their tests need no GUI.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/desktop/app.hpp"
#include "platform/desktop/app_description.hpp"
#include "platform/desktop/app_handle.hpp"
#include "platform/desktop/invocation.hpp"
#include "platform/desktop/window_event.hpp"

namespace tovren::desktop {

// Called on the main thread of the running instance when another start hands over.
using SecondInstanceCallback =
    std::function<void(const AppHandlePtr& app, std::vector<std::string> argv, std::string cwd)>;

struct SingleInstancePlugin {
  SecondInstanceCallback on_second_instance;
};

struct NotificationPlugin {};

using Plugin = std::variant<SingleInstancePlugin, NotificationPlugin>;

using SetupStep = std::function<std::expected<void, std::string>(App& app)>;
using WindowEventHandler = std::function<void(const AppHandlePtr& app, Window& window, WindowEvent& event)>;
// Takes a page command; false means the name is unknown and the bridge rejects the call.
using CommandHandler = std::function<bool(Invocation& invocation)>;

class AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
  }
  template <typename T>
  AppBuilder& manage(T state) {
    m_state[std::type_index(typeid(T))] = std::make_shared<T>(std::move(state));
    return *this;
  }
  AppBuilder& setup(SetupStep step) {
    m_setup = std::move(step);
    return *this;
  }
  AppBuilder& on_window_event(WindowEventHandler handler) {
    m_window_event_handler = std::move(handler);
    return *this;
  }
  AppBuilder& invoke_handler(CommandHandler handler) {
    m_command_handler = std::move(handler);
    return *this;
  }

  // Builds the application from its description and runs its event loop on the calling (main)
  // thread. Gives the exit code once the loop has ended (0 for a start that handed over to the
  // running instance), or the error that kept the application from being built.
  std::expected<int, std::string> build_and_run(AppDescription description, int argc, char** argv);

  const std::vector<Plugin>& plugins() const { return m_plugins; }
  const SetupStep& setup_step() const { return m_setup; }
  const WindowEventHandler& window_event_handler() const { return m_window_event_handler; }
  const CommandHandler& command_handler() const { return m_command_handler; }
  template <typename T>
  std::shared_ptr<T> state() const {
    auto found = m_state.find(std::type_index(typeid(T)));
    return found == m_state.end() ? nullptr : std::static_pointer_cast<T>(found->second);
  }

 private:
  std::vector<Plugin> m_plugins;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_state;
  SetupStep m_setup;
  WindowEventHandler m_window_event_handler;
  CommandHandler m_command_handler;
};

}  // namespace tovren::desktop
