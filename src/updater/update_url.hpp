#pragma once
// Which addresses a launcher update may be downloaded from. The update replaces the program
// itself, so it only ever comes over https, and only from the hosts the deployment was built
// with (its download host and its web API host), redirects included; tests may allow plain
// http to loopback.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tovren::updater {

enum class PlainHttp { refused, allowed_on_loopback };

struct UpdateSource {
  // Host names (lower case, an IPv6 address in brackets); the port does not matter.
  std::vector<std::string> hosts;
  PlainHttp plain_http = PlainHttp::refused;

  // The download host and the host of the web API base address this build was configured with.
  static UpdateSource deployment();
};

std::expected<void, std::string> check_update_url(std::string_view url, const UpdateSource& source);

// For each redirect of the download (platform::http::RedirectCheck): always to https, and to
// one of the hosts.
std::expected<void, std::string> check_update_redirect(std::string_view from, std::string_view to,
                                                       const UpdateSource& source);

}  // namespace tovren::updater
