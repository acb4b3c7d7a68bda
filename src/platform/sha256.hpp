#pragma once
// SHA-256 from the system's libcrypto, which is opened at the first digest instead of at start:
// linking it maps and relocates the whole library (about 1.4 MiB of a launcher at idle) for the
// one checksum a package download may carry.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovren::platform {

class Sha256 {
 public:
  // A new digest, or why the library could not be opened or set up.
  static std::expected<Sha256, std::string> create();

  void update(std::string_view data);
  // The digest of everything given so far in lower-case hexadecimal; the digest is spent then.
  std::string hex_digest();

 private:
  struct Context;
  struct Free {
    void operator()(Context* context) const;
  };
  explicit Sha256(Context* context) : m_context(context) {}
  std::unique_ptr<Context, Free> m_context;
};

// A published digest as `hex_digest` writes it: 64 hexadecimal digits in any case become
// lower case; anything else is none.
std::optional<std::string> normalised_hex_digest(std::string_view published);

}  // namespace tovren::platform
