/*
 * Turns parsed JSON values into typed results, or into a ReadError holding a message and a source
 * offset. The single-value readers test which kind a Value holds and build their refusals with
 * invalid_type or invalid_value. read_fields matches an object's members, or an array's elements,
 * against a table of Field entries and hands each value to its field's reader, passing the first
 * error straight up. error_text comes last on that path: it turns the offset into a line and
 * column, so it needs the same text the value was parsed from.
 */
#include "json/record_reader.hpp"

#include <limits>

#include "json/number_format.hpp"
#include "json/writer.hpp"

namespace tovren::json {
namespace {

// Type errors about a container point before it, about a scalar just after it.
std::uint32_t error_offset(const Value& value) {
  return value.is_array() || value.is_object() ? value.span().begin : value.span().end;
}

}  // namespace

// An empty source or an offset of npos, as values built in code have, leaves the bare message.
std::string error_text(const ReadError& error, std::string_view source) {
  if (source.empty() || error.offset == Span::npos) return error.message;
  Position at = position_of_offset(source, error.offset);
  return error.message + " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

std::string describe_found(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return std::string("boolean `") + (*value.as_bool() ? "true" : "false") + "`";
    case Value::Kind::integer: return "integer `" + std::to_string(*value.as_i64()) + "`";
    case Value::Kind::unsigned_integer: return "integer `" + std::to_string(*value.as_u64()) + "`";
    // Uses format_f64 even for a single-precision value, where append_scalar would choose
    // format_f32.
    case Value::Kind::floating: return "floating point `" + format_f64(value.as_floating()->value) + "`";
    case Value::Kind::string: return "string " + string_literal(*value.as_string());
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
  }
  return "value";
}

ReadError invalid_type(const Value& found, std::string_view expected) {
  return {"invalid type: " + describe_found(found) + ", expected " + std::string(expected), error_offset(found)};
}

// For a number of an acceptable kind that lies outside the target's range; a wrong kind goes to
// invalid_type.
ReadError invalid_value(const Value& found, std::string_view expected) {
  return {"invalid value: " + describe_found(found) + ", expected " + std::string(expected), error_offset(found)};
}

// Points at the object's end, because a key is known to be absent only after the last member.
ReadError missing_field(std::string_view key, const Value& object) {
  return {"missing field `" + std::string(key) + "`", object.span().end};
}

ReadError duplicate_field(const Member& member) {
  return {"duplicate field `" + member.key + "`", member.key_end};
}

ReadError invalid_length(std::size_t found, std::string_view expected, const Value& array) {
  return {"invalid length " + std::to_string(found) + ", expected " + std::string(expected), array.span().end};
}

Read<std::string> read_string(const Value& value) {
  if (const std::string* s = value.as_string()) return *s;
  return std::unexpected(invalid_type(value, "a string"));
}

// Moves the string out of the inner result, where optional_of below copies it.
Read<std::optional<std::string>> read_optional_string(const Value& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto s = read_string(value);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::optional<std::string>(std::move(*s));
}

Read<bool> read_bool(const Value& value) {
  if (const bool* b = value.as_bool()) return *b;
  return std::unexpected(invalid_type(value, "a boolean"));
}

Read<std::int64_t> read_i64(const Value& value) {
  if (const std::int64_t* i = value.as_i64()) return *i;
  // A Value holds u64 only above the i64 maximum, so 9223372036854775808 is an integer out of
  // range, while 2.5 falls through to a type error.
  if (value.as_u64()) return std::unexpected(invalid_value(value, "i64"));
  return std::unexpected(invalid_type(value, "i64"));
}

Read<std::uint64_t> read_u64(const Value& value) {
  if (const std::uint64_t* u = value.as_u64()) return *u;
  // Unsigned numbers that fit i64 are stored as i64, so 5 arrives here and not above; only
  // negatives are refused.
  if (const std::int64_t* i = value.as_i64()) {
    if (*i >= 0) return static_cast<std::uint64_t>(*i);
    return std::unexpected(invalid_value(value, "u64"));
  }
  return std::unexpected(invalid_type(value, "u64"));
}

Read<std::int32_t> read_i32(const Value& value) {
  if (const std::int64_t* i = value.as_i64()) {
    if (*i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(*i);
    return std::unexpected(invalid_value(value, "i32"));
  }
  // Any number held as u64 is already past the i64 maximum, hence past i32 as well.
  if (value.as_u64()) return std::unexpected(invalid_value(value, "i32"));
  return std::unexpected(invalid_type(value, "i32"));
}

Read<std::vector<std::string>> read_string_list(const Value& value) {
  const Array* elements = value.as_array();
  if (!elements) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(elements->size());
  for (const Value& element : *elements) {
    auto s = read_string(element);
    // The first element that is not a string ends the read, and its error carries that element's
    // offset, not the list's.
    if (!s) return std::unexpected(std::move(s.error()));
    out.push_back(std::move(*s));
  }
  return out;
}

namespace {
// Settles null before calling the plain reader, which would refuse it as a type error.
template <typename T>
Read<std::optional<T>> optional_of(const Value& value, Read<T> (*read)(const Value&)) {
  if (value.is_null()) return std::optional<T>();
  auto result = read(value);
  if (!result) return std::unexpected(std::move(result.error()));
  return std::optional<T>(*result);
}
}  // namespace

Read<std::optional<std::int64_t>> read_optional_i64(const Value& value) { return optional_of(value, read_i64); }
Read<std::optional<std::uint64_t>> read_optional_u64(const Value& value) { return optional_of(value, read_u64); }
Read<std::optional<std::int32_t>> read_optional_i32(const Value& value) { return optional_of(value, read_i32); }
Read<std::optional<bool>> read_optional_bool(const Value& value) { return optional_of(value, read_bool); }

// On an error, the readers of earlier fields have already run, so a caller should drop the partly
// filled record; `unknown` may then hold members not yet canonicalized.
std::expected<void, ReadError> read_fields(const Value& value, std::string_view expectation,
                                           std::span<const Field> fields, Object* unknown, ArrayForm array_form) {
  // When arrays are refused, an array falls through to the object check and is reported as a
  // "sequence" of invalid type.
  if (const Array* elements = value.as_array(); elements && array_form == ArrayForm::accepted) {
    const std::string expected_length =
        std::string(expectation) + " with " + std::to_string(fields.size()) + " elements";
    // The length is checked before any element is read, and must match even for fields that are
    // not required.
    if (elements->size() != fields.size()) return std::unexpected(invalid_length(elements->size(), expected_length, value));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (auto read = fields[i].read((*elements)[i]); !read) return read;
    }
    return {};
  }

  const Object* members = value.as_object();
  if (!members) return std::unexpected(invalid_type(value, expectation));

  std::vector<bool> seen(fields.size(), false);
  for (const Member& member : *members) {
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != member.key) ++index;
    if (index == fields.size()) {
      // Repeated unknown keys are not refused here; canonicalize below keeps the last of them.
      if (unknown) unknown->push_back(member);
      continue;
    }
    // Checked before the reader runs, so a second value cannot overwrite the first.
    if (seen[index]) return std::unexpected(duplicate_field(member));
    // Marks the key as present whatever its value: a required field given null goes to its reader
    // and is not reported as missing.
    seen[index] = true;
    if (auto read = fields[index].read(member.value); !read) return read;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return std::unexpected(missing_field(fields[i].key, value));
  }
  if (unknown) {
    // Wrapped in a Value only to reach canonicalize, which also sorts objects nested inside the
    // unknown members.
    Value kept(std::move(*unknown));
    kept.canonicalize();
    *unknown = std::move(*kept.as_object());
  }
  return {};
}

}  // namespace tovren::json
