/*
 * Takes addresses apart and resolves redirects with libcurl's URL parser. Both url_origin and
 * redirect_target go through parsed, which returns the library table together with the filled
 * handle, and then copy parts out with part_of. A library that cannot be loaded gives none, just
 * like an unreadable address, so callers cannot tell the two apart.
 */
#include "platform/url_parts.hpp"

#include <algorithm>
#include <memory>

#include "platform/curl_library.hpp"

namespace tovren::platform::http {
namespace {

// Carries the table because the clean-up function is known only at run time.
struct UrlFree {
  const CurlLibrary* curl;
  void operator()(CURLU* url) const { curl->url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

std::optional<std::string> part_of(const CurlLibrary& curl, CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl.url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string copy(text);
  // The text was allocated by libcurl and must go back through its own free, after the copy.
  curl.free(text);
  return copy;
}

std::string lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The address parsed by libcurl, with `more` read against it when given (a relative Location).
std::optional<std::pair<const CurlLibrary*, UrlHandle>> parsed(std::string_view url,
                                                               std::optional<std::string_view> more = {}) {
  auto curl = curl_library();
  if (!curl) return std::nullopt;
  UrlHandle handle((*curl)->url(), UrlFree{*curl});
  if (!handle || (*curl)->url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  // Setting the URL again on a filled handle resolves it against the first: path /a/b with "c"
  // gives /a/c, while an absolute address replaces it.
  if (more && (*curl)->url_set(handle.get(), CURLUPART_URL, std::string(*more).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return std::pair{*curl, std::move(handle)};
}

}  // namespace

std::optional<UrlOrigin> url_origin(std::string_view url) {
  auto url_parsed = parsed(url);
  if (!url_parsed) return std::nullopt;
  const auto& [curl, handle] = *url_parsed;
  auto scheme = part_of(*curl, handle.get(), CURLUPART_SCHEME);
  auto host = part_of(*curl, handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  return UrlOrigin{lower(std::move(*scheme)), lower(std::move(*host))};
}

// An exact comparison, so it expects the lower-case, bracketed form that url_origin produces;
// "LOCALHOST" does not match.
bool is_loopback_host(std::string_view host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

std::optional<std::string> redirect_target(std::string_view from, std::string_view location) {
  auto url_parsed = parsed(from, location);
  if (!url_parsed) return std::nullopt;
  const auto& [curl, handle] = *url_parsed;
  return part_of(*curl, handle.get(), CURLUPART_URL);
}

}  // namespace tovren::platform::http
