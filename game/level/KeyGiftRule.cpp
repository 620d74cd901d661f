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

KeyGiftRule::Pick KeyGiftRule::next(pf::Rng& rnd) {
  if (gift_) return Pick::None;  // a gift ends placement for the build
  if (!key_) {
    const int count = storedCount();
    const int r = rnd.rangeInt(0, 100);
    // 64-bit: the base percent comes from remote configuration and may be any number.
    const int64_t t = count > 2 ? 100 : int64_t{P::PerGetKeyAndGift()} + 7 * count - 21;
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
  if (r <= int64_t{P::PerGetOnlyKeyOrGift()} + 2 * storedCount() - 6) {
    gift_ = true;
    return Pick::Gift;
  }
  return Pick::None;
}

void KeyGiftRule::finish() {
  if (!key_ && !gift_) P::countKeyGift(storedCount() + 1);
}
