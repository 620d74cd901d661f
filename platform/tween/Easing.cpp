/*
 * Turns a curve id and a progress value into an eased fraction, and maps curve ids to and from
 * text names. evaluateEase pins the ends, then curve picks the matching tweeny function, run from
 * 0 to 1. The name table is indexed by the enum's numeric value, so the enum, the table and the
 * switch have to change together.
 */
#include "platform/tween/Easing.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <array>

namespace pf {

namespace {

using E = tweeny::easing;

// The curve argument only lets the compiler deduce its type; the fixed ends 0 and 1 make the
// result a fraction.
template <typename Curve>
float run(Curve, float t) {
  return Curve::template run<float>(t, 0.0f, 1.0f);
}

// Order must match enum Ease: InOutCubic has value 9 and its name sits at index 9. Two swapped
// entries would still compile but mix up both name lookups.
constexpr std::array<std::string_view, kEaseCount> kEaseNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

float curve(Ease e, float t) {
  switch (e) {
    case Ease::Linear: return run(E::linear, t);
    case Ease::InSine: return run(E::sinusoidalIn, t);
    case Ease::OutSine: return run(E::sinusoidalOut, t);
    case Ease::InOutSine: return run(E::sinusoidalInOut, t);
    case Ease::InQuad: return run(E::quadraticIn, t);
    case Ease::OutQuad: return run(E::quadraticOut, t);
    case Ease::InOutQuad: return run(E::quadraticInOut, t);
    case Ease::InCubic: return run(E::cubicIn, t);
    case Ease::OutCubic: return run(E::cubicOut, t);
    case Ease::InOutCubic: return run(E::cubicInOut, t);
    case Ease::InQuart: return run(E::quarticIn, t);
    case Ease::OutQuart: return run(E::quarticOut, t);
    case Ease::InOutQuart: return run(E::quarticInOut, t);
    case Ease::InQuint: return run(E::quinticIn, t);
    case Ease::OutQuint: return run(E::quinticOut, t);
    case Ease::InOutQuint: return run(E::quinticInOut, t);
    case Ease::InExpo: return run(E::exponentialIn, t);
    case Ease::OutExpo: return run(E::exponentialOut, t);
    case Ease::InOutExpo: return run(E::exponentialInOut, t);
    case Ease::InCirc: return run(E::circularIn, t);
    case Ease::OutCirc: return run(E::circularOut, t);
    case Ease::InOutCirc: return run(E::circularInOut, t);
    case Ease::InBack: return run(E::backIn, t);
    case Ease::OutBack: return run(E::backOut, t);
    case Ease::InOutBack: return run(E::backInOut, t);
    case Ease::InElastic: return run(E::elasticIn, t);
    case Ease::OutElastic: return run(E::elasticOut, t);
    case Ease::InOutElastic: return run(E::elasticInOut, t);
    case Ease::InBounce: return run(E::bounceIn, t);
    case Ease::OutBounce: return run(E::bounceOut, t);
    case Ease::InOutBounce: return run(E::bounceInOut, t);
  }
  // Reached only by a value outside the enum, which then behaves as linear.
  return t;
}

}  // namespace

// The negated comparison below also sends NaN to 0.
float evaluateEase(Ease ease, float t) {
  // The library's exponential curves stop 2^-10 short of their ends; pin both ends so loops
  // and chained phases never accumulate that gap.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return curve(ease, t);
}

// An out-of-range value gets the name of kDefaultEase, spelled out here, so the two have to be
// kept in step.
std::string_view easeName(Ease ease) {
  const auto i = static_cast<size_t>(ease);
  return i < kEaseNames.size() ? kEaseNames[i] : std::string_view("OutQuad");
}

// Exact, case-sensitive search; the position found is the enum value, so "OutQuad" at index 5
// gives Ease::OutQuad. An unknown name gives nullopt.
std::optional<Ease> easeFromName(std::string_view name) {
  auto it = std::find(kEaseNames.begin(), kEaseNames.end(), name);
  if (it == kEaseNames.end()) return std::nullopt;
  return static_cast<Ease>(it - kEaseNames.begin());
}

}  // namespace pf
