#include "engines/windows_command_line.hpp"

#include "text/unicode_text.hpp"

namespace tovren::engines {
namespace {

bool ends_with_ignoring_ascii_case(std::string_view value, std::string_view suffix) {
  return value.size() >= suffix.size() &&
         text::equals_ignoring_ascii_case(value.substr(value.size() - suffix.size()), suffix);
}

// Characters the interpreter treats as themselves outside quotes; everything else in ASCII
// (separators, redirections, carets, quotes, percent signs…) and every control character makes
// the argument quoted.
bool needs_batch_quotes(std::string_view arg) {
  if (arg.empty() || arg.back() == '\\') return true;
  constexpr std::string_view plain_symbols = "#$*+-./:?@\\_";
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const auto c = static_cast<unsigned char>(arg[i]);
    if (c < 0x80) {
      const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!alphanumeric && plain_symbols.find(static_cast<char>(c)) == std::string_view::npos) return true;
    } else if (c == 0xC2 && i + 1 < arg.size() && static_cast<unsigned char>(arg[i + 1]) <= 0x9F) {
      return true;  // U+0080..U+009F, the C1 control characters
    }
  }
  return false;
}

void append_batch_argument(std::string& line, std::string_view arg) {
  const bool quote = needs_batch_quotes(arg);
  if (quote) line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') {
        line.append(backslashes, '\\');
        line += '"';  // the interpreter reads a doubled quote as one
      } else if (c == '%') {
        // "%%cd:~,%" expands to nothing and keeps the interpreter from reading %NAME% as a variable.
        line += "%%cd:~,";
      }
      backslashes = 0;
    }
    line += c;
  }
  if (quote) {
    line.append(backslashes, '\\');
    line += '"';
  }
}

}  // namespace

std::string quote_windows_argument(std::string_view arg) {
  const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') {
        out.append(backslashes + 1, '\\');
      }
      backslashes = 0;
    }
    out += c;
  }
  if (quote) {
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& arg : args) line += " " + quote_windows_argument(arg);
  return line;
}

bool is_batch_script(std::string_view program_path) {
  return ends_with_ignoring_ascii_case(program_path, ".bat") || ends_with_ignoring_ascii_case(program_path, ".cmd");
}

std::expected<std::string, std::string> windows_batch_command_line(std::string_view script_path,
                                                                   const std::vector<std::string>& args) {
  // Windows file names hold no double quote, so the script path needs no escaping inside its pair.
  std::string line = "cmd.exe /e:ON /v:OFF /d /c \"\"" + std::string(script_path) + "\"";
  for (const std::string& arg : args) {
    if (arg.find_first_of("\r\n") != std::string::npos) {
      return std::unexpected(std::string("batch file arguments are invalid"));
    }
    line += ' ';
    append_batch_argument(line, arg);
  }
  line += '"';
  return line;
}

}  // namespace tovren::engines
