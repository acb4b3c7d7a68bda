/*
 * Checks how a desktop notification travels from send_desktop_notification to the screen and how a
 * click returns to the main window. The scripted notifier takes the first attempt, and its toast
 * answers at once with a response chosen by the test. When the notifier fails or is null, the send
 * runs notify-send, which a shell script placed first on PATH stands in for. Scripted responses,
 * PATH and the log sink must be set up before the send, because it reads them while it runs.
 */
#include "lib/desktop_notification.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "support/scripted_desktop.hpp"

namespace tovren::lib {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScriptedAppHandle;
using testing::ScriptedWindow;

class ScriptedToast : public desktop::ToastHandle {
 public:
  explicit ScriptedToast(std::expected<desktop::ToastResponse, std::string> response) : m_response(std::move(response)) {}
  // Returns at once and hands out a copy, so waiting never blocks a test and repeated calls give
  // the same answer.
  std::expected<desktop::ToastResponse, std::string> wait_response() override { return m_response; }

 private:
  std::expected<desktop::ToastResponse, std::string> m_response;
};

class ScriptedNotifier : public desktop::Notifier {
 public:
  // When set, show() fails with this text, which drives the send into the notify-send fallback.
  std::optional<std::string> fail_with;
  std::expected<desktop::ToastResponse, std::string> response = desktop::ToastResponse{};
  std::vector<desktop::Notification> shown;

  std::string component_name() const override { return "Scripted notifier"; }
  // The notification is recorded before the failure check, so refused attempts also appear in
  // shown. The toast copies response here, so changing response later does not affect a toast
  // already handed out.
  std::expected<std::unique_ptr<desktop::ToastHandle>, std::string> show(const desktop::Notification& n) override {
    shown.push_back(n);
    if (fail_with) return std::unexpected(*fail_with);
    return std::make_unique<ScriptedToast>(response);
  }
};

// A notify-send that writes its arguments, one per line, where the test looks.
struct FakeNotifySend {
  // The process id keeps parallel test processes apart. Within one process the folder name
  // repeats, so the constructor empties it first; otherwise args() could read the log of an
  // earlier case.
  fs::path folder = fs::temp_directory_path() / ("notify-send-" + std::to_string(::getpid()));
  fs::path log = folder / "args";
  // Member initialisers run before the constructor body, so this holds the PATH from before the
  // fake changes it.
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

  // `then` runs after the arguments are written: how the fake ends.
  explicit FakeNotifySend(bool installed, const std::string& then = "exit 0") {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (installed) {
      // The script writes to a temporary name and then renames it, so the log appears only once it
      // is complete. args() takes its existence as the signal to read.
      std::ofstream(folder / "notify-send") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                             << log.string() << ".tmp'\nmv '" << log.string() << ".tmp' '"
                                             << log.string() << "'\n"
                                             << then << "\n";
      ::chmod((folder / "notify-send").c_str(), 0755);
    }
    ::setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1);
    // With no fake installed, PATH shrinks to the empty folder alone, so a real notify-send in
    // /usr/bin cannot be found. The wider PATH above is needed for the script's mv.
    if (!installed) ::setenv("PATH", folder.c_str(), 1);
  }
  ~FakeNotifySend() {
    ::setenv("PATH", saved_path.c_str(), 1);
    fs::remove_all(folder);
  }
  // Polls for up to 5 seconds (200 times 25 ms) and gives an empty list if the log never appears.
  // Entries are lines, not arguments: an argument containing a newline yields two.
  std::vector<std::string> args() const {
    for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(25ms);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

struct LogCapture {
  std::mutex mutex;
  std::vector<log::Record> records;
  LogCapture() {
    log::set_sink([this](const log::Record& r) {
      std::lock_guard lock(mutex);
      records.push_back(r);
    });
  }
  // The sink holds a pointer to this object, so it must be removed before the members are
  // destroyed.
  ~LogCapture() { log::set_sink({}); }
  std::vector<log::Record> snapshot() {
    std::lock_guard lock(mutex);
    return records;
  }
};

// Polls for up to about 2 seconds, then returns whatever was recorded, so a missing operation
// shows up as a failed comparison instead of a hang.
std::vector<std::string> wait_for_ops(const ScriptedWindow& window, std::size_t count) {
  for (int i = 0; i < 200 && window.ops().size() < count; ++i) std::this_thread::sleep_for(10ms);
  return window.ops();
}

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<ScriptedWindow>();
    // Starts hidden, so a click has to bring the window back as well as focus it.
    window->set_visible(false);
    app = std::make_shared<ScriptedAppHandle>();
    app->set_window(window);
    notifier = std::make_shared<ScriptedNotifier>();
    app->set_notifier(notifier);
  }
  std::shared_ptr<ScriptedWindow> window;
  std::shared_ptr<ScriptedAppHandle> app;
  std::shared_ptr<ScriptedNotifier> notifier;
};

