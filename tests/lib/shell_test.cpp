#include "lib/shell.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "lib/app_exiting.hpp"
#include "platform/log.hpp"
#include "support/scripted_desktop.hpp"

namespace tovren::lib {
namespace {

using desktop::MouseButton;
using desktop::MouseButtonState;
using desktop::TrayIconEvent;
using desktop::TrayIconEventKind;
using testing::ScriptedAppHandle;
using testing::ScriptedWindow;
using Ops = std::vector<std::string>;

const Ops kFocusOps = {"show", "unminimize", "set_focus"};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    APP_EXITING.store(false);
    window = std::make_shared<ScriptedWindow>();
    app = std::make_shared<ScriptedAppHandle>();
    app->set_window(window);
  }
  void TearDown() override { APP_EXITING.store(false); }

  std::shared_ptr<ScriptedWindow> window;
  std::shared_ptr<ScriptedAppHandle> app;
  runtime::TaskRuntime runtime{1};
};

TEST_F(ShellTest, TrayIconEventsToggleMainOnlyOnALeftRelease) {
  struct Case {
    const char* name;
    TrayIconEvent event;
    bool visible;
    const char* failing;  // a window operation that fails, or null
    Ops expected;
  };
  const std::vector<Case> cases = {
      {"left release on visible hides", {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up}, true,
       nullptr, {"is_visible", "hide"}},
      {"left release on hidden focuses", {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up}, false,
       nullptr, {"is_visible", "show", "unminimize", "set_focus"}},
      {"visibility unknown focuses", {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up}, true,
       "is_visible", {"is_visible", "show", "unminimize", "set_focus"}},
      {"failing show still focuses", {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up}, false,
       "show", {"is_visible", "show", "unminimize", "set_focus"}},
      {"left press", {TrayIconEventKind::click, MouseButton::left, MouseButtonState::down}, true, nullptr, {}},
      {"right release", {TrayIconEventKind::click, MouseButton::right, MouseButtonState::up}, true, nullptr, {}},
      {"middle release", {TrayIconEventKind::click, MouseButton::middle, MouseButtonState::up}, false, nullptr, {}},
      {"double click", {TrayIconEventKind::double_click, MouseButton::left, MouseButtonState::up}, false, nullptr, {}},
      {"enter", {TrayIconEventKind::enter, MouseButton::left, MouseButtonState::up}, false, nullptr, {}},
      {"move", {TrayIconEventKind::move, MouseButton::left, MouseButtonState::up}, false, nullptr, {}},
      {"leave", {TrayIconEventKind::leave, MouseButton::left, MouseButtonState::up}, false, nullptr, {}},
  };
  for (const auto& c : cases) {
    auto w = std::make_shared<ScriptedWindow>();
    w->set_visible(c.visible);
    if (c.failing) w->fail(c.failing);
    app->set_window(w);
    on_tray_icon_event(app, c.event);
    EXPECT_EQ(w->ops(), c.expected) << c.name;
  }
}

TEST_F(ShellTest, HandlersDoNothingWithoutMain) {
  app->set_window(nullptr);
  on_tray_icon_event(app, {TrayIconEventKind::click, MouseButton::left, MouseButtonState::up});
  on_tray_menu_event(app, {"show"}, runtime);
  focus_main_window(*app);
  EXPECT_TRUE(window->ops().empty());
}

TEST_F(ShellTest, MenuShowFocusesAndUnknownItemsDoNothing) {
  struct Case {
    std::string id;
    Ops expected;
  };
  const std::vector<Case> cases = {{"show", kFocusOps}, {"other", {}}, {"", {}}, {"Quit", {}}};
  for (const auto& c : cases) {
    auto w = std::make_shared<ScriptedWindow>();
    app->set_window(w);
    on_tray_menu_event(app, {c.id}, runtime);
    EXPECT_EQ(w->ops(), c.expected) << c.id;
  }
  EXPECT_FALSE(APP_EXITING.load());
  EXPECT_TRUE(app->exits().empty());
}

TEST_F(ShellTest, FocusSequenceGoesOnPastFailures) {
  window->fail("show");
  window->fail("unminimize");
  focus_main_window(*app);
  EXPECT_EQ(window->ops(), kFocusOps);
}

