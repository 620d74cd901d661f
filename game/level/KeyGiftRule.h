#pragma once
// The pity rule for chest keys and gifts on one track build: at most one key and one gift, the
// first one growing likelier with every build that got none ("countKeyGift"), and certain on the
// fourth build in a row. Draws come from the shared generator, in module order.
#include "platform/core/Random.h"

class KeyGiftRule {
public:
  enum class Pick { None, Key, Gift };

  // What to place on the next module that has an item anchor.
  Pick next(pf::Rng& rnd);
  // End of the build: one more build without a pickup, when none was placed.
  void finish();

  // The rule's thresholds, for draws r in [0, 100). The first pickup of a build is placed
  // when firstPlaced holds (certain after three builds without one), and is the gift when
  // its second draw gives firstIsGift, the key otherwise. After a key, the gift follows
  // when giftAfterKey holds.
  static bool firstPlaced(int r, int countKeyGift, int perKeyAndGift);
  static bool firstIsGift(int r2) { return r2 < 51; }
  static bool giftAfterKey(int r, int countKeyGift, int perOnlyKeyOrGift);

  bool keyPlaced() const { return key_; }
  bool giftPlaced() const { return gift_; }

private:
  bool key_ = false;
  bool gift_ = false;
};
