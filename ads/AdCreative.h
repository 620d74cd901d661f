#pragma once
// The simulated networks' creatives, drawn as the house ads a player would meet: the game's
// own art (its chest picture, its panel and button pictures), a title, a line of pitch and a
// call to action, in the player's language. The network's name appears only in small print.
#include "platform/scene/ObjectRef.h"

#include <string>

namespace pf {
class GameObject;
}

namespace adcreative {

// Texts that change while the creative is up; the rest is set when the language changes.
struct Texts {
  pf::ObjectRef smallPrint;  // "Ad · network"
  pf::ObjectRef title, tagline, action;
};

// A horizontal strip (the top banner) filling `strip`, whatever its height.
Texts buildBanner(pf::GameObject& strip);
// The card in the middle of a full-screen ad.
Texts buildCard(pf::GameObject& card);
// The native ad: a compact card filling `box`.
Texts buildNative(pf::GameObject& box);

// Fills the creative's texts in the current language, `network` in the small print.
void fill(pf::GameObject& root, const Texts& t, const std::string& network);

}  // namespace adcreative
