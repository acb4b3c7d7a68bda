/*
 * Formats the error text that the decoder's failure paths share: key, command and reason.
 */
#include "lib/argument_decoder.hpp"

namespace tovren::lib {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

}  // namespace tovren::lib
