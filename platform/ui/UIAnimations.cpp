/*
 * Builds each widget effect by filling in one tween descriptor and handing it to the scene's
 * TweenSystem. The scale effects first kill what already runs on the object and set the scale
 * themselves, because the scale track samples localScale when it begins. fade and countUp instead
 * animate a float through callbacks; these hold a Ref and look the component up at each call, so
 * they do nothing once it is gone.
 */
#include "platform/ui/UIAnimations.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIText.h"

#include <cmath>

namespace pf::ui {

namespace {

TweenSystem* tweensOf(GameObject& obj) { return TweenSystem::of(obj.scene()); }

}  // namespace

TweenId scaleIn(GameObject& obj, float durationSec, Ease ease, bool unscaled) {
  TweenSystem* tw = tweensOf(obj);
  if (!tw) {
    obj.transform().localScale = glm::vec3(1.0f);
    return 0;
  }
  // An earlier scale tween left running would keep writing localScale against the new one. The
  // kill names only the object, not a property, so do not count on other tweens of the object
  // surviving it.
  tw->killTarget(obj);
  obj.transform().localScale = glm::vec3(0.0f);
  return tw->scale(obj, {.to = glm::vec3(1.0f), .durationSec = durationSec, .ease = ease, .unscaledTime = unscaled});
}

TweenId punchScale(GameObject& obj, float peak, float halfSec, bool unscaled) {
  TweenSystem* tw = tweensOf(obj);
  if (!tw) return 0;
  // Killing a bounce halfway leaves an in-between scale. Without the reset to 1 below, a second
  // press at scale 1.1 would bounce back to 1.1, and repeated presses would drift.
  tw->killTarget(obj);
  // Two loops in yoyo: up to the peak, then back to where it started.
  obj.transform().localScale = glm::vec3(1.0f);
  return tw->scale(obj, {.to = glm::vec3(peak),
                         .durationSec = halfSec,
                         .ease = Ease::OutQuad,
                         .loops = 2,
                         .loopType = LoopType::Yoyo,
                         .unscaledTime = unscaled});
}

TweenId pulse(GameObject& obj, float peak, float halfSec, bool unscaled) {
  TweenSystem* tw = tweensOf(obj);
  if (!tw) return 0;
  tw->killTarget(obj);
  obj.transform().localScale = glm::vec3(1.0f);
  // The loop count of -1 sets no end, so the pulse goes on until it is killed, for example by
  // scaleIn or punchScale on the same object. InOutSine slows down at both ends, which keeps the
  // turning points smooth.
  return tw->scale(obj, {.to = glm::vec3(peak),
                         .durationSec = halfSec,
                         .ease = Ease::InOutSine,
                         .loops = -1,
                         .loopType = LoopType::Yoyo,
                         .unscaledTime = unscaled});
}

TweenId fade(UICanvasGroup& group, float to, float durationSec, bool unscaled) {
  TweenSystem* tw = tweensOf(group.gameObject());
  if (!tw) {
    group.alpha = to;
    return 0;
  }
  Ref<UICanvasGroup> ref(&group);
  return tw->value(FloatTween{.to = to,
                              .setter = [ref](const float& a) {
                                if (UICanvasGroup* g = ref.get()) g->alpha = a;
                              },
                              .getter = [ref] {
                                // Read when the tween begins, not when fade is called, so the fade
                                // continues from the alpha of that moment. The 0 is a filler for a
                                // group that is gone, where the setter writes nothing either.
                                UICanvasGroup* g = ref.get();
                                return g ? g->alpha : 0.0f;
                              },
                              .owner = group.gameObject().ref(),
                              .durationSec = durationSec,
                              .ease = Ease::Linear,
                              .unscaledTime = unscaled});
}

TweenId countUp(UIText& text, int from, int to, float durationSec, std::string prefix, bool unscaled) {
  TweenSystem* tw = tweensOf(text.gameObject());
  if (!tw) {
    text.text = prefix + std::to_string(to);
    return 0;
  }
  Ref<UIText> ref(&text);
  // Shows the start number at once, so old text does not stay up until the first step.
  text.text = prefix + std::to_string(from);
  return tw->value(FloatTween{.from = static_cast<float>(from),
                              .to = static_cast<float>(to),
                              .setter = [ref, prefix](const float& v) {
                                // A number appears only once it is reached, hence floor. The small
                                // addition absorbs float error: 6.99998 becomes 7.00008 and shows
                                // 7, while 6.5 still shows 6.
                                if (UIText* t = ref.get())
                                  t->text = prefix + std::to_string(static_cast<long long>(std::floor(v + 1e-4f)));
                              },
                              .owner = text.gameObject().ref(),
                              .durationSec = durationSec,
                              .ease = Ease::Linear,
                              .unscaledTime = unscaled});
}

}  // namespace pf::ui