TEST_F(NotificationTest, ShownNotificationCarriesTheOpenActionAndAClickFocusesMain) {
  LogCapture logs;
  notifier->response = desktop::ToastResponse{desktop::ToastResponseKind::activated, "open", 0};
  ASSERT_TRUE(send_desktop_notification(app, "New message", "Tom & <Jerry>"));
  // Stops the test here if nothing was shown, since the next line indexes the first entry.
  ASSERT_EQ(notifier->shown.size(), 1u);
  const auto& n = notifier->shown[0];
  EXPECT_EQ(n.summary, "New message");
  EXPECT_EQ(n.body, "Tom & <Jerry>");  // the notifier escapes for servers that read markup
  ASSERT_EQ(n.actions.size(), 2u);
  EXPECT_EQ(n.actions[1].id, "open");
  EXPECT_EQ(n.actions[1].label, "Open Orvel");
  EXPECT_EQ(n.actions[0].id, "default");
  // Waiting for all three operations also gives the click message time to be logged; the snapshot
  // below does not wait.
  EXPECT_EQ(wait_for_ops(*window, 3), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  const auto records = logs.snapshot();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::info);
  EXPECT_EQ(records[0].message, "Toast notification clicked, focusing Orvel window");
}

TEST_F(NotificationTest, ResponsesOtherThanActivationChangeNothing) {
  struct Case {
    const char* name;
    std::expected<desktop::ToastResponse, std::string> response;
    std::optional<std::string> expected_error;
  };
  const std::vector<Case> cases = {
      {"dismissed", desktop::ToastResponse{desktop::ToastResponseKind::dismissed, "", 2}, std::nullopt},
      {"expired", desktop::ToastResponse{desktop::ToastResponseKind::dismissed, "", 1}, std::nullopt},
      {"dropped", std::unexpected(std::string("the notification service went away")),
       "failed to get notification response: the notification service went away"},
  };
  for (const auto& c : cases) {
    // A new window per case keeps operations from one case out of the next case's emptiness check.
    auto w = std::make_shared<ScriptedWindow>();
    app->set_window(w);
    ScriptedToast toast(c.response);
    // Called directly rather than through a send, so the outcome is final on return and no polling
    // is needed.
    auto outcome = wait_toast_click(toast, *app);
    EXPECT_EQ(outcome.has_value(), !c.expected_error) << c.name;
    if (!outcome) {
      EXPECT_EQ(outcome.error(), *c.expected_error) << c.name;
    }
    EXPECT_TRUE(w->ops().empty()) << c.name;
  }
}

TEST_F(NotificationTest, FallbackPassesTitleAndEscapedBodyAsSeparateArguments) {
  LogCapture logs;
  FakeNotifySend fake(true);
  notifier->fail_with = "org.freedesktop.DBus.Error.ServiceUnknown";
  ASSERT_TRUE(send_desktop_notification(app, "-u critical", "a & b <i>x</i>\nsecond line"));
  // The "--" ends option parsing, so a title such as "-u critical" stays text. Four arguments give
  // five lines because the body contains a newline.
  EXPECT_EQ(fake.args(), (std::vector<std::string>{"--app-name=Tovren Games Launcher", "--", "-u critical",
                                                   "a &amp; b &lt;i&gt;x&lt;/i&gt;", "second line"}));
  const auto records = logs.snapshot();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::warn);
  EXPECT_EQ(records[0].target, log::lib_target);
  EXPECT_EQ(records[0].message,
            "Scripted notifier failed on Linux: org.freedesktop.DBus.Error.ServiceUnknown. Attempting notify-send "
            "fallback...");
}

TEST_F(NotificationTest, EmptyTextsAreShownAsTheyAre) {
  FakeNotifySend fake(true);
  // A null notifier also leads to the fallback, without an error to script.
  app->set_notifier(nullptr);
  ASSERT_TRUE(send_desktop_notification(app, "", ""));
  // Each empty argument is still passed and prints an empty line, hence four entries.
  EXPECT_EQ(fake.args(), (std::vector<std::string>{"--app-name=Tovren Games Launcher", "--", "", ""}));
}

TEST_F(NotificationTest, FallbackSucceedsOnlyWhenNotifySendSaysTheServiceTookIt) {
  struct Case {
    const char* then;
    std::optional<std::string> expected_error;
  };
  // Only the first stderr line reaches the error, so "more" is dropped; silent failures get a
  // general text. Death by signal is reported as 128 plus its number: SIGTERM is 15, giving 143.
  const std::vector<Case> cases = {
      {"exit 0", std::nullopt},
      {"echo 'GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no such name' >&2\necho more >&2\nexit 1",
       "Failed to show notify-send toast (exit status 1): GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no "
       "such name"},
      {"exit 3", "Failed to show notify-send toast (exit status 3): no notification service took it"},
      {"kill -TERM $$", "Failed to show notify-send toast (exit status 143): no notification service took it"},
  };
  notifier->fail_with = "no server";
  for (const auto& c : cases) {
    FakeNotifySend fake(true, c.then);
    auto outcome = send_desktop_notification(app, "t", "b");
    EXPECT_EQ(outcome.has_value(), !c.expected_error) << c.then;
    if (!outcome && c.expected_error) {
      EXPECT_EQ(outcome.error(), *c.expected_error) << c.then;
    }
    // The script logs its arguments before it ends, so even failing cases must show four lines:
    // the app name, "--", "t" and "b".
    EXPECT_EQ(fake.args().size(), 4u) << c.then;
  }
}

TEST_F(NotificationTest, MissingNotifySendFailsTheCommand) {
  FakeNotifySend fake(false);
  notifier->fail_with = "no server";
  auto outcome = send_desktop_notification(app, "t", "b");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Failed to spawn notify-send toast: program not found");
}

}  // namespace
}  // namespace tovren::lib
