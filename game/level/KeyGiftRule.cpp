#include "game/level/KeyGiftRule.h"

#include "progression/PlayerPrefsUtil.h"

using P = PlayerPrefsUtil;

bool KeyGiftRule::firstPlaced(int r, int countKeyGift, int perKeyAndGift) {
  const int t = countKeyGift > 2 ? 100 : perKeyAndGift + 7 * countKeyGift - 21;
  return r <= t;
}

bool KeyGiftRule::giftAfterKey(int r, int countKeyGift, int perOnlyKeyOrGift) {
  return r <= perOnlyKeyOrGift + 2 * countKeyGift - 6;
}

KeyGiftRule::Pick KeyGiftRule::next(pf::Rng& rnd) {
  if (gift_) return Pick::None;  // a gift ends placement for the build
  if (!key_) {
    if (!firstPlaced(rnd.rangeInt(0, 100), P::countKeyGift(), P::PerGetKeyAndGift())) return Pick::None;
    P::countKeyGift(0);
    if (firstIsGift(rnd.rangeInt(0, 100))) {
      gift_ = true;
      return Pick::Gift;
    }
    key_ = true;
    return Pick::Key;
  }
  if (giftAfterKey(rnd.rangeInt(0, 100), P::countKeyGift(), P::PerGetOnlyKeyOrGift())) {
    gift_ = true;
    return Pick::Gift;
  }
  return Pick::None;
}

void KeyGiftRule::finish() {
  if (!key_ && !gift_) P::countKeyGift(P::countKeyGift() + 1);
}
