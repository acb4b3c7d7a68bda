/*
 * Checks how parsed JSON values become typed values and records, and which messages appear when
 * they do not fit. Scalar readers are tried one value at a time. read_pair then joins read_fields
 * with a list of Field entries whose callbacks fill a Pair, and the tests after it vary unknown
 * keys and the array form. The last test goes through read_text, which takes raw text and adds a
 * line and column to the message.
 */
#include "json/record_reader.hpp"

#include <gtest/gtest.h>

namespace tovren::json {
namespace {

// A bad literal is recorded as a failure but does not stop the test, since ASSERT macros work only
// in functions that return void. The default Value lets the caller carry on.
Value parsed(std::string_view text) {
  auto v = parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Value();
}

TEST(RecordReader, ScalarReadersNameWhatTheyFoundAndWanted) {
  struct Case {
    std::string json;
    // A plain function pointer, so only lambdas without captures can be stored here.
    std::string (*read)(const Value&);
    std::string expected;
  };
  // These lambdas fold success and failure into one string so that a single table can hold both.
  // The string and boolean ones answer just "ok" and so do not show the value read; the list one
  // shows only its size.
  auto string_error = [](const Value& v) { auto r = read_string(v); return r ? std::string("ok") : r.error().message; };
  auto u64_error = [](const Value& v) { auto r = read_u64(v); return r ? std::to_string(*r) : r.error().message; };
  auto i64_error = [](const Value& v) { auto r = read_i64(v); return r ? std::to_string(*r) : r.error().message; };
  auto i32_error = [](const Value& v) { auto r = read_i32(v); return r ? std::to_string(*r) : r.error().message; };
  auto bool_error = [](const Value& v) { auto r = read_bool(v); return r ? std::string("ok") : r.error().message; };
  auto list_error = [](const Value& v) { auto r = read_string_list(v); return r ? std::to_string(r->size()) : r.error().message; };
  // A value of the wrong kind gives "invalid type", while a whole number outside the range gives
  // "invalid value": 2147483648 is one past the largest i32. Kinds are not converted, so 12.0 is
  // no i64 and "3" is no u64. Floating values are shown reformatted, not as written: 1e2 appears
  // as 100.0.
  const std::vector<Case> cases = {
      {"5", string_error, "invalid type: integer `5`, expected a string"},
      {"null", string_error, "invalid type: null, expected a string"},
      {"true", string_error, "invalid type: boolean `true`, expected a string"},
      {"2.5", string_error, "invalid type: floating point `2.5`, expected a string"},
      {"[]", string_error, "invalid type: sequence, expected a string"},
      {"{}", string_error, "invalid type: map, expected a string"},
      {"\"\"", string_error, "ok"},
      {"-1", u64_error, "invalid value: integer `-1`, expected u64"},
      {"2.5", u64_error, "invalid type: floating point `2.5`, expected u64"},
      {"0", u64_error, "0"},
      {"18446744073709551615", u64_error, "18446744073709551615"},
      {"\"3\"", u64_error, "invalid type: string \"3\", expected u64"},
      {"9223372036854775807", i64_error, "9223372036854775807"},
      {"-9223372036854775808", i64_error, "-9223372036854775808"},
      {"9223372036854775808", i64_error, "invalid value: integer `9223372036854775808`, expected i64"},
      {"12.0", i64_error, "invalid type: floating point `12.0`, expected i64"},
      {"\"12\"", i64_error, "invalid type: string \"12\", expected i64"},
      {"2147483647", i32_error, "2147483647"},
      {"-2147483648", i32_error, "-2147483648"},
      {"2147483648", i32_error, "invalid value: integer `2147483648`, expected i32"},
      {"1e2", i32_error, "invalid type: floating point `100.0`, expected i32"},
      {"\"yes\"", bool_error, "invalid type: string \"yes\", expected a boolean"},
      {"null", bool_error, "invalid type: null, expected a boolean"},
      {"[]", list_error, "0"},
      {"null", list_error, "invalid type: null, expected a sequence"},
      {"[1]", list_error, "invalid type: integer `1`, expected a string"},
      {"[\"a\",\"b\"]", list_error, "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(parsed(c.json)), c.expected) << c.json;
}

// A small record with one required and one optional field. extra is filled only when read_pair is
// told to keep unknown keys.
struct Pair {
  std::string a;
  std::optional<std::int64_t> b;
  Object extra;
};

std::expected<Pair, ReadError> read_pair(const Value& v, bool keep_unknown, ArrayForm form = ArrayForm::refused) {
  Pair out;
  // The callbacks hold a reference to out and write straight into it, so out must be declared
  // first. The order of the entries matters as well: in the array form the first element is read
  // as a and the second as b.
  const Field fields[] = {
      {"a", true, [&](const Value& f) { return read_into(out.a, f, read_string); }},
      {"b", false, [&](const Value& f) { return read_into(out.b, f, read_optional_i64); }},
  };
  // A null pointer for the extras makes read_fields drop unknown keys. On failure the half-filled
  // record is discarded and only the error goes back.
  if (auto r = read_fields(v, "struct Pair", fields, keep_unknown ? &out.extra : nullptr, form); !r)
    return std::unexpected(r.error());
  return out;
}

// Members are judged in document order and the first error wins. With "a" given twice as null, the
// type error of the first hides the duplicate, and a bad "b" is reported before the missing "a",
// which is noticed only after the members. A null still counts as an occurrence, so two null "b"
// members are a duplicate. Key names are matched by exact case.
TEST(RecordReader, FieldRulesAndTheirOrder) {
  struct Case {
    std::string json;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {R"({"a":"x"})", ""},
      {R"({"a":"x","b":null})", ""},
      {R"({})", "missing field `a`"},
      {R"({"b":1})", "missing field `a`"},
      {R"({"a":null,"a":null})", "invalid type: null, expected a string"},
      {R"({"b":null,"b":null,"a":"x"})", "duplicate field `b`"},
      {R"({"b":"1"})", "invalid type: string \"1\", expected i64"},
      {R"({"A":"x"})", "missing field `a`"},
      {R"(null)", "invalid type: null, expected struct Pair"},
      {R"("x")", "invalid type: string \"x\", expected struct Pair"},
      {R"(["x",1])", "invalid type: sequence, expected struct Pair"},
  };
  for (const auto& c : cases) {
    auto r = read_pair(parsed(c.json), false);
    EXPECT_EQ(r ? std::string() : r.error().message, c.error) << c.json;
  }
}

// The array must have one element per field, even for the optional b, which may be null but not
// left out: one element and three elements are both refused.
TEST(RecordReader, ArrayFormWhenAccepted) {
  EXPECT_TRUE(read_pair(parsed(R"(["x",1])"), false, ArrayForm::accepted));
  EXPECT_TRUE(read_pair(parsed(R"(["x",null])"), false, ArrayForm::accepted));
  auto short_array = read_pair(parsed(R"(["x"])"), false, ArrayForm::accepted);
  ASSERT_FALSE(short_array);
  EXPECT_EQ(short_array.error().message, "invalid length 1, expected struct Pair with 2 elements");
  EXPECT_FALSE(read_pair(parsed(R"(["x",1,2])"), false, ArrayForm::accepted));
}

// Unlike known fields, an unknown key may occur twice without an error. The extras come out sorted
// by key, y before z, and the sorting reaches into nested objects: z was written with b first and
// is kept with a first.
TEST(RecordReader, UnknownKeysAreKeptCanonicalOrDropped) {
  auto kept = read_pair(parsed(R"({"z":{"b":1,"a":2},"a":"x","y":1,"y":null})"), true);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->extra.size(), 2u);
  EXPECT_EQ(kept->extra[0].key, "y");
  EXPECT_TRUE(kept->extra[0].value.is_null()) << "the later value wins";
  EXPECT_EQ(kept->extra[1].key, "z");
  EXPECT_EQ((*kept->extra[1].value.as_object())[0].key, "a");
  auto dropped = read_pair(parsed(R"({"z":1,"a":"x"})"), false);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(dropped->extra.empty());
}

// The column depends on the kind of error. A missing field points at the closing brace, a wrong
// scalar at its last character, and a duplicate at the end of the second key, column 12 here. A
// container of the wrong kind is reported before its opening bracket is counted, hence 5 for a
// bracket at column 6.
TEST(RecordReader, TextReadsCarryPositions) {
  auto reader = [](const Value& v) { return read_pair(v, false); };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "missing field `a` at line 1 column 2"},
      {"{\n  \"a\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 8"},
      {R"({"a":"x","a":"y"})", "duplicate field `a` at line 1 column 12"},
      {R"({"a":[1]})", "invalid type: sequence, expected a string at line 1 column 5"},
      {"{} x", "trailing characters at line 1 column 4"},
  };
  for (const auto& [text, error] : cases) {
    auto r = read_text(text, reader);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
}

}  // namespace
}  // namespace tovren::json
