// The developer tools', the keyring's and the desktop notification's commands: each body waits
// on a program, a folder walk, the keyring or the session bus, so it runs on the blocking pool
// while its task is suspended. What a job that ends without its outcome answers differs per
// command (a fallback value or the runtime's failure text).
#include <tuple>

#include "lib/argument_decoder.hpp"
#include "lib/command_handlers.hpp"
#include "lib/command_layer.hpp"
#include "lib/pool_job.hpp"

namespace tovren::lib::blocking_commands {
namespace {

using pool_job::as_outcome;
using pool_job::bind_job;
using pool_job::Job;
using pool_job::no_arguments;
using pool_job::run_on_pool;

// Used when the job ends without an outcome. It has the same two-element form as a normal answer
// of `p4_check_installed`, with installed set to false.
json::Value failed_installation_check() { return json::Array{false, "Task failed"}; }
// The engine and project scans fall back to this, so a lost job looks like a scan that found
// nothing, not like an error.
json::Value empty_list() { return json::Array{}; }
// Reports neither program as installed. The paths and the version are present as null, not left
// out as keys.
json::Value empty_kvsc_status() {
  return json::object({{"isCliInstalled", false},
                       {"cliPath", nullptr},
                       {"cliVersion", nullptr},
                       {"isGuiInstalled", false},
                       {"guiPath", nullptr}});
}

// Stands in when `kvsc_get_changes` gets no limit. A limit of 0 that was sent is still passed on
// as 0.
constexpr std::uint64_t default_change_limit = 20;

}  // namespace

// The service returns a pair and has no error text of its own, so the lambda packs the pair into
// an array, for example [true, "text"], and that always counts as success.
asio::awaitable<void> p4_check_installed(CommandLayer* layer, desktop::Invocation call) {
  auto job = bind_job(layer, no_arguments(), [](CommandServices& s) -> Outcome {
    auto [installed, text] = s.p4_check_installed();
    return json::Array{installed, std::move(text)};
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), failed_installation_check);
}

// Shows the pattern most wrappers below repeat: decode the arguments, bind them to a service call,
// await the job on the pool. A decoding failure is not handled here; it stays in `args` and goes
// on into `bind_job`.
asio::awaitable<void> p4_test_connection(CommandLayer* layer, desktop::Invocation call) {
  // Decoding has to come before `call` is moved into `run_on_pool`, since it reads the name and
  // body from it. The decoded strings are owned copies and do not depend on the call afterwards.
  auto args = decode_arguments(call.name, call.body, arg::Text{"port"}, arg::Text{"user"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string port, std::string user) {
    return s.p4_test_connection(std::move(port), std::move(user));
  });
  // Passing nullptr means there is no fallback value: a job that ends without its outcome is
  // answered with the runtime's failure text.
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> p4_login(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"port"}, arg::Text{"user"}, arg::Text{"password"});
  // The service already returns an Outcome, so its result passes through unchanged. Services that
  // return only success or an error go through `as_outcome` instead. The lambda's parameters must
  // follow the order of the decoded keys; with three strings in a row the compiler would not
  // notice a swap.
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string port, std::string user, std::string password) {
                        return s.p4_login(std::move(port), std::move(user), std::move(password));
                      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> p4_list_workspaces(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"port"}, arg::Text{"user"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string port, std::string user) {
    return s.p4_list_workspaces(std::move(port), std::move(user));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// The limit is required here, unlike in `kvsc_get_changes`: a call without it ends in an argument
// error and no default is applied.
asio::awaitable<void> p4_get_changelists(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"port"}, arg::Text{"user"}, arg::Text{"client"},
                               arg::Text{"depotPath"}, arg::U64{"limit"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string port, std::string user, std::string client,
                         std::string depot_path, std::uint64_t limit) {
                        return s.p4_get_changelists(std::move(port), std::move(user), std::move(client),
                                                    std::move(depot_path), limit);
                      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// This body needs the app handle besides the services. The lambdas given to `bind_job` receive
// only the services and the arguments, so the job is built by hand.
asio::awaitable<void> p4_sync_project(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"appId"}, arg::Text{"port"}, arg::Text{"user"},
                               arg::Text{"client"}, arg::OptionalText{"syncPath"});
  // The starting error is only a placeholder; both branches below replace it.
  std::expected<Job, std::string> job = std::unexpected(std::string());
  if (!args) {
    // Keeps the argument error in place of a job, so that the failure is answered through the same
    // `run_on_pool` call as a normal result.
    job = std::unexpected(args.error());
  } else {
    // The closure shares ownership of the services and copies the app handle, because `call` is
    // moved away below while the job runs elsewhere. It is mutable since the body moves the
    // arguments out of it, which also means it can do its work only once.
    job = Job([services = layer->shared_services(), app = call.app, args = std::move(*args)]() mutable -> Outcome {
      // These are references into the closure's own tuple, named in the order in which the keys
      // were decoded.
      auto& [app_id, port, user, client, sync_path] = args;
      return as_outcome(services->p4_sync_project(app, std::move(app_id), std::move(port), std::move(user),
                                                  std::move(client), std::move(sync_path)));
    });
  }
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> detect_unreal_engines(CommandLayer* layer, desktop::Invocation call) {
  // The declared return type turns the plain JSON value into a successful Outcome; the service
  // itself cannot report an error here.
  auto job = bind_job(layer, no_arguments(), [](CommandServices& s) -> Outcome { return s.detect_unreal_engines(); });
  co_await run_on_pool(layer, std::move(call), std::move(job), empty_list);
}

asio::awaitable<void> detect_godot_engines(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::OptionalText{"configuredPath"});
  // A missing `configuredPath` reaches the service as an empty optional; no default is chosen in
  // this wrapper.
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::optional<std::string> path) -> Outcome {
    return s.detect_godot_engines(std::move(path));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), empty_list);
}

