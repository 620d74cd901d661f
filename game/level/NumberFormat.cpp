#include "game/level/NumberFormat.h"

#include <charconv>
#include <cmath>

std::string formatNumberG7(float v) {
  if (!std::isfinite(v)) return "0";
  if (v == 0.0f) return "0";  // also -0: the saved form has no signed zero
  char buf[32];
  // General form, 7 significant digits, trailing zeros dropped, exponent below 1e-4 and from
  // 1e7 on (as printf's %G). to_chars ignores the C locale, so "," never replaces ".".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  std::string out(buf, res.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

float roundToG7(float v) {
  const std::string s = formatNumberG7(v);
  float out = 0.0f;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return out;
}
