#pragma once
// The handle of the window `main` on Qt: any thread may call it; each operation is carried to
// the main thread and its outcome returned.

#include <expected>
#include <string>
#include <string_view>

#include "platform/desktop/app_handle.hpp"

namespace tovren::desktop {

class AppHandleQt;
class ApplicationQt;

class WindowQt : public Window {
 public:
  WindowQt(ApplicationQt* app, AppHandleQt* handle) : m_app(app), m_handle(handle) {}
  std::expected<void, std::string> show() override;
  std::expected<void, std::string> unminimize() override;
  std::expected<void, std::string> set_focus() override;
  std::expected<void, std::string> hide() override;
  std::expected<bool, std::string> is_visible() override;
  void emit(std::string_view event, std::string payload_json) override;

 private:
  template <typename Op>
  std::expected<void, std::string> act(Op op);

  ApplicationQt* m_app;
  AppHandleQt* m_handle;
};

}  // namespace tovren::desktop
