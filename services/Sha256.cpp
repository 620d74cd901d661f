/*
 * Hashes a run of bytes with SHA-256 and returns the 32-byte digest as 64 lower-case hex
 * characters, through libmd in the browser build and OpenSSL elsewhere.
 */
#include "services/Sha256.h"

#ifdef __EMSCRIPTEN__
// The browser build has no OpenSSL; libmd (built for wasm from its Debian source) hashes there.
#include <sha2.h>
#else
#include <openssl/evp.h>
#endif

#include <memory>

namespace svc {

#ifdef __EMSCRIPTEN__
std::string sha256Hex(std::string_view bytes) {
  SHA2_CTX ctx;
  SHA256Init(&ctx);
  SHA256Update(&ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256Final(digest, &ctx);
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(2 * SHA256_DIGEST_LENGTH);
  for (uint8_t b : digest) {
    // High half first: byte 0x3A gives "3", then "a".
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}
#else
std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // The deleter frees the context on the failing return as well.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // The chain stops at the first failing step and returns an empty string, which no real digest
  // can equal.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1)
    return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}
#endif

}  // namespace svc
