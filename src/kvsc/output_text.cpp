#include "kvsc/output_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/unicode_text.hpp"

namespace tovren::kvsc {
namespace {

// White_Space characters beyond ASCII, as their UTF-8 bytes.
constexpr std::array<std::string_view, 19> wide_white_space = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the white-space character that `text` starts with (or ends with), or 0.
std::size_t leading_white_space(std::string_view text) {
  if (!text.empty() && is_ascii_white_space(text.front())) return 1;
  const auto starts = [&](std::string_view ws) { return text.starts_with(ws); };
  if (auto it = std::ranges::find_if(wide_white_space, starts); it != wide_white_space.end()) return it->size();
  return 0;
}

std::size_t trailing_white_space(std::string_view text) {
  if (!text.empty() && is_ascii_white_space(text.back())) return 1;
  const auto ends = [&](std::string_view ws) { return text.ends_with(ws); };
  if (auto it = std::ranges::find_if(wide_white_space, ends); it != wide_white_space.end()) return it->size();
  return 0;
}

}  // namespace

std::string decode_output(std::string_view bytes) { return text::lossy_utf8(bytes); }

std::string_view trim_white_space(std::string_view utf8) {
  while (std::size_t n = leading_white_space(utf8)) utf8.remove_prefix(n);
  while (std::size_t n = trailing_white_space(utf8)) utf8.remove_suffix(n);
  return utf8;
}

std::string path_text(const std::filesystem::path& path) { return decode_output(path.native()); }

}  // namespace tovren::kvsc
