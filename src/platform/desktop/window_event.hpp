#pragma once
// Events of a window as the window-event handler sees them.

namespace tovren::desktop {

enum class WindowEventKind { close_requested, focused, unfocused, moved, resized, destroyed };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : m_kind(kind) {}
  WindowEventKind kind() const { return m_kind; }
  // Keeps the window open; only meaningful for a close request.
  void prevent_close() { m_close_prevented = true; }
  bool close_prevented() const { return m_close_prevented; }

 private:
  WindowEventKind m_kind;
  bool m_close_prevented = false;
};

}  // namespace tovren::desktop
