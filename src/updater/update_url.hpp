#pragma once
// Which addresses a launcher update may be downloaded from. The update replaces the program
// itself, so it only ever comes over https; tests may allow plain http to loopback.

#include <expected>
#include <string>
#include <string_view>

namespace tovren::updater {

enum class PlainHttp { refused, allowed_on_loopback };

std::expected<void, std::string> check_update_url(std::string_view url, PlainHttp plain_http);

}  // namespace tovren::updater
