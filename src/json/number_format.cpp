/*
 * Lets std::to_chars find the shortest digits in scientific form, then places the decimal point
 * itself. format_floating settles non-finite values and zeros first, so layout only sees finite,
 * non-zero numbers. The float and double entry points stay separate because widening a float first
 * would print digits it does not need.
 */
#include "json/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tovren::json {
namespace {

// Lays out the shortest scientific digits that std::to_chars found.
std::string layout(std::string_view scientific) {
  std::string out;
  if (scientific.front() == '-') {
    out.push_back('-');
    scientific.remove_prefix(1);
  }
  const auto e_at = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e_at)) {
    if (c != '.') digits.push_back(c);
  }
  // The exponent arrives padded, as in "e-07"; reading it as a number and writing it back gives
  // "e-7".
  const int exponent = std::atoi(std::string(scientific.substr(e_at + 1)).c_str());
  const int n = static_cast<int>(digits.size());

  // 1e12 is still written out as 1000000000000.0, while 1e13 stays in exponent form.
  if (exponent < -6 || exponent >= 13) {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.append(std::to_string(exponent));
    return out;
  }
  // How many digits stand before the point. For the digits "15", exponent -3 gives -2 and 0.0015,
  // exponent 0 gives 1 and 1.5, and exponent 3 gives 4 and 1500.0.
  const int before_point = exponent + 1;
  if (before_point <= 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-before_point), '0');
    out.append(digits);
  } else if (before_point < n) {
    out.append(digits, 0, static_cast<std::size_t>(before_point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(before_point));
  } else {
    out.append(digits);
    out.append(static_cast<std::size_t>(before_point - n), '0');
    out.append(".0");
  }
  return out;
}

template <typename F>
std::string format_floating(F value) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(value)) return "null";
  // Negative zero compares equal to zero, so only the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return layout(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

std::string format_f64(double value) { return format_floating(value); }
std::string format_f32(float value) { return format_floating(value); }

}  // namespace tovren::json
