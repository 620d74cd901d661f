#include "game/level/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The web toolchain's libc++ (LLVM 14) has no floating-point to_chars/from_chars. There the
// C library's %G and strtof do the same work; the browser build never changes the C locale,
// so the decimal point stays ".".
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define STAMPEDE_NO_FLOAT_CHARCONV 1
#endif

std::string formatNumberG7(float v) {
  if (!std::isfinite(v)) return "0";
  if (v == 0.0f) return "0";  // also -0: the saved form has no signed zero
  char buf[32];
  // General form, 7 significant digits, trailing zeros dropped, exponent below 1e-4 and from
  // 1e7 on (as printf's %G). to_chars ignores the C locale, so "," never replaces ".".
#ifdef STAMPEDE_NO_FLOAT_CHARCONV
  const int n = std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  std::string out(buf, n > 0 ? static_cast<size_t>(n) : 0);
#else
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  std::string out(buf, res.ptr);
#endif
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

float roundToG7(float v) {
  const std::string s = formatNumberG7(v);
#ifdef STAMPEDE_NO_FLOAT_CHARCONV
  return std::strtof(s.c_str(), nullptr);
#else
  float out = 0.0f;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return out;
#endif
}
