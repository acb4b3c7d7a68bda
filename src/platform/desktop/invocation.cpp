/*
 * Turns an error text into a JSON string for a failed reply.
 */
#include "platform/desktop/invocation.hpp"

#include "json/writer.hpp"

namespace tovren::desktop {

void Responder::reject_with_text(std::string_view error_text) { send(Reply{false, json::string_literal(error_text)}); }

}  // namespace tovren::desktop
