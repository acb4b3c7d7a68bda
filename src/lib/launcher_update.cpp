#include "lib/launcher_update.hpp"

#include "lib/app_exiting.hpp"

namespace tovren::lib {

asio::awaitable<std::expected<void, std::string>> apply_launcher_update(desktop::AppHandlePtr app,
                                                                        runtime::TaskRuntime& runtime,
                                                                        updater::UpdateRequest request,
                                                                        updater::UpdateTarget target) {
  // Named, not converted in the call: g++ 12 destroys a temporary argument of a coroutine call
  // inside co_await twice.
  desktop::EventEmitterPtr events = app;
  auto relaunched =
      co_await updater::relaunch_with_update(std::move(events), runtime, std::move(request), std::move(target));
  if (!relaunched) co_return relaunched;
  APP_EXITING.store(true);
  app->request_exit(0);
  co_return std::expected<void, std::string>{};
}

}  // namespace tovren::lib
