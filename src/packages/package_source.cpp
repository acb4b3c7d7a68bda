#include "packages/package_source.hpp"

#include "platform/url_parts.hpp"

namespace tovren::packages {
namespace {

namespace http = platform::http;

constexpr std::string_view rule = "packages are only downloaded over https (plain http only from this computer)";

bool allowed_source(const std::optional<http::UrlOrigin>& origin) {
  if (!origin) return false;
  return origin->scheme == "https" || (origin->scheme == "http" && http::is_loopback_host(origin->host));
}

}  // namespace

std::expected<void, std::string> check_package_url(std::string_view url) {
  if (allowed_source(http::url_origin(url))) return {};
  return std::unexpected("Refused to download the package from \"" + std::string(url) + "\": " + std::string(rule) +
                         ".");
}

std::expected<void, std::string> check_package_redirect(std::string_view from, std::string_view to) {
  const auto source = http::url_origin(from);
  const auto target = http::url_origin(to);
  const bool leaves_https = source && source->scheme == "https" && (!target || target->scheme != "https");
  if (!leaves_https && allowed_source(target)) return {};
  return std::unexpected("the redirect to \"" + std::string(to) + "\" was refused: " + std::string(rule));
}

}  // namespace tovren::packages
