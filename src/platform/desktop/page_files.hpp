#pragma once
// The page's files as the `tovren` scheme serves them. The framework only reads them; start-up
// hands in whoever holds them (the files linked into the program), so that the framework knows
// nothing of how they are stored.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovren::desktop {

// One file, as found for a request.
struct PageFile {
  std::string_view content_type;  // "text/html; charset=utf-8"
  std::size_t size = 0;           // its bytes once read
  std::size_t index = 0;          // which of the provider's files it is, for `read_into`
};

class PageFiles {
 public:
  virtual ~PageFiles() = default;
  // The file a request for `path` (from the origin root, "/index.html") is answered with, or
  // none when the request has no answer.
  virtual std::optional<PageFile> find(std::string_view path) const = 0;
  // Writes the file's bytes into `out`, which holds exactly `file.size` bytes; an error when
  // its stored form is damaged.
  virtual std::expected<void, std::string> read_into(const PageFile& file, std::span<std::uint8_t> out) const = 0;
  // Lets the memory the stored files take go, until a file is asked for again.
  virtual void release_stored() const = 0;
};

}  // namespace tovren::desktop
