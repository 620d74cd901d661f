#pragma once
// SHA-256 through OpenSSL's EVP interface, as lower-case hex.
#include <string>
#include <string_view>

namespace svc {
std::string sha256Hex(std::string_view bytes);
}
