#pragma once
// Typed reading of records from JSON values, with the reader messages callers show:
//   missing field `x`            duplicate field `x`
//   invalid type: null, expected a string
//   invalid value: integer `-1`, expected u64
//   invalid length 6, expected struct InstalledGameInfo with 7 elements
// A value read from text knows where it stood, so `error_text` can add " at line L column C".

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.hpp"
#include "json/value.hpp"

namespace tovren::json {

struct ReadError {
  std::string message;
  std::uint32_t offset = Span::npos;  // where in the source text the reader stopped, if known
};

template <typename T>
using Read = std::expected<T, ReadError>;

// The message, followed by " at line L column C" when `source` is the text the value came from.
std::string error_text(const ReadError& error, std::string_view source = {});

// What a value is, as messages name it: "null", "boolean `true`", "integer `5`",
// "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string describe_found(const Value& value);

ReadError invalid_type(const Value& found, std::string_view expected);
ReadError invalid_value(const Value& found, std::string_view expected);
ReadError missing_field(std::string_view key, const Value& object);
ReadError duplicate_field(const Member& member);
ReadError invalid_length(std::size_t found, std::string_view expected, const Value& array);

// Scalars and lists. The expected parts are "a string", "a boolean", "i64", "u64", "i32",
// "a sequence".
Read<std::string> read_string(const Value& value);
Read<std::optional<std::string>> read_optional_string(const Value& value);  // null is none
Read<bool> read_bool(const Value& value);
Read<std::int64_t> read_i64(const Value& value);
Read<std::uint64_t> read_u64(const Value& value);
Read<std::int32_t> read_i32(const Value& value);
Read<std::vector<std::string>> read_string_list(const Value& value);

// Optional forms: null is none, anything else as the plain reader.
Read<std::optional<std::int64_t>> read_optional_i64(const Value& value);
Read<std::optional<std::uint64_t>> read_optional_u64(const Value& value);
Read<std::optional<std::int32_t>> read_optional_i32(const Value& value);
Read<std::optional<bool>> read_optional_bool(const Value& value);

// Assigns the result of `read(value)` to `target`, or passes the error on.
template <typename T, typename Reader>
std::expected<void, ReadError> read_into(T& target, const Value& value, Reader read) {
  auto result = read(value);
  if (!result) return std::unexpected(std::move(result.error()));
  target = std::move(*result);
  return {};
}

// One named field of a record: its key, whether it must be present, and how its value is read
// into the record under construction.
struct Field {
  std::string_view key;
  bool required = false;
  std::function<std::expected<void, ReadError>(const Value&)> read;
};

enum class ArrayForm { refused, accepted };

// Reads a record's fields from an object (members in the order met; a named key met twice is
// refused; required keys checked after the last member, in declared order) or, when accepted,
// from an array holding one element per field in declared order. Members with other keys go
// to `unknown` when it is given (then canonicalized: keys ascending, last value wins), and are
// skipped otherwise. `expectation` names the record in type errors: "struct LauncherSettings".
std::expected<void, ReadError> read_fields(const Value& value, std::string_view expectation,
                                           std::span<const Field> fields, Object* unknown = nullptr,
                                           ArrayForm array_form = ArrayForm::refused);

// Parses `text` and reads it with `reader`; failures of either come back as one message with
// its position.
template <typename Reader>
auto read_text(std::string_view text, Reader reader, ParseOptions options = {})
    -> std::expected<typename std::invoke_result_t<Reader, const Value&>::value_type, std::string> {
  auto parsed = parse(text, options);
  if (!parsed) return std::unexpected(parsed.error().text());
  auto record = reader(*parsed);
  if (!record) return std::unexpected(error_text(record.error(), text));
  return std::move(*record);
}

}  // namespace tovren::json
