#pragma once
// The web engine as the launcher sets it up: the process environment it reads at start and the
// profile the page lives in. The benchmark's bare window uses the same two, so that the two
// differ only in what they show.

#include <QWebEngineProfile>
#include <expected>
#include <string>

namespace tovren::desktop {

// Chromium flags, the sandbox rule, the DevTools endpoint that tests ask for and software
// rendering. Must run before the application object exists.
std::expected<void, std::string> prepare_engine_environment();

// The named profile with persistent storage in the user's data folder, a small disk cache and
// no plug-ins, PDF viewer or screen capture.
QWebEngineProfile* create_engine_profile();

}  // namespace tovren::desktop
