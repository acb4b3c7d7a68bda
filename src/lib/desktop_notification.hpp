#pragma once
// `send_desktop_notification`: a freedesktop notification with one action that brings the
// launcher's window forward, or `notify-send` when the notification service cannot show it.
// The page decides whether notifications are wanted; this never looks at the settings.

#include <expected>
#include <memory>
#include <string>

#include "platform/desktop/app_handle.hpp"
#include "platform/desktop/notifier.hpp"

namespace tovren::lib {

inline constexpr std::string_view NOTIFICATION_ACTION_ID = "open";
inline constexpr std::string_view NOTIFICATION_ACTION_LABEL = "Open Orvel";

std::expected<void, std::string> send_desktop_notification(const desktop::AppHandlePtr& app, std::string title,
                                                           std::string body);

// Body of the watcher thread of one shown notification: waits for its first response.
void watch_toast(std::unique_ptr<desktop::ToastHandle> toast, desktop::AppHandlePtr app);

// An activation focuses `main`; a dismissal changes nothing.
std::expected<void, std::string> wait_toast_click(desktop::ToastHandle& toast, desktop::AppHandle& app);

// Runs `notify-send` with the title and the markup-escaped body as separate arguments; an
// error unless it ends with status 0 (the notification service took the notification).
std::expected<void, std::string> show_notify_send_toast(const std::string& title, const std::string& body);

}  // namespace tovren::lib
