#pragma once
// What a subsystem needs of the running application when all it does is tell the page: named
// events with a compact JSON payload. Emitters are shared pointers, cloned freely and usable
// from any thread.

#include <memory>
#include <string>
#include <string_view>

namespace tovren::desktop {

// Sends named events with a compact JSON payload to every listener of the page. Never waits
// for delivery; a failure to deliver is ignored by the callers, so it is not reported.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

using EventEmitterPtr = std::shared_ptr<EventEmitter>;

}  // namespace tovren::desktop
