/*
 * Makes arbitrary bytes valid UTF-8, and trims or splits valid text at Unicode white space. The
 * two jobs read bytes differently: `utf8_lossy` checks every sequence through `sequence_length`,
 * while trimming and splitting decode through `next_code_point`, which relies on the text being
 * valid already. Trimming and splitting return views into the caller's text, which must outlive
 * them.
 */
#include "local_server/text_rules.hpp"

#include <cstdint>

namespace tovren::local_server {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the valid sequence starting at `at`, or, when it is ill-formed, the negated
// length of its maximal prefix that could still have begun a valid sequence (at least 1).
int sequence_length(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  int needed = 0;
  // Only the second byte's range depends on the lead: E0 and F0 raise its floor to shut out
  // overlong forms, ED lowers its ceiling to shut out surrogates, and F4 stops it at U+10FFFF.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    needed = 1;
  } else if (in(lead, 0xE0, 0xEF)) {
    needed = 2;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    needed = 3;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i <= needed; ++i) {
    if (at + i >= bytes.size()) return -i;
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    const bool ok = i == 1 ? in(next, second_low, second_high) : in(next, 0x80, 0xBF);
    // The offending byte is not counted, so it is examined again as a lead: E2 82 41 gives -2,
    // hence one replacement and then "A".
    if (!ok) return -i;
  }
  return needed + 1;
}

// Decodes the code point of a valid sequence at `at`, advancing `at` past it.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  // The mask keeps the lead's payload bits. For C2 A0 it is 0x1F, so the result is (2 << 6) | 0x20
  // = 0xA0, the no-break space.
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  ++at;
  for (int i = 0; i < extra && at < text.size(); ++i, ++at) cp = (cp << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
  return cp;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  // `sequence_length` is never 0, so each pass moves forward.
  while (at < bytes.size()) {
    const int length = sequence_length(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      out.append(replacement);
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seen = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (!is_unicode_white_space(next_code_point(text, at))) {
      if (!seen) begin = start;
      seen = true;
      // White space inside the text is kept, because `end` moves again at the next visible
      // character; trailing white space never moves it.
      end = at;
    }
  }
  return seen ? text.substr(begin, end - begin) : std::string_view();
}

std::vector<std::string_view> split_white_space(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = std::string_view::npos;
  // Text beyond the limit is dropped, not joined to the last piece: "a b c" with a limit of 2
  // gives "a" and "b".
  for (std::size_t at = 0; at < text.size() && pieces.size() < limit;) {
    const std::size_t start = at;
    if (is_unicode_white_space(next_code_point(text, at))) {
      if (piece_start != std::string_view::npos) pieces.push_back(text.substr(piece_start, start - piece_start));
      piece_start = std::string_view::npos;
    } else if (piece_start == std::string_view::npos) {
      piece_start = start;
    }
  }
  if (piece_start != std::string_view::npos && pieces.size() < limit) pieces.push_back(text.substr(piece_start));
  return pieces;
}

}  // namespace tovren::local_server
