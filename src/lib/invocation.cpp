/*
 * Answers a call with a failed reply that carries the error text as a JSON string.
 */
#include "lib/invocation.hpp"

#include "json/writer.hpp"

namespace tovren::lib {

void Responder::reject_with_text(std::string_view error_text) { send(Reply{false, json::string_literal(error_text)}); }

}  // namespace tovren::lib
