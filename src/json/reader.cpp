#include "json/reader.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace tovren::json {
namespace {

// Thrown by the iterator to stop the tokenizer inside a token that grew too long: the builder
// hears of a token only once the tokenizer has buffered all of it.
struct TokenTooLong {};

// Reports to the builder how far the tokenizer has read, so every value can remember where it
// ends in the text, and stops the tokenizer in a token longer than the limit.
struct CountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;
  const char* base = nullptr;
  std::size_t* consumed = nullptr;
  const std::size_t* token_start = nullptr;
  std::size_t max_token = static_cast<std::size_t>(-1);

  reference operator*() const {
    *consumed = static_cast<std::size_t>(at - base) + 1;
    if (*consumed - *token_start > max_token) throw TokenTooLong{};
    return *at;
  }
  CountingIterator& operator++() {
    ++at;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++at;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at == other.at; }
};

bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, const std::size_t& consumed, const ParseOptions& options)
      : m_text(text), m_consumed(consumed), m_max_depth(options.max_depth), m_max_tree_bytes(options.max_tree_bytes) {}

  bool null() { return place(Value(), scalar_span()); }
  bool boolean(bool b) { return place(Value(b), scalar_span()); }
  bool number_integer(std::int64_t i) { return place(Value(i), number_span()); }
  bool number_unsigned(std::uint64_t u) { return place(Value(u), number_span()); }
  bool number_float(double d, const std::string& text) {
    if (!std::isfinite(d)) return fail("number out of range", m_consumed);
    return place(Value(Floating{d, false, text}), number_span());
  }
  bool string(std::string& s) { return place(Value(take_text(s)), scalar_span()); }
  bool binary(nlohmann::json::binary_t&) { return fail("expected value", m_consumed); }

  bool start_object(std::size_t) { return open(Value(Object{})); }
  bool start_array(std::size_t) { return open(Value(Array{})); }
  bool key(std::string& k) {
    m_key = take_text(k);
    m_key_end = static_cast<std::uint32_t>(m_consumed);
    m_last_end = m_consumed;
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    const std::string_view what = ex.what();
    std::size_t offset = std::min(position, m_text.size());
    // A syntax error is reported after the token that could not be used; point at the token's
    // first byte instead, which lies after the last complete token and any whitespace.
    const bool lexer_error = what.find("invalid string") != std::string_view::npos ||
                             what.find("invalid number") != std::string_view::npos ||
                             what.find("number overflow") != std::string_view::npos;
    if (!lexer_error) {
      std::size_t next = m_last_end;
      while (next < m_text.size() && is_json_whitespace(m_text[next])) ++next;
      offset = std::min(next + 1, m_text.size());
    }
    return fail(classify(offset, what), offset);
  }

  bool failed() const { return m_error.has_value(); }
  const std::size_t& last_token_end() const { return m_last_end; }
  ParseError take_error() { return std::move(*m_error); }
  Value take_root() { return std::move(m_root); }

 private:
  Span scalar_span() const {
    auto end = static_cast<std::uint32_t>(m_consumed);
    return Span{end, end};
  }
  // The tokenizer reads one byte past a number to see where it ends, unless the text ends there.
  Span number_span() const {
    std::size_t end = m_consumed;
    if (end > 0 && !is_number_char(m_text[end - 1])) --end;
    return Span{static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(end)};
  }

  // The tokenizer's buffer grows by doubling; a long text taken over as it is would keep that
  // slack for the life of the value, so such a text is copied to its own size instead.
  static std::string take_text(std::string& text) {
    if (text.capacity() > text.size() + text.size() / 8 + 32) return std::string(text);
    return std::move(text);
  }

  static std::size_t heap_bytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
  }

  static std::size_t heap_bytes(const Value& value) {
    if (const std::string* text = value.as_string()) return heap_bytes(*text);
    if (const Floating* number = value.as_floating()) return heap_bytes(number->text);
    return 0;
  }

  // What the tree holds so far: every container's storage and every text's own.
  bool account(std::size_t added) {
    m_tree_bytes += added;
    if (m_tree_bytes > m_max_tree_bytes) return fail("document too large to hold in memory", m_consumed);
    return true;
  }

  bool place(Value value, Span span) {
    value.set_span(span);
    m_last_end = span.end == Span::npos ? m_consumed : span.end;
    std::size_t added = heap_bytes(value);
    if (m_stack.empty()) {
      m_root = std::move(value);
      return account(added);
    }
    Value& parent = *m_stack.back();
    if (Object* members = parent.as_object()) {
      added += heap_bytes(m_key);
      if (!account(added) || !make_room(*members)) return false;
      members->push_back(Member{std::move(m_key), std::move(value), m_key_end});
    } else {
      Array* elements = parent.as_array();
      if (!account(added) || !make_room(*elements)) return false;
      elements->push_back(std::move(value));
    }
    return true;
  }

  // Grows a full container by doubling, after counting the room, so a limit stops reading
  // before the allocation that would pass it.
  template <typename Elements>
  bool make_room(Elements& elements) {
    if (elements.size() < elements.capacity()) return true;
    const std::size_t grown = std::max<std::size_t>(4, elements.capacity() * 2);
    if (!account((grown - elements.capacity()) * sizeof(typename Elements::value_type))) return false;
    elements.reserve(grown);
    return true;
  }

  bool open(Value container) {
    if (static_cast<int>(m_stack.size()) + 1 > m_max_depth) return fail("recursion limit exceeded", m_consumed);
    auto begin = static_cast<std::uint32_t>(m_consumed - 1);
    if (!place(std::move(container), Span{begin, Span::npos})) return false;
    // Children are appended only after this container closes, so the pointer stays valid.
    Value* opened = nullptr;
    if (m_stack.empty()) {
      opened = &m_root;
    } else if (Object* members = m_stack.back()->as_object()) {
      opened = &members->back().value;
    } else {
      opened = &m_stack.back()->as_array()->back();
    }
    m_stack.push_back(opened);
    return true;
  }

  bool close() {
    Value* closed = m_stack.back();
    closed->set_span(Span{closed->span().begin, static_cast<std::uint32_t>(m_consumed)});
    m_last_end = m_consumed;
    m_stack.pop_back();
    return true;
  }

  bool fail(std::string message, std::size_t offset) {
    if (!m_error) m_error = ParseError{std::move(message), position_of_offset(m_text, offset)};
    return false;
  }

  // Turns the tokenizer's complaint into the short wording our messages use.
  std::string classify(std::size_t offset, std::string_view what) const {
    const bool at_end = offset >= m_text.size() && what.find("unexpected end of input") != std::string_view::npos;
    if (what.find("number overflow") != std::string_view::npos) return "number out of range";
    if (what.find("invalid string") != std::string_view::npos) {
      if (what.find("missing closing quote") != std::string_view::npos) return "EOF while parsing a string";
      if (what.find("control character") != std::string_view::npos)
        return "control character (\\u0000-\\u001F) found while parsing a string";
      if (what.find("surrogate") != std::string_view::npos) return "lone leading surrogate in hex escape";
      if (what.find("UTF-8") != std::string_view::npos) return "invalid unicode code point";
      return "invalid escape";
    }
    if (what.find("invalid number") != std::string_view::npos) return "invalid number";
    if (at_end) {
      if (m_stack.empty()) return "EOF while parsing a value";
      return m_stack.back()->is_object() ? "EOF while parsing an object" : "EOF while parsing a list";
    }
    if (what.find("expected end of input") != std::string_view::npos) return "trailing characters";
    if (what.find("object key") != std::string_view::npos) return "key must be a string";
    if (what.find("object separator") != std::string_view::npos) return "expected `:`";
    if (what.find("parsing object") != std::string_view::npos) return "expected `,` or `}`";
    if (what.find("parsing array") != std::string_view::npos) return "expected `,` or `]`";
    return "expected value";
  }

  std::string_view m_text;
  const std::size_t& m_consumed;
  int m_max_depth;
  std::size_t m_max_tree_bytes;
  std::size_t m_tree_bytes = 0;
  Value m_root;
  std::vector<Value*> m_stack;
  std::string m_key;
  std::uint32_t m_key_end = Span::npos;
  std::size_t m_last_end = 0;  // offset after the last complete token
  std::optional<ParseError> m_error;
};

}  // namespace

Position position_of_offset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  Position position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = offset - line_start;
  return position;
}

std::string ParseError::text() const {
  return message + " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
}

std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options) {
  // The tokenizer would skip a byte-order mark; our files must not have one.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(ParseError{"expected value", Position{1, 1}});
  if (text.size() >= Span::npos) return std::unexpected(ParseError{"document too large", Position{1, 0}});

  std::size_t consumed = 0;
  TreeBuilder builder(text, consumed, options);
  CountingIterator first{text.data(), text.data(), &consumed, &builder.last_token_end(), options.max_token_bytes};
  CountingIterator last{text.data() + text.size(), text.data(), &consumed, &builder.last_token_end(),
                        options.max_token_bytes};
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
  } catch (const TokenTooLong&) {
    return std::unexpected(ParseError{"value too long to hold in memory", position_of_offset(text, consumed)});
  }
  if (!ok || builder.failed()) {
    if (builder.failed()) return std::unexpected(builder.take_error());
    return std::unexpected(ParseError{"expected value", position_of_offset(text, consumed)});
  }
  return builder.take_root();
}

}  // namespace tovren::json
