#include "game/level/KeyGiftRule.h"

#include "progression/PlayerPrefsUtil.h"

#include <algorithm>
#include <cstdint>

using P = PlayerPrefsUtil;

namespace {

// Past a few tracks without a pickup the chance is certain anyway; the bound keeps a damaged
// counter from overflowing the sums below and the increment in finish().
constexpr int MAX_COUNT = 1000;
int storedCount() { return std::clamp(P::countKeyGift(), 0, MAX_COUNT); }

}  // namespace

// 64-bit: the base percents come from remote configuration and may be any number.
bool KeyGiftRule::firstPlaced(int r, int countKeyGift, int perKeyAndGift) {
  const int64_t t = countKeyGift > 2 ? 100 : int64_t{perKeyAndGift} + 7 * int64_t{countKeyGift} - 21;
  return r <= t;
}

bool KeyGiftRule::giftAfterKey(int r, int countKeyGift, int perOnlyKeyOrGift) {
  return r <= int64_t{perOnlyKeyOrGift} + 2 * int64_t{countKeyGift} - 6;
}

KeyGiftRule::Pick KeyGiftRule::next(pf::Rng& rnd) {
  if (gift_) return Pick::None;  // a gift ends placement for the build
  if (!key_) {
    if (!firstPlaced(rnd.rangeInt(0, 100), storedCount(), P::PerGetKeyAndGift())) return Pick::None;
    P::countKeyGift(0);
    if (firstIsGift(rnd.rangeInt(0, 100))) {
      gift_ = true;
      return Pick::Gift;
    }
    key_ = true;
    return Pick::Key;
  }
  if (giftAfterKey(rnd.rangeInt(0, 100), storedCount(), P::PerGetOnlyKeyOrGift())) {
    gift_ = true;
    return Pick::Gift;
  }
  return Pick::None;
}

void KeyGiftRule::finish() {
  if (!key_ && !gift_) P::countKeyGift(storedCount() + 1);
}
