#pragma once
// The parts of an address that decide where a download may come from, read the way libcurl
// reads the address it is given: its scheme, its host, and where a redirect leads.

#include <optional>
#include <string>
#include <string_view>

namespace tovren::platform::http {

struct UrlOrigin {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address in brackets ("[::1]")
};

// None for a text that is not an absolute URL with a host.
std::optional<UrlOrigin> url_origin(std::string_view url);

// "127.0.0.1", "localhost" or "[::1]": this machine, whatever the network says.
bool is_loopback_host(std::string_view host);

// The absolute address a Location header sent in reply to `from` leads to; none when the two
// cannot be read as one.
std::optional<std::string> redirect_target(std::string_view from, std::string_view location);

}  // namespace tovren::platform::http
