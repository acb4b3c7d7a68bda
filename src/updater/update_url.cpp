#include "updater/update_url.hpp"

#include <curl/curl.h>

#include <memory>

namespace tovren::updater {
namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string part_of(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string copy(text);
  curl_free(text);
  return copy;
}

bool is_loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

std::expected<void, std::string> check_update_url(std::string_view url, PlainHttp plain_http) {
  const auto refused = [&] {
    return std::unexpected("Launcher updates are only downloaded from https:// addresses, not from \"" +
                           std::string(url) + "\"");
  };
  std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return refused();
  }
  const std::string scheme = part_of(parsed.get(), CURLUPART_SCHEME);
  const std::string host = part_of(parsed.get(), CURLUPART_HOST);
  if (host.empty()) return refused();
  if (scheme == "https") return {};
  if (scheme == "http" && plain_http == PlainHttp::allowed_on_loopback && is_loopback_host(host)) return {};
  return refused();
}

}  // namespace tovren::updater
