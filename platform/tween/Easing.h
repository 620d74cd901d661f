#pragma once
// The easing curves of the tween facility. Curves map a tween's progress t in [0, 1] to an
// eased fraction; Back and Elastic overshoot in between, but every curve starts at exactly 0
// and ends at exactly 1 so a finished tween lands on its target value bit for bit.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pf {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The engine's default when a tween names no curve.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased fraction for progress t; t outside [0, 1] is clamped.
float evaluateEase(Ease ease, float t);

// Authored content names curves as the engine did ("InOutCubic", "OutBounce").
std::string_view easeName(Ease ease);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace pf
