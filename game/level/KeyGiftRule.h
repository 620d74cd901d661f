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

  bool keyPlaced() const { return key_; }
  bool giftPlaced() const { return gift_; }

private:
  bool key_ = false;
  bool gift_ = false;
};
