#include "game/level/KeyGiftRule.h"

#include "progression/PlayerPrefsUtil.h"

using P = PlayerPrefsUtil;

KeyGiftRule::Pick KeyGiftRule::next(pf::Rng& rnd) {
  if (gift_) return Pick::None;  // a gift ends placement for the build
  if (!key_) {
    const int count = P::countKeyGift();
    const int r = rnd.rangeInt(0, 100);
    const int t = count > 2 ? 100 : P::PerGetKeyAndGift() + 7 * count - 21;
    if (r > t) return Pick::None;
    P::countKeyGift(0);
    if (rnd.rangeInt(0, 100) < 51) {
      gift_ = true;
      return Pick::Gift;
    }
    key_ = true;
    return Pick::Key;
  }
  const int r = rnd.rangeInt(0, 100);
  if (r <= P::PerGetOnlyKeyOrGift() + 2 * P::countKeyGift() - 6) {
    gift_ = true;
    return Pick::Gift;
  }
  return Pick::None;
}

void KeyGiftRule::finish() {
  if (!key_ && !gift_) P::countKeyGift(P::countKeyGift() + 1);
}