asio::awaitable<void> scan_workspace_projects(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"rootDir"}, arg::Text{"engineType"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string root, std::string type) -> Outcome {
    return s.scan_workspace_projects(std::move(root), std::move(type));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), empty_list);
}

// Unlike the scans above, this lookup can return an error text, and a lost job is not disguised as
// an empty result.
asio::awaitable<void> get_uproject_engine(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"uprojectPath"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string path) { return s.get_uproject_engine(std::move(path)); });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> kvsc_check_status(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::OptionalText{"customCliPath"},
                               arg::OptionalText{"customGuiPath"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::optional<std::string> cli, std::optional<std::string> gui) -> Outcome {
                        return s.kvsc_check_status(std::move(cli), std::move(gui));
                      });
  // A lost job answers with a full status object, so the reply keeps its object form and does not
  // become an error.
  co_await run_on_pool(layer, std::move(call), std::move(job), empty_kvsc_status);
}

asio::awaitable<void> kvsc_get_info(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"dir"}, arg::OptionalText{"customCliPath"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string dir, std::optional<std::string> cli) {
    return s.kvsc_get_info(std::move(dir), std::move(cli));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// Only `dir` is required. {"dir":"/p"} calls the service with "/p" and two empty optionals: a
// missing revision is passed on as missing and not replaced by a number.
asio::awaitable<void> kvsc_sync(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"dir"}, arg::OptionalI64{"revision"},
                               arg::OptionalText{"customCliPath"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string dir, std::optional<std::int64_t> revision,
                         std::optional<std::string> cli) { return s.kvsc_sync(std::move(dir), revision, std::move(cli)); });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> kvsc_get_changes(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"dir"}, arg::OptionalU64{"limit"},
                               arg::OptionalText{"customCliPath"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::string dir, std::optional<std::uint64_t> limit,
                         std::optional<std::string> cli) {
                        // The default is applied here, so the service takes a plain number: no
                        // limit becomes 20, a limit of 5 stays 5.
                        return s.kvsc_get_changes(std::move(dir), limit.value_or(default_change_limit), std::move(cli));
                      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> kvsc_launch_godot(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"dir"}, arg::OptionalText{"customCliPath"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string dir, std::optional<std::string> cli) {
    // The service reports success without any data; `as_outcome` brings that into the Outcome form
    // the job must return.
    return as_outcome(s.kvsc_launch_godot(std::move(dir), std::move(cli)));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// The folder is optional here, whereas `kvsc_launch_godot` refuses a call without one.
asio::awaitable<void> kvsc_launch_gui(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::OptionalText{"dir"}, arg::OptionalText{"customGuiPath"});
  auto job = bind_job(layer, std::move(args),
                      [](CommandServices& s, std::optional<std::string> dir, std::optional<std::string> gui) {
                        return as_outcome(s.kvsc_launch_gui(std::move(dir), std::move(gui)));
                      });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> get_secret(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"name"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string name) {
    // The service's Outcome goes back as it is, so a failed read reaches the page as its error
    // text.
    return s.get_secret(std::move(name));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// Both keys are required, but an empty string counts as present, so this wrapper does not reject
// an empty value.
asio::awaitable<void> set_secret(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"name"}, arg::Text{"value"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string name, std::string value) {
    return as_outcome(s.set_secret(std::move(name), std::move(value)));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

asio::awaitable<void> delete_secret(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"name"});
  auto job = bind_job(layer, std::move(args), [](CommandServices& s, std::string name) {
    // Only success or an error text comes back. Whether deleting a name that is not stored counts
    // as an error is up to the service.
    return as_outcome(s.delete_secret(std::move(name)));
  });
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

// Built by hand like `p4_sync_project`, because showing the notification needs the app handle.
asio::awaitable<void> send_desktop_notification(CommandLayer* layer, desktop::Invocation call) {
  auto args = decode_arguments(call.name, call.body, arg::Text{"title"}, arg::Text{"body"});
  std::expected<Job, std::string> job = std::unexpected(std::string());
  if (!args) {
    job = std::unexpected(args.error());
  } else {
    // The handle must be copied out of `call` before the move below. The service takes it by
    // reference, and the closure's copy keeps that reference valid for the whole call.
    job = Job([services = layer->shared_services(), app = call.app, args = std::move(*args)]() mutable -> Outcome {
      auto& [title, body] = args;
      return as_outcome(services->send_desktop_notification(app, std::move(title), std::move(body)));
    });
  }
  co_await run_on_pool(layer, std::move(call), std::move(job), nullptr);
}

}  // namespace tovren::lib::blocking_commands