TEST_F(ShellTest, QuitTellsThePageOnceAndExitsWithZeroAfterTheDelay) {
  const auto started = ScriptedAppHandle::Clock::now();
  on_tray_menu_event(app, {"quit"}, runtime);
  on_tray_menu_event(app, {"quit"}, runtime);
  EXPECT_TRUE(APP_EXITING.load());
  ASSERT_EQ(window->events().size(), 1u);
  EXPECT_EQ(window->events()[0].event, "app-close-requested");
  EXPECT_EQ(window->events()[0].payload, "null");

  ASSERT_TRUE(app->wait_for_exits(1, std::chrono::seconds(5)));
  // A second exit would have come by now if the second Quit had scheduled one.
  std::this_thread::sleep_for(QUIT_DELAY + std::chrono::milliseconds(200));
  const auto exits = app->exits();
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].first, 0);
  EXPECT_GE(exits[0].second - started, QUIT_DELAY);
  EXPECT_TRUE(window->ops().empty());
}

TEST_F(ShellTest, QuitWithoutMainStillExits) {
  app->set_window(nullptr);
  on_tray_menu_event(app, {"quit"}, runtime);
  ASSERT_TRUE(app->wait_for_exits(1, std::chrono::seconds(5)));
  EXPECT_EQ(app->exits()[0].first, 0);
  EXPECT_TRUE(window->events().empty());
  EXPECT_TRUE(app->events().empty());
}

TEST_F(ShellTest, QuitAfterTheSelfUpdateSetTheFlagDoesNothing) {
  APP_EXITING.store(true);
  on_tray_menu_event(app, {"quit"}, runtime);
  EXPECT_TRUE(window->events().empty());
  EXPECT_FALSE(app->wait_for_exits(1, QUIT_DELAY + std::chrono::milliseconds(300)));
}

TEST_F(ShellTest, CloseRequests) {
  struct Case {
    const char* name;
    desktop::WindowEventKind kind;
    bool exiting;
    bool tray_reachable;
    bool expect_prevented;
    Ops expect_ops;
    bool expect_quit;
  };
  const std::vector<Case> cases = {
      {"close hides to the tray", desktop::WindowEventKind::close_requested, false, true, true, {"hide"}, false},
      {"close while exiting closes", desktop::WindowEventKind::close_requested, true, true, false, {}, false},
      {"close without a tray host quits", desktop::WindowEventKind::close_requested, false, false, true, {}, true},
      {"close without a tray host while exiting closes", desktop::WindowEventKind::close_requested, true, false,
       false, {}, false},
      {"focus is left alone", desktop::WindowEventKind::focused, false, true, false, {}, false},
      {"resize is left alone", desktop::WindowEventKind::resized, false, false, false, {}, false},
  };
  for (const auto& c : cases) {
    APP_EXITING.store(c.exiting);
    auto w = std::make_shared<ScriptedWindow>();
    auto handle = std::make_shared<ScriptedAppHandle>();
    handle->set_window(w);
    handle->set_tray_reachable(c.tray_reachable);
    desktop::WindowEvent event(c.kind);
    on_window_event(handle, *w, event, runtime);
    EXPECT_EQ(event.close_prevented(), c.expect_prevented) << c.name;
    EXPECT_EQ(w->ops(), c.expect_ops) << c.name;
    EXPECT_EQ(w->events().size(), c.expect_quit ? 1u : 0u) << c.name;
    EXPECT_EQ(handle->wait_for_exits(1, c.expect_quit ? std::chrono::seconds(5) : std::chrono::milliseconds(0)),
              c.expect_quit)
        << c.name;
  }
}

TEST_F(ShellTest, AfterQuitACloseRequestIsNotPrevented) {
  on_tray_menu_event(app, {"quit"}, runtime);
  desktop::WindowEvent event(desktop::WindowEventKind::close_requested);
  on_window_event(app, *window, event, runtime);
  EXPECT_FALSE(event.close_prevented());
  EXPECT_TRUE(window->ops().empty());
}

TEST_F(ShellTest, SecondInstanceLogsAndBringsMainForward) {
  std::vector<log::Record> records;
  log::set_sink([&](const log::Record& r) { records.push_back(r); });
  window->set_visible(false);
  on_second_instance(app, {"tovren-launcher", "--anything"}, "/somewhere");
  log::set_sink({});
  EXPECT_EQ(window->ops(), kFocusOps);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::info);
  EXPECT_EQ(records[0].target, log::lib_target);
  EXPECT_EQ(records[0].message, "Second Tovren Launcher instance launched. Focusing existing instance.");
}

}  // namespace
}  // namespace tovren::lib
