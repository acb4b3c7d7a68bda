#include "lib/desktop_notification.hpp"

#include <thread>

#include "lib/shell.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"

namespace tovren::lib {
namespace {

constexpr std::string_view kServiceName = "Freedesktop notification service (org.freedesktop.Notifications)";

}  // namespace

std::expected<void, std::string> send_desktop_notification(const desktop::AppHandlePtr& app, std::string title,
                                                           std::string body) {
  // Servers read a click on the notification itself as the action "default": it opens the
  // window just like the button.
  desktop::Notification notification{title, body,
                                     {{"default", std::string(NOTIFICATION_ACTION_LABEL)},
                                      {std::string(NOTIFICATION_ACTION_ID), std::string(NOTIFICATION_ACTION_LABEL)}}};
  auto notifier = app->notifier();
  auto shown = notifier ? notifier->show(notification)
                        : std::expected<std::unique_ptr<desktop::ToastHandle>, std::string>(
                              std::unexpected("the notification plug-in is not installed"));
  if (shown) {
    std::thread(watch_toast, std::move(*shown), app).detach();
    return {};
  }
  const std::string component = notifier ? notifier->component_name() : std::string(kServiceName);
  log::warn(log::lib_target, component + " failed on Linux: " + shown.error() + ". Attempting notify-send fallback...");
  return show_notify_send_toast(title, body);
}

void watch_toast(std::unique_ptr<desktop::ToastHandle> toast, desktop::AppHandlePtr app) {
  (void)wait_toast_click(*toast, *app);
}

std::expected<void, std::string> wait_toast_click(desktop::ToastHandle& toast, desktop::AppHandle& app) {
  auto response = toast.wait_response();
  if (!response) return std::unexpected("failed to get notification response: " + response.error());
  if (response->kind == desktop::ToastResponseKind::activated) {
    log::info(log::lib_target, "Toast notification clicked, focusing Orvel window");
    focus_main_window(app);
  }
  return {};
}

std::expected<void, std::string> show_notify_send_toast(const std::string& title, const std::string& body) {
  platform::ProcessSpec command;
  command.program = "notify-send";
  // "--" ends the options, so a title that begins with "-" is shown, not parsed.
  command.args = {"--app-name=Tovren Games Launcher", "--", title, desktop::markup_escape(body)};
  // notify-send ends once the notification service took the notification or refused it, so
  // its exit status is the answer the page reports.
  auto run = platform::run_captured(command);
  if (!run) return std::unexpected("Failed to spawn notify-send toast: " + run.error());
  if (run->exit_code == 0) return {};
  std::string reason = run->stderr_text.substr(0, run->stderr_text.find('\n'));
  if (reason.empty()) reason = "no notification service took it";
  return std::unexpected("Failed to show notify-send toast (exit status " + std::to_string(run->exit_code) +
                         "): " + reason);
}

}  // namespace tovren::lib
