/*
 * Pins what json::parse accepts, refuses and remembers: exact error texts with their positions,
 * limits on depth and memory, decoding of numbers and strings, member order and source spans. The
 * tests hand literal or generated text to parse and look into the returned Value, or into the
 * error when there is none. Spans are byte offsets into the parsed text, so the text must be kept
 * at hand to cut pieces out of it.
 */
#include "json/reader.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace tovren::json {
namespace {

// Opens and closes the given number of arrays. With default options 127 levels are accepted and
// 128 refused, and the two tests that call this pin both sides of that limit.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct RefusedCase {
  std::string name;
  std::string text;
  std::string error;  // ParseError::text()
};

TEST(JsonReader, RefusesWhatTheFileRulesRefuse) {
  const std::vector<RefusedCase> cases = {
      {"empty", "", "EOF while parsing a value at line 1 column 0"},
      {"only whitespace", " \n ", "EOF while parsing a value at line 2 column 1"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"text after the object", "{} x", "trailing characters at line 1 column 4"},
      {"second value", "{}{}", "trailing characters at line 1 column 3"},
      {"form feed is not whitespace", "{}\f", "trailing characters at line 1 column 3"},
      {"unclosed object", "{", "EOF while parsing an object at line 1 column 1"},
      {"unclosed array", "[1,", "EOF while parsing a list at line 1 column 3"},
      {"unclosed string", "\"abc", "EOF while parsing a string at line 1 column 4"},
      {"bare word", "yes", "expected value at line 1 column 1"},
      {"key not a string", "{1:2}", "key must be a string at line 1 column 2"},
      {"missing colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"missing comma", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"control character in string", "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"invalid UTF-8", "\"\xC3\x28\"", "invalid unicode code point at line 1 column 3"},
      {"lone surrogate", "\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"leading zero", "01", "trailing characters at line 1 column 2"},
      {"huge exponent", "1e400", "number out of range at line 1 column 5"},
      {"depth 128", nested_arrays(128), "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.text);
    // Stops the test on an accepted text, because error() must not be called on a result that
    // holds a value.
    ASSERT_FALSE(parsed.has_value()) << c.name;
    EXPECT_EQ(parsed.error().text(), c.error) << c.name;
  }
}

// Limits on the tree's memory and on the longest token stop reading once passed, whatever
// takes the room: many small values, one long text, a long run of white space.
TEST(JsonReader, RefusesWhatWouldTakeMoreMemoryThanItsLimits) {
  // Makes 10001 zeros, 10000 from the loop and a last one without a comma. The tree limits below
  // are built on that count: twice the size of that many Values leaves room, while half cannot
  // even hold the Values themselves.
  std::string numbers = "[";
  for (int i = 0; i < 10000; ++i) numbers += "0,";
  numbers += "0]";
  const std::string text = "[\"" + std::string(100000, 't') + "\"]";
  const std::string spaces = "[" + std::string(100000, ' ') + "1]";
  const std::string tree_error = "document too large to hold in memory";
  const std::string token_error = "value too long to hold in memory";
  struct Case {
    std::string name;
    std::string text;
    ParseOptions options;
    std::string error;  // the start of the message; empty when accepted
  };
  // The long text has 100000 characters. A tree limit of 100000 + 12500 + 256 = 112756 bytes holds
  // it, 90000 does not, and a token limit of 50000 stops it halfway. The token limit applies to
  // each token alone, so 4 bytes are enough for the thousands of short numbers.
  const std::vector<Case> cases = {
      {"numbers within the tree limit", numbers, {.max_tree_bytes = 10001 * sizeof(Value) * 2}, ""},
      {"numbers beyond the tree limit", numbers, {.max_tree_bytes = 10001 * sizeof(Value) / 2}, tree_error},
      {"a long text within the tree limit", text, {.max_tree_bytes = 100000 + 100000 / 8 + 256}, ""},
      {"a long text beyond the tree limit", text, {.max_tree_bytes = 90000}, tree_error},
      {"short tokens within the token limit", numbers, {.max_token_bytes = 4}, ""},
      {"a long text beyond the token limit", text, {.max_token_bytes = 50000}, token_error},
      {"long white space beyond the token limit", spaces, {.max_token_bytes = 50000}, token_error},
      {"no limits", text, {}, ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.text, c.options);
    EXPECT_EQ(parsed.has_value(), c.error.empty()) << c.name;
    if (!parsed) {
      // Compares only the start of the message, since the column at which a limit trips is left
      // open. The line is 1 in each case because none of the texts holds a line break.
      EXPECT_TRUE(parsed.error().text().starts_with(c.error + " at line 1 column ")) << c.name << ": " << parsed.error().text();
    }
  }
}

// The top level need not be an object or array: null, a string and a number pass as well.
TEST(JsonReader, AcceptsOneValueWithJsonWhitespaceAround) {
  const std::vector<std::string> texts = {"{}", " {} ", "\t{}\r\n", "[]", "null", "\"x\"", "-0", nested_arrays(127)};
  for (const std::string& text : texts) {
    EXPECT_TRUE(parse(text).has_value()) << text;
  }
}

// A whole number that fits int64 is read through as_i64, and one above INT64_MAX through as_u64 up
// to 18446744073709551615. One step beyond either end, as with -9223372036854775809, it becomes a
// floating value, as do numbers written with a fraction or exponent. Floating values keep their
// source text next to the double, so digits the double cannot hold are not lost.
TEST(JsonReader, KeepsIntegersExactAndOtherNumbersAsDoubles) {
  auto v = parse(R"([0, -9223372036854775808, 9223372036854775807, 9223372036854775808,
                     18446744073709551615, 18446744073709551616, 12.0, 1e2, -9223372036854775809])");
  ASSERT_TRUE(v) << v.error().text();
  const Array& a = *v->as_array();
  EXPECT_EQ(*a[0].as_i64(), 0);
  EXPECT_EQ(*a[1].as_i64(), INT64_MIN);
  EXPECT_EQ(*a[2].as_i64(), INT64_MAX);
  EXPECT_EQ(*a[3].as_u64(), 9223372036854775808ull);
  EXPECT_EQ(*a[4].as_u64(), UINT64_MAX);
  ASSERT_NE(a[5].as_floating(), nullptr);
  EXPECT_EQ(a[5].as_floating()->text, "18446744073709551616");
  EXPECT_EQ(a[6].as_floating()->value, 12.0);
  EXPECT_EQ(a[6].as_floating()->text, "12.0");
  EXPECT_EQ(a[7].as_floating()->value, 100.0);
  EXPECT_NE(a[8].as_floating(), nullptr);
}

// Parsing drops no duplicate. Code that walks the Object sees both "b" members at their places,
// while find answers with the null and not the 1.
TEST(JsonReader, KeepsMembersInOrderWithDuplicates) {
  auto v = parse(R"({"b":1,"a":2,"b":null})");
  ASSERT_TRUE(v);
  const Object& members = *v->as_object();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
  EXPECT_TRUE(v->find("b")->is_null()) << "find returns the last occurrence";
}

TEST(JsonReader, DecodesEscapesAndKeepsNonAscii) {
  auto v = parse(R"("a\"\\\/\b\f\n\r\t\u0001\u00e9\ud83d\ude00é")");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v->as_string(), "a\"\\/\b\f\n\r\t\x01\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9");
}

