#include "updater/update_url.hpp"

#include <algorithm>

#include "platform/url_parts.hpp"
#include "tovren/deployment.hpp"

namespace tovren::updater {
namespace {

namespace http = platform::http;

std::string joined(const std::vector<std::string>& hosts) {
  std::string text;
  for (const auto& host : hosts) text += (text.empty() ? "" : ", ") + host;
  return text.empty() ? "none configured" : text;
}

// The text of the rule the address broke, or none when it keeps them all.
std::optional<std::string> broken_rule(std::string_view url, const UpdateSource& source) {
  const auto origin = http::url_origin(url);
  const bool https = origin && origin->scheme == "https";
  const bool loopback_http = origin && origin->scheme == "http" && source.plain_http == PlainHttp::allowed_on_loopback &&
                             http::is_loopback_host(origin->host);
  if (!https && !loopback_http) return "Launcher updates are only downloaded from https:// addresses";
  if (std::ranges::find(source.hosts, origin->host) == source.hosts.end()) {
    return "Launcher updates are only downloaded from this launcher's own servers (" + joined(source.hosts) + ")";
  }
  return std::nullopt;
}

// A configured value may be a bare host ("downloads.example") or a whole address.
void add_host_of(std::vector<std::string>& hosts, std::string_view configured) {
  const std::string address(configured);
  auto origin = http::url_origin(address.find("://") == std::string::npos ? "https://" + address : address);
  if (origin && std::ranges::find(hosts, origin->host) == hosts.end()) hosts.push_back(std::move(origin->host));
}

}  // namespace

UpdateSource UpdateSource::deployment() {
  UpdateSource source;
  add_host_of(source.hosts, deployment::download_host);
  add_host_of(source.hosts, deployment::api_base_url);
  return source;
}

std::expected<void, std::string> check_update_url(std::string_view url, const UpdateSource& source) {
  if (auto broken = broken_rule(url, source)) return std::unexpected(*broken + ", not from \"" + std::string(url) + "\"");
  return {};
}

std::expected<void, std::string> check_update_redirect(std::string_view, std::string_view to,
                                                       const UpdateSource& source) {
  // Plain http to loopback is only ever a test's first address: a redirect lands on https.
  const UpdateSource https_only{source.hosts, PlainHttp::refused};
  if (auto broken = broken_rule(to, https_only)) {
    return std::unexpected("the redirect to \"" + std::string(to) + "\" was refused: " + *broken);
  }
  return {};
}

}  // namespace tovren::updater
