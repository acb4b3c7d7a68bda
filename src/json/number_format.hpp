#pragma once
// Floating-point numbers as the launcher writes them: the shortest decimal that reads back as
// the same value, ".0" on whole values, plain decimals from 0.000001 up to below 1e13 and
// exponent form outside that range (0.0, 100.0, 33.333332, 1e-7).

#include <string>

namespace tovren::json {

std::string format_f64(double value);
std::string format_f32(float value);

}  // namespace tovren::json
