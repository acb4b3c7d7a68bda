#pragma once
// The JSON value every native part works with. Objects keep their members in the order they
// were read, duplicates included, so that record readers can see a repeated key; values of no
// fixed shape are brought into canonical form (keys ascending, last duplicate wins) with
// `canonicalize`. Values read from text remember where they stood in it, so that a reader can
// say "at line L column C" about the value it refuses.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovren::json {

class Value;

struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

// A number that is not an integer fitting 64 bits: its double value, whether it stands for a
// 32-bit float (written with f32 precision), and the text it was read from (empty when built).
struct Floating {
  double value = 0;
  bool single_precision = false;
  std::string text;
};

// Byte offsets into the text a value was read from; `npos` when built in code.
struct Span {
  static constexpr std::uint32_t npos = UINT32_MAX;
  std::uint32_t begin = npos;
  std::uint32_t end = npos;
};

class Value {
 public:
  enum class Kind { null, boolean, integer, unsigned_integer, floating, string, array, object };

  // Defined below `Member`: clang instantiates the variant's members at these definitions and
  // needs `Member` complete by then.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(int i);
  Value(std::int64_t i);
  // Unsigned values that fit i64 are held as i64, so one value has one representation.
  Value(std::uint64_t u);
  Value(std::uint32_t u);
  Value(double d);
  Value(float f);
  Value(Floating f);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const { return static_cast<Kind>(m_data.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }
  // An integer that fits 64 bits, signed or unsigned.
  bool is_integer() const { return kind() == Kind::integer || kind() == Kind::unsigned_integer; }
  bool is_number() const { return is_integer() || kind() == Kind::floating; }

  const bool* as_bool() const { return std::get_if<bool>(&m_data); }
  const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&m_data); }
  const std::uint64_t* as_u64() const { return std::get_if<std::uint64_t>(&m_data); }
  const Floating* as_floating() const { return std::get_if<Floating>(&m_data); }
  const std::string* as_string() const { return std::get_if<std::string>(&m_data); }
  std::string* as_string() { return std::get_if<std::string>(&m_data); }
  const Array* as_array() const { return std::get_if<Array>(&m_data); }
  Array* as_array() { return std::get_if<Array>(&m_data); }
  const Object* as_object() const { return std::get_if<Object>(&m_data); }
  Object* as_object() { return std::get_if<Object>(&m_data); }

  // The member with this key (the last one when it repeats), or null when absent or when this
  // is not an object.
  const Value* find(std::string_view key) const;

  // Sorts object members by key bytes and keeps only the last of repeated keys, recursively.
  void canonicalize();

  // Where the value stood in the text it was read from.
  Span span() const { return m_span; }
  void set_span(Span span) { m_span = span; }

  // Structural equality; positions and the source text of floats are ignored.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, Floating, std::string, Array, Object> m_data;
  Span m_span;
};

struct Member {
  std::string key;
  Value value;
  // Offset just after the key's closing quote in the source text; `Span::npos` when built.
  std::uint32_t key_end = Span::npos;

  friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : m_data(b) {}
inline Value::Value(int i) : m_data(static_cast<std::int64_t>(i)) {}
inline Value::Value(std::int64_t i) : m_data(i) {}
inline Value::Value(std::uint32_t u) : m_data(static_cast<std::int64_t>(u)) {}
inline Value::Value(double d) : m_data(Floating{d, false, {}}) {}
inline Value::Value(float f) : m_data(Floating{f, true, {}}) {}
inline Value::Value(Floating f) : m_data(std::move(f)) {}
inline Value::Value(std::string s) : m_data(std::move(s)) {}
inline Value::Value(std::string_view s) : m_data(std::string(s)) {}
inline Value::Value(const char* s) : m_data(std::string(s)) {}
inline Value::Value(Array a) : m_data(std::move(a)) {}
inline Value::Value(Object o) : m_data(std::move(o)) {}

// Builds an object from members in the given order.
Value object(std::initializer_list<std::pair<std::string_view, Value>> members);

}  // namespace tovren::json
