/*
 * Computes SHA-256 through OpenSSL's EVP functions, looked up at run time in one table that all
 * digests share. Sha256::create loads the table and starts a context, update feeds it, and
 * hex_digest finishes it and spells out the result. The steps after create use the table
 * unchecked, relying on create having succeeded. normalised_hex_digest needs no library: it brings
 * a published digest to the same spelling, so the two can be compared as plain strings.
 */
#include "platform/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include "platform/shared_library.hpp"

namespace tovren::platform {
namespace {

// Two levels are needed because # does not expand its argument. With OPENSSL_SHLIB_VERSION defined
// as 3 the pair yields "3" and the name "libcrypto.so.3"; one level alone would yield the macro's
// own name.
#define TOVREN_STRINGIFY_VALUE(value) #value
#define TOVREN_STRINGIFY(value) TOVREN_STRINGIFY_VALUE(value)
// The library's name as the headers we build against give its ABI.
constexpr char kCryptoSoname[] = "libcrypto.so." TOVREN_STRINGIFY(OPENSSL_SHLIB_VERSION);

struct CryptoLibrary {
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_DigestInit_ex) digest_init;
  decltype(&::EVP_DigestUpdate) digest_update;
  decltype(&::EVP_DigestFinal_ex) digest_final;
};

std::expected<CryptoLibrary, std::string> load() {
  auto opened = open_shared_library(kCryptoSoname, "cryptography library");
  if (!opened) return std::unexpected(opened.error());
  void* handle = *opened;
  CryptoLibrary crypto{};
  const bool complete = resolve(handle, "EVP_MD_CTX_new", crypto.md_ctx_new) && resolve(handle, "EVP_MD_CTX_free", crypto.md_ctx_free) &&
                        resolve(handle, "EVP_sha256", crypto.sha256) && resolve(handle, "EVP_DigestInit_ex", crypto.digest_init) &&
                        resolve(handle, "EVP_DigestUpdate", crypto.digest_update) &&
                        resolve(handle, "EVP_DigestFinal_ex", crypto.digest_final);
  if (!complete) return std::unexpected(missing_function_text(kCryptoSoname, "cryptography library"));
  return crypto;
}

// Loaded on the first call (thread-safe) and kept for the process's life.
std::expected<const CryptoLibrary*, std::string> crypto_library() {
  static const std::expected<CryptoLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

// Dereferences without a check. That holds because a context exists only after create has obtained
// the library, and the cached result never changes afterwards.
const CryptoLibrary& loaded_library() { return **crypto_library(); }

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* evp;
};

// unique_ptr does not call this for a null pointer, so a moved-from digest frees nothing.
void Sha256::Free::operator()(Context* context) const {
  loaded_library().md_ctx_free(context->evp);
  delete context;
}

std::expected<Sha256, std::string> Sha256::create() {
  auto crypto = crypto_library();
  if (!crypto) return std::unexpected(crypto.error());
  EVP_MD_CTX* evp = (*crypto)->md_ctx_new();
  if (evp == nullptr) return std::unexpected(std::string("the SHA-256 digest could not be set up"));
  // Ownership is taken before digest_init, so the failure return below frees the context too.
  Sha256 digest(new Context{evp});
  if ((*crypto)->digest_init(evp, (*crypto)->sha256(), nullptr) != 1) return std::unexpected(std::string("the SHA-256 digest could not be set up"));
  return digest;
}

void Sha256::update(std::string_view data) { loaded_library().digest_update(m_context->evp, data.data(), data.size()); }

std::string Sha256::hex_digest() {
  // Sized for the largest digest EVP supports; SHA-256 sets length to 32, which gives 64
  // characters.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  loaded_library().digest_final(m_context->evp, digest, &length);
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xA7 becomes 'a', then '7'.
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 0xF];
  }
  return hex;
}

std::optional<std::string> normalised_hex_digest(std::string_view published) {
  if (published.size() != 64) return std::nullopt;
  std::string digest;
  digest.reserve(64);
  for (const char c : published) {
    if (c >= '0' && c <= '9') {
      digest += c;
    } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      // Setting bit 0x20 lower-cases an ASCII letter: 'A' (0x41) becomes 'a' (0x61), and 'a' stays
      // as it is.
      digest += static_cast<char>(c | 0x20);
    } else {
      return std::nullopt;
    }
  }
  return digest;
}

}  // namespace tovren::platform