// Ends lie one past the last byte, so substr(0, end) cuts right behind the value. key_end is
// behind the key's closing quote and before the colon.
TEST(JsonReader, RemembersWhereValuesEnd) {
  const std::string text = "{\n  \"key\": [1, 22],\n  \"s\": \"x\"\n}";
  auto v = parse(text);
  ASSERT_TRUE(v);
  const Object& members = *v->as_object();
  EXPECT_EQ(text.substr(0, members[0].key_end), "{\n  \"key\"");
  const Value& array = members[0].value;
  EXPECT_EQ(text.substr(array.span().begin, array.span().end - array.span().begin), "[1, 22]");
  EXPECT_EQ(text.substr(0, (*array.as_array())[1].span().end), "{\n  \"key\": [1, 22");
  EXPECT_EQ(text.substr(0, members[1].value.span().end), "{\n  \"key\": [1, 22],\n  \"s\": \"x\"");
  EXPECT_EQ(v->span().end, text.size());
}

TEST(JsonReader, PositionsCountLinesAndColumns) {
  EXPECT_EQ(position_of_offset("ab\ncd", 0).column, 0u);
  EXPECT_EQ(position_of_offset("ab\ncd", 2).column, 2u);
  EXPECT_EQ(position_of_offset("ab\ncd", 3).line, 2u);
  EXPECT_EQ(position_of_offset("ab\ncd", 3).column, 0u);
  EXPECT_EQ(position_of_offset("ab\ncd", 5).column, 2u);
}

// Only containers use up depth, and the limit is inclusive: with 1, the number inside "[1]" is
// fine but a second array is not.
TEST(JsonReader, MaxDepthIsConfigurable) {
  EXPECT_FALSE(parse("[[1]]", {.max_depth = 1}).has_value());
  EXPECT_TRUE(parse("[1]", {.max_depth = 1}).has_value());
}

}  // namespace
}  // namespace tovren::json
