/*
 * Checks the text made from Value trees and from single numbers, and the in-place reordering done
 * by canonicalize. Trees are built by hand or read by parse, then written by write_pretty or
 * write_compact and compared as whole strings, so a change in spacing, member order or number
 * format shows up here.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/number_format.hpp"
#include "json/reader.hpp"

namespace tovren::json {
namespace {

// Each nested level adds two spaces, empty containers stay on one line, and no line break follows
// the last brace.
TEST(JsonWriter, PrettyLayout) {
  Value v = object({{"a", 1}, {"inner", object({{"x", "y"}, {"list", Array{1, 2}}})}, {"empty", Object{}},
                    {"none", Array{}}, {"n", nullptr}});
  EXPECT_EQ(write_pretty(v),
            "{\n"
            "  \"a\": 1,\n"
            "  \"inner\": {\n"
            "    \"x\": \"y\",\n"
            "    \"list\": [\n"
            "      1,\n"
            "      2\n"
            "    ]\n"
            "  },\n"
            "  \"empty\": {},\n"
            "  \"none\": [],\n"
            "  \"n\": null\n"
            "}");
  EXPECT_EQ(write_pretty(Object{}), "{}");
  EXPECT_EQ(write_pretty(Array{}), "[]");
}

TEST(JsonWriter, CompactHasNoWhitespace) {
  Value v = object({{"a", Array{true, false, nullptr}}, {"b", object({{"c", -5}})}});
  EXPECT_EQ(write_compact(v), R"({"a":[true,false,null],"b":{"c":-5}})");
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControls) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tab\tline\nx\x01", R"("tab\tline\nx\u0001")"},
      {"\b\f\r", R"("\b\f\r")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"a/b é 日本", "\"a/b é 日本\""},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f", R"("\u001f")"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(string_literal(text), literal);
}

// The text must already be in the writer's compact form to come back unchanged. Its last number
// would lose digits if it went through a double.
TEST(JsonWriter, RoundTripsThroughTheReader) {
  const std::string text = R"({"a":[1,-2,3.5,"x\n"],"b":{"c":null,"d":true},"e":18446744073709551615})";
  auto v = parse(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(write_compact(*v), text);
}

// Whole values keep a ".0" so that they still read as floating point. The two ways to compute a
// third of 100 round differently in float, and the shortest text must keep them apart.
TEST(NumberFormat, ShortestRoundTripWithDecimalPoint) {
  const std::vector<std::pair<float, std::string>> f32_cases = {
      {0.0f, "0.0"},
      {100.0f, "100.0"},
      {100.0f / 3.0f, "33.333332"},
      {(1.0f / 3.0f) * 100.0f, "33.333336"},
      {1e-7f, "1e-7"},
      {0.5f, "0.5"},
      {-2.0f, "-2.0"},
  };
  for (const auto& [value, text] : f32_cases) EXPECT_EQ(format_f32(value), text) << text;

  // These pairs mark where the notation switches: 0.000001 is still written out but 1e-7 is not,
  // and 9999999999999.0 is written out but 1e13 is not.
  const std::vector<std::pair<double, std::string>> f64_cases = {
      {0.000001, "0.000001"},
      {0.0000001, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {12.0, "12.0"},
      {2.5, "2.5"},
      {9999999999999.0, "9999999999999.0"},
      {1e13, "1e13"},
      {1.25e20, "1.25e20"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
  };
  for (const auto& [value, text] : f64_cases) EXPECT_EQ(format_f64(value), text) << text;
}

// JSON has no notation for infinity or NaN.
TEST(NumberFormat, NonFiniteIsNull) {
  EXPECT_EQ(format_f32(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(format_f64(std::nan("")), "null");
}

// Sorting also reaches objects inside arrays, and the first "b" with 1 gives way to the later 2.
TEST(JsonValue, CanonicalizeSortsKeysAndKeepsLastDuplicate) {
  auto v = parse(R"({"b":1,"a":{"z":1,"y":2},"b":2,"c":[{"q":1,"p":2}]})");
  ASSERT_TRUE(v);
  v->canonicalize();
  EXPECT_EQ(write_compact(*v), R"({"a":{"y":2,"z":1},"b":2,"c":[{"p":2,"q":1}]})");
}

}  // namespace
}  // namespace tovren::json
