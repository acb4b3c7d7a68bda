/*
 * Turns raw bytes into text and cuts that text into trimmed pieces, lines and words. One sequence
 * checker decides validity for both the lossy decoder and the strict test, so the two agree on
 * which bytes are bad. Trimming and word splitting step through code points with a decoder that
 * does not validate, so their input has to be valid UTF-8 beforehand. The pieces they return are
 * views into the caller's text, which must outlive them.
 */
#include "p4/p4_text.hpp"

#include <cstdint>

namespace tovren::p4 {
namespace {

// The length of the valid sequence that starts at `pos`, or 0 with `invalid_length` set to the
// number of bytes that one replacement character stands for.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t pos, std::size_t& invalid_length) {
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte_at(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte has lead-dependent bounds. E0 needs at least A0 and F0 at least 90, or
  // the form is overlong; ED stops at 9F, before the surrogates, and F4 at 8F, the end of Unicode.
  // E0 80 80 therefore fails at its second byte.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or F5 and above can start nothing, so it is consumed
    // alone.
    invalid_length = 1;
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const bool in_range = pos + k < bytes.size() && (k == 1 ? byte_at(pos + k) >= second_low && byte_at(pos + k) <= second_high
                                                            : byte_at(pos + k) >= 0x80 && byte_at(pos + k) <= 0xBF);
    if (!in_range) {
      // The byte that failed is not counted, since it may start a valid sequence itself: E2 82 41
      // gives 2, and the 41 is then read as "A".
      invalid_length = k;
      return 0;
    }
  }
  return length;
}

// Decodes the code point at `pos` of valid UTF-8 and advances `pos` past it.
std::uint32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Keeps the reads inside the text when the last sequence is cut short.
  if (pos + length > text.size()) length = text.size() - pos;
  std::uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  // Each continuation byte adds six bits: C2 A0 starts as 2, and 2 shifted by six plus 0x20 gives
  // A0, the no-break space.
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
  pos += length;
  return cp;
}

bool is_unicode_whitespace(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// The start offset of the code point that ends at `end` (exclusive) in valid UTF-8.
std::size_t previous_code_point_start(std::string_view text, std::size_t end) {
  // `end` must be above 0; the trimming loop ensures that by stopping at `begin`.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

}  // namespace

std::string decode_lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = valid_sequence_length(bytes, pos, invalid_length);
    if (length > 0) {
      text.append(bytes.substr(pos, length));
      pos += length;
    } else {
      // U+FFFD takes three bytes, so the result can outgrow the reserved size.
      text.append("\xEF\xBF\xBD");
      pos += invalid_length;
    }
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = valid_sequence_length(bytes, pos, invalid_length);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t after = begin;
    if (!is_unicode_whitespace(next_code_point(text, after))) break;
    begin = after;
  }
  std::size_t end = text.size();
  // In an all-blank text `begin` has already reached the end, so this loop is skipped and the view
  // is empty.
  while (end > begin) {
    const std::size_t start = previous_code_point_start(text, end);
    std::size_t probe = start;
    if (!is_unicode_whitespace(next_code_point(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // One CR goes at most, and only before an LF: "a\r\r\n" yields "a\r", and a final "a\r"
    // without LF keeps its CR.
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A closing LF puts `start` at the end of the text, so "a\n" is one line, while "a\n\nb" is
    // three with an empty one between.
    start = has_feed ? end + 1 : end;
  }
  return lines;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  // npos means that no word is open.
  std::size_t word_start = std::string_view::npos;
  while (pos < text.size()) {
    // Taken before the decoder moves `pos`, so a word ends ahead of the blank, whatever its byte
    // length.
    const std::size_t here = pos;
    const bool blank = is_unicode_whitespace(next_code_point(text, pos));
    if (blank && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, here - word_start));
      word_start = std::string_view::npos;
    } else if (!blank && word_start == std::string_view::npos) {
      word_start = here;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

std::string remove_all_occurrences(std::string_view text, std::string_view needle) {
  std::string result;
  std::size_t pos = 0;
  // The search goes on in the source text, so a match formed by joining the remains stays: cutting
  // "ab" from "aabb" leaves "ab".
  for (std::size_t found = text.find(needle); found != std::string_view::npos; found = text.find(needle, pos)) {
    result.append(text.substr(pos, found - pos));
    pos = found + needle.size();
  }
  result.append(text.substr(pos));
  return result;
}

}  // namespace tovren::p4
