#pragma once
// What the HTTP client refuses before anything is sent: addresses that are not absolute
// http:// or https:// URLs, and header names or values that would break the request head.
// The error texts are the client's descriptions that callers embed in their own messages.

#include <expected>
#include <string>
#include <string_view>

namespace tovren::platform::http {

std::expected<void, std::string> check_url(std::string_view url);

// The value is never echoed in the error: it is usually a credential.
std::expected<void, std::string> check_header(std::string_view name, std::string_view value);

}  // namespace tovren::platform::http
