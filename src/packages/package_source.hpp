#pragma once
// Where a package may be downloaded from. Its program is what PLAY runs, so it comes over
// https, where the download host is authenticated; plain http only from this machine (a web
// service on loopback, as the demo and the tests run it). A redirect never turns an https
// download into a plain one, nor sends a plain one off this machine.

#include <expected>
#include <string>
#include <string_view>

namespace tovren::packages {

// Checked before anything is written.
std::expected<void, std::string> check_package_url(std::string_view url);

// For each redirect of the download (platform::http::RedirectCheck).
std::expected<void, std::string> check_package_redirect(std::string_view from, std::string_view to);

}  // namespace tovren::packages
