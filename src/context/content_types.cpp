/*
 * Picks a content type by comparing the path's extension, ASCII case ignored, with a small fixed
 * table, and falls back to application/octet-stream.
 */
#include <array>
#include <utility>

#include "context/embedded_assets.hpp"

namespace tovren::context {

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: in "/v1.2/readme" the dot is at 3 and
  // the slash at 5, so the path has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string_view extension = path.substr(dot);
  for (const auto& [ext, type] : kTypes) {
    // Equal lengths keep the index into `extension` below within bounds.
    if (ext.size() != extension.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      // Only the path's side is lowered, so table extensions must be written in lower case.
      const char c = extension[i] >= 'A' && extension[i] <= 'Z' ? char(extension[i] - 'A' + 'a') : extension[i];
      if (c != ext[i]) same = false;
    }
    if (same) return type;
  }
  return "application/octet-stream";
}

}  // namespace tovren::context
