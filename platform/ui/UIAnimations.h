#pragma once
// The widget animations panels use, built on the scene's tween system. They run on unscaled
// time by default: a panel over a slowed or paused game still animates at full speed. Each
// returns the tween's id (0 when the scene has no tween system, in which case the end state is
// applied at once so the screen is never left half shown).
#include "platform/tween/Tween.h"

#include <string>

namespace pf {

class GameObject;
class UICanvasGroup;
class UIText;

namespace ui {

// Grows the widget from nothing to scale 1 (panels that pop in).
TweenId scaleIn(GameObject& obj, float durationSec = 0.35f, Ease ease = Ease::OutBack, bool unscaled = true);
// Scales up to `peak` and back to 1, each half over halfSec (a pressed button's bounce).
TweenId punchScale(GameObject& obj, float peak = 1.2f, float halfSec = 0.2f, bool unscaled = true);
// Endless pulse between scale 1 and `peak`, halfSec each way (a button that invites a tap).
TweenId pulse(GameObject& obj, float peak = 1.1f, float halfSec = 1.2f, bool unscaled = true);
// Fades a canvas group's alpha from its current value to `to`.
TweenId fade(UICanvasGroup& group, float to, float durationSec, bool unscaled = true);
// Counts the text up from `from` to `to` as prefix + whole number.
TweenId countUp(UIText& text, int from, int to, float durationSec, std::string prefix = "+",
                bool unscaled = true);

}  // namespace ui
}  // namespace pf
