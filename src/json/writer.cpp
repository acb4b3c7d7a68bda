/*
 * Serializes a Value by appending to one output string. write_value sends containers to
 * write_array or write_object, which call it back for each child one indent level deeper, and
 * leaves the rest to append_scalar. The compact and pretty forms share this path and differ only
 * in the `pretty` flag, which adds line breaks and the space after a colon.
 */
#include "json/writer.hpp"

#include "json/number_format.hpp"

namespace tovren::json {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Declared early because the array and object writers and this function call each other.
void write_value(std::string& out, const Value& value, int indent, bool pretty);

// `indent` counts nesting levels, not spaces: level 3 gives six spaces.
void newline(std::string& out, int indent) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

void write_array(std::string& out, const Array& elements, int indent, bool pretty) {
  if (elements.empty()) {
    out.append("[]");
    return;
  }
  out.push_back('[');
  bool first = true;
  for (const Value& element : elements) {
    if (!first) out.push_back(',');
    first = false;
    if (pretty) newline(out, indent + 1);
    write_value(out, element, indent + 1, pretty);
  }
  // The closing bracket goes back to the container's own level, one less than its elements.
  if (pretty) newline(out, indent);
  out.push_back(']');
}

void write_object(std::string& out, const Object& members, int indent, bool pretty) {
  if (members.empty()) {
    out.append("{}");
    return;
  }
  out.push_back('{');
  bool first = true;
  for (const Member& member : members) {
    if (!first) out.push_back(',');
    first = false;
    if (pretty) newline(out, indent + 1);
    append_string_literal(out, member.key);
    out.append(pretty ? ": " : ":");
    write_value(out, member.value, indent + 1, pretty);
  }
  if (pretty) newline(out, indent);
  out.push_back('}');
}

void write_value(std::string& out, const Value& value, int indent, bool pretty) {
  if (const Array* elements = value.as_array()) return write_array(out, *elements, indent, pretty);
  if (const Object* members = value.as_object()) return write_object(out, *members, indent, pretty);
  append_scalar(out, value);
}

}  // namespace

void append_string_literal(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\t': out.append("\\t"); break;
      case '\n': out.append("\\n"); break;
      case '\f': out.append("\\f"); break;
      case '\r': out.append("\\r"); break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
        // taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          out.append("\\u00");
          out.push_back(hex_digits[(c >> 4) & 0xF]);
          out.push_back(hex_digits[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

std::string string_literal(std::string_view text) {
  std::string out;
  append_string_literal(out, text);
  return out;
}

void append_scalar(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: out.append("null"); break;
    case Value::Kind::boolean: out.append(*value.as_bool() ? "true" : "false"); break;
    case Value::Kind::integer: out.append(std::to_string(*value.as_i64())); break;
    case Value::Kind::unsigned_integer: out.append(std::to_string(*value.as_u64())); break;
    case Value::Kind::floating: {
      const Floating& f = *value.as_floating();
      // Values built from a float are stored widened to double; narrowing restores the same float,
      // so format_f32 need not show digits that come from the widening.
      out.append(f.single_precision ? format_f32(static_cast<float>(f.value)) : format_f64(f.value));
      break;
    }
    case Value::Kind::string: append_string_literal(out, *value.as_string()); break;
    // Reached only when a caller passes a container directly, since write_value handles containers
    // before calling this function; the result is compact.
    case Value::Kind::array:
    case Value::Kind::object: write_value(out, value, 0, false); break;
  }
}

std::string write_compact(const Value& value) {
  std::string out;
  write_value(out, value, 0, false);
  return out;
}

std::string write_pretty(const Value& value) {
  std::string out;
  write_value(out, value, 0, true);
  return out;
}

}  // namespace tovren::json
