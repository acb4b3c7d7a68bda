#pragma once
// Desktop notifications: show one with actions, then wait for the user's first response.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::desktop {

struct NotificationAction {
  std::string id;
  std::string label;
};

struct Notification {
  std::string summary;
  std::string body;  // plain text; the notifier escapes it where the service reads markup
  std::vector<NotificationAction> actions;
};

enum class ToastResponseKind { activated, dismissed };

struct ToastResponse {
  ToastResponseKind kind = ToastResponseKind::dismissed;
  std::string action;               // the action id when activated
  std::uint32_t dismiss_reason = 0;  // the service's reason when dismissed
};

class ToastHandle {
 public:
  virtual ~ToastHandle() = default;
  // Blocks until the first response; an error when none can come any more.
  virtual std::expected<ToastResponse, std::string> wait_response() = 0;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // The name of the component, as failure reports give it.
  virtual std::string component_name() const = 0;
  // Safe to call from any thread.
  virtual std::expected<std::unique_ptr<ToastHandle>, std::string> show(const Notification& notification) = 0;
};

// Escapes text for a notification body, which servers may read as a small markup language.
std::string markup_escape(std::string_view text);

}  // namespace tovren::desktop
