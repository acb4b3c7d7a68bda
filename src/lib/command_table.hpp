#pragma once
// The table of commands: each name with its mode and the function that runs it.

#include <asio/awaitable.hpp>
#include <span>
#include <string_view>

#include "platform/desktop/invocation.hpp"

namespace tovren::lib {

class CommandLayer;

enum class CommandMode { inline_on_main_thread, in_task, blocking };

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  void (*run_inline)(CommandLayer& layer, desktop::Invocation& call) = nullptr;
  asio::awaitable<void> (*run_task)(CommandLayer* layer, desktop::Invocation call) = nullptr;
};

// Every command the page can call, in no particular order.
std::span<const CommandEntry> command_table();
const CommandEntry* find_command(std::string_view name);

}  // namespace tovren::lib
