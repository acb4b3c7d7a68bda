/*
 * Turns the arguments of a page call into a typed tuple. A command passes one descriptor per
 * argument, giving its key, its C++ type, whether the key may be missing and how a present value
 * is read. The decoder visits the descriptors from left to right, filling one slot for each and
 * sharing a single error between them. The caller gets either the whole tuple or one error text,
 * never a partial result.
 */
#pragma once
// Decoding a command's arguments by key from the argument object the page sent, in the
// command's declared order; the first argument that fails ends the decoding with
//   invalid args `<key>` for command `<command>`: <reason>
// where the reason names a missing key, a byte payload, or the JSON reader's type message.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/record_reader.hpp"
#include "platform/desktop/invocation.hpp"

namespace tovren::lib {

namespace arg {

struct Text {
  std::string_view key;
  using type = std::string;
  // Governs a missing key only; a null that is present still goes to the reader.
  static constexpr bool optional = false;
  static json::Read<type> read(const json::Value& v) { return json::read_string(v); }
};
struct OptionalText {
  std::string_view key;
  using type = std::optional<std::string>;
  static constexpr bool optional = true;
  static json::Read<type> read(const json::Value& v) { return json::read_optional_string(v); }
};
struct TextList {
  std::string_view key;
  using type = std::vector<std::string>;
  static constexpr bool optional = false;
  static json::Read<type> read(const json::Value& v) { return json::read_string_list(v); }
};
struct U64 {
  std::string_view key;
  using type = std::uint64_t;
  static constexpr bool optional = false;
  static json::Read<type> read(const json::Value& v) { return json::read_u64(v); }
};
struct I64 {
  std::string_view key;
  using type = std::int64_t;
  static constexpr bool optional = false;
  static json::Read<type> read(const json::Value& v) { return json::read_i64(v); }
};
struct OptionalU64 {
  std::string_view key;
  using type = std::optional<std::uint64_t>;
  static constexpr bool optional = true;
  static json::Read<type> read(const json::Value& v) { return json::read_optional_u64(v); }
};
struct OptionalI64 {
  std::string_view key;
  using type = std::optional<std::int64_t>;
  static constexpr bool optional = true;
  static json::Read<type> read(const json::Value& v) { return json::read_optional_i64(v); }
};
// A record read by its own reader; null and every other value go to that reader.
template <typename T>
struct Record {
  std::string_view key;
  // Called without a check, so it must not be null. A lambda converts to this pointer only if it
  // captures nothing.
  json::Read<T> (*reader)(const json::Value&);
  using type = T;
  static constexpr bool optional = false;
  json::Read<type> read(const json::Value& v) const { return reader(v); }
};

}  // namespace arg

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

namespace detail {

// On return either the slot is filled or `error` is set; `decode_all` relies on this when it
// dereferences the slots.
template <typename Kind>
void decode_one(std::string_view command, const desktop::ArgumentBody& body, const Kind& kind,
                std::optional<typename Kind::type>& slot, std::optional<std::string>& error) {
  // The fold still visits the remaining arguments after a failure, and this keeps the first error
  // from being replaced.
  if (error) return;
  // A byte payload has no keys to look up, so even an optional argument fails here instead of
  // counting as absent.
  if (std::holds_alternative<desktop::BytesPayload>(body)) {
    error = invalid_args_text(kind.key, command,
                              "command " + std::string(command) + " expected a value for key " +
                                  std::string(kind.key) + " but the IPC call used a bytes payload");
    return;
  }
  const json::Value* value = std::get<json::Value>(body).find(kind.key);
  if (!value) {
    if constexpr (Kind::optional) {
      // The kind's type is itself an optional, so this fills the outer one and leaves the inner
      // one empty. Without it the slot would look undecoded.
      slot.emplace();
    } else {
      error = invalid_args_text(kind.key, command,
                                "command " + std::string(command) + " missing required key " + std::string(kind.key));
    }
    return;
  }
  auto decoded = kind.read(*value);
  if (!decoded) {
    error = invalid_args_text(kind.key, command, decoded.error().message);
    return;
  }
  slot.emplace(std::move(*decoded));
}

template <typename... Kinds, std::size_t... I>
std::expected<std::tuple<typename Kinds::type...>, std::string> decode_all(std::string_view command,
                                                                           const desktop::ArgumentBody& body,
                                                                           std::index_sequence<I...>,
                                                                           const Kinds&... kinds) {
  // The slots start empty, so the argument types need no default constructor.
  std::tuple<std::optional<typename Kinds::type>...> slots;
  std::optional<std::string> error;
  (decode_one(command, body, kinds, std::get<I>(slots), error), ...);
  if (error) return std::unexpected(std::move(*error));
  // Reached only without an error, when the slots are all filled. With Text "dir" and OptionalI64
  // "revision", the object {"dir":"/p"} gives ("/p", nullopt).
  return std::tuple<typename Kinds::type...>(std::move(*std::get<I>(slots))...);
}

}  // namespace detail

// Decodes the arguments in the order given; the tuple holds one value per kind.
template <typename... Kinds>
std::expected<std::tuple<typename Kinds::type...>, std::string> decode_arguments(std::string_view command,
                                                                                 const desktop::ArgumentBody& body,
                                                                                 const Kinds&... kinds) {
  return detail::decode_all(command, body, std::index_sequence_for<Kinds...>{}, kinds...);
}

}  // namespace tovren::lib
