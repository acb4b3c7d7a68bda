#include "updater/update_url.hpp"

#include <memory>

#include "platform/curl_library.hpp"

namespace tovren::updater {
namespace {

struct UrlFree {
  const platform::CurlLibrary* curl;
  void operator()(CURLU* url) const { curl->url_cleanup(url); }
};

std::string part_of(const platform::CurlLibrary& curl, CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl.url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string copy(text);
  curl.free(text);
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
  auto curl = platform::curl_library();
  if (!curl) return std::unexpected("The update address could not be checked: " + curl.error());
  std::unique_ptr<CURLU, UrlFree> parsed((*curl)->url(), UrlFree{*curl});
  if (!parsed || (*curl)->url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return refused();
  }
  const std::string scheme = part_of(**curl, parsed.get(), CURLUPART_SCHEME);
  const std::string host = part_of(**curl, parsed.get(), CURLUPART_HOST);
  if (host.empty()) return refused();
  if (scheme == "https") return {};
  if (scheme == "http" && plain_http == PlainHttp::allowed_on_loopback && is_loopback_host(host)) return {};
  return refused();
}

}  // namespace tovren::updater
