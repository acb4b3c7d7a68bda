/*
 * Vets a URL or a header and answers with success or a text saying what was refused. check_url
 * applies its own tests for bad bytes, scheme and host first, and only then has libcurl's URL
 * parser read the whole address. check_header looks at bytes alone and needs no library. Neither
 * keeps state between calls.
 */
#include "platform/http_request_checks.hpp"

#include <algorithm>
#include <memory>

#include "platform/curl_library.hpp"

namespace tovren::platform::http {
namespace {

bool is_control_or_space(unsigned char c) { return c <= 0x20 || c == 0x7f; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
         });
}

bool is_token_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string quoted(std::string_view url) { return "\"" + std::string(url) + "\""; }

}  // namespace

std::expected<void, std::string> check_url(std::string_view url) {
  if (std::ranges::any_of(url, [](char c) { return is_control_or_space(static_cast<unsigned char>(c)); }))
    return std::unexpected(std::string("invalid URL: the address contains a space or a control character"));
  std::size_t scheme_length = 0;
  if (starts_with_ignoring_case(url, "http://")) {
    scheme_length = 7;
  } else if (starts_with_ignoring_case(url, "https://")) {
    scheme_length = 8;
  } else {
    return std::unexpected("invalid URL " + quoted(url) + ": only absolute http:// or https:// addresses are accepted");
  }
  const std::string_view rest = url.substr(scheme_length);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':')
    return std::unexpected("invalid URL " + quoted(url) + ": the address has no host");

  auto curl = curl_library();
  if (!curl) return std::unexpected("the URL " + quoted(url) + " could not be checked: " + curl.error());
  std::unique_ptr<CURLU, decltype((*curl)->url_cleanup)> parsed((*curl)->url(), (*curl)->url_cleanup);
  if (!parsed) return std::unexpected(std::string("invalid URL: out of memory"));
  // url_set takes a null-terminated string, which a string_view does not promise. The first test
  // has already refused zero bytes, so the copy cannot be cut short at one.
  const std::string text(url);
  if (const CURLUcode code = (*curl)->url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0); code != CURLUE_OK)
    return std::unexpected("invalid URL " + quoted(url) + ": " + (*curl)->url_strerror(code));
  return {};
}

std::expected<void, std::string> check_header(std::string_view name, std::string_view value) {
  // all_of is true for an empty range, so the empty name needs its own test.
  if (name.empty() || !std::ranges::all_of(name, [](char c) { return is_token_char(static_cast<unsigned char>(c)); }))
    return std::unexpected("invalid header name \"" + std::string(name) + "\": not an HTTP token");
  // Field values may hold spaces, tabs and bytes above 0x7f, never other control characters:
  // a CR or LF would end the header and let the value inject its own.
  const bool bad_value = std::ranges::any_of(value, [](char c) {
    // Where char is signed, bytes above 0x7f are negative and would count as below 0x20 without
    // this conversion.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
  if (bad_value)
    return std::unexpected("invalid value for header `" + std::string(name) +
                           "`: it contains a line break or another control character");
  return {};
}

}  // namespace tovren::platform::http
