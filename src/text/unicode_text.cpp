/*
 * Gives the text helpers one shared decoder: validation, lossy repair, lower-casing, trimming and
 * word splitting step through the bytes with decode_at and advance by the length it reports, which
 * is at least 1 even for ill-formed input, so their loops end. Line splitting, cutting, ASCII
 * comparison and mark removal work on plain bytes. Functions that return views point into the
 * caller's text, which must outlive them.
 */
#include "text/unicode_text.hpp"

#include <locale.h>
#include <wctype.h>

namespace tovren::text {
namespace {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;  // bytes taken; for an ill-formed sequence its maximal subpart
  bool valid = false;
};

// `at` must be below text.size(), since the lead byte is read unchecked.
Decoded decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code_point = 0;
  // Only the second byte has a narrower range after some leads; this shuts out overlong forms (E0,
  // F0), surrogates (ED) and values above U+10FFFF (F4).
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {0, 1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {0, i, false};
    const unsigned char next = byte(at + i);
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    // The offending byte is not consumed, as it may start a character: E2 82 41 gives one
    // ill-formed piece of length 2, then the letter A.
    if (next < low || next > high) return {0, i, false};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length, true};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The case tables of the built-in C.UTF-8 locale, independent of the process's own locale.
locale_t unicode_ctype() {
  // Created on first use and kept for the life of the process. If newlocale fails, the null handle
  // is kept too, and characters outside ASCII then pass through simple_lower unchanged and count
  // as uncased.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t simple_lower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  // towlower_l maps one character to one, so a mapping that yields several has to be handled in
  // unicode_lower.
  if (locale_t locale = unicode_ctype()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
  return cp;
}

bool is_cased(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  locale_t locale = unicode_ctype();
  return locale && (iswupper_l(static_cast<wint_t>(cp), locale) || iswlower_l(static_cast<wint_t>(cp), locale));
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_at(bytes, at);
    if (!d.valid) return false;
    at += d.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_at(bytes, at);
    if (d.valid) {
      out.append(bytes.substr(at, d.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += d.length;
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Holds the source character before the current one, not its lowered form; 0 stands for the
  // start of the text or an ill-formed sequence, and neither counts as a cased letter.
  char32_t previous = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_at(text, at);
    if (!d.valid) {
      out.append(text.substr(at, d.length));
      at += d.length;
      previous = 0;
      continue;
    }
    const char32_t cp = d.code_point;
    at += d.length;
    if (cp == 0x130) {
      out += "i\xCC\x87";  // i followed by a combining dot above
    } else if (cp == 0x3A3) {
      // Capital sigma ends a word when a cased letter comes before it and none after it.
      const bool followed_by_cased = at < text.size() && [&] {
        const Decoded next = decode_at(text, at);
        return next.valid && is_cased(next.code_point);
      }();
      // Only the direct neighbours are looked at: in "AΣ" the sigma becomes ς, while a lone "Σ" or
      // the one in "ΣA" becomes σ.
      append_utf8(out, previous != 0 && is_cased(previous) && !followed_by_cased ? U'\u03C2' : U'\u03C3');
    } else {
      append_utf8(out, simple_lower(cp));
    }
    previous = cp;
  }
  return out;
}

bool is_unicode_whitespace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    // An ill-formed byte counts as text, so trimming stops there.
    if (!d.valid || !is_unicode_whitespace(d.code_point)) break;
    begin += d.length;
  }
  // Walk forward once more, remembering where the last character that is not whitespace ended.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const Decoded d = decode_at(text, at);
    at += d.length;
    if (!d.valid || !is_unicode_whitespace(d.code_point)) end = at;
  }
  // For blank text both ends equal text.size() and the result is empty.
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  // npos means that no word is open; otherwise this is the offset where the current word began.
  std::size_t word_start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_at(text, at);
    const bool blank = d.valid && is_unicode_whitespace(d.code_point);
    if (blank && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!blank && word_start == std::string_view::npos) {
      word_start = at;
    }
    at += d.length;
  }
  // A word that runs to the end of the text has no blank after it to close it.
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR at the end of a last line without LF stays: "a\r\nb\r" gives "a" and "b\r".
    if (has_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A final LF moves start to text.size(), so "a\n" yields one line and no empty one after it.
    start = has_feed ? end + 1 : end;
  }
  return lines;
}

std::string remove_all_occurrences(std::string_view text, std::string_view needle) {
  std::string result;
  std::size_t pos = 0;
  for (std::size_t found = text.find(needle); found != std::string_view::npos; found = text.find(needle, pos)) {
    result.append(text.substr(pos, found - pos));
    // The search goes on behind the cut, so text joined by a removal is not searched again:
    // cutting "ab" from "aabb" leaves "ab".
    pos = found + needle.size();
  }
  result.append(text.substr(pos));
  return result;
}

std::optional<std::string> non_blank(std::optional<std::string> text) {
  // The trimmed view serves only for the test; surrounding whitespace stays in the returned text.
  if (!text || trim_unicode_whitespace(*text).empty()) return std::nullopt;
  return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bytes outside ASCII are not folded and must match exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view skip_byte_order_marks(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  while (text.starts_with(bom)) text.remove_prefix(bom.size());
  return text;
}

}  // namespace tovren::text
