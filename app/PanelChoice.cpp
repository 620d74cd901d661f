/*
 * Picks the next button for an automatic player among laid-out widgets and remembers how it
 * answered each ad offer. choosePanelButton ranks the usable buttons and asks AdChoices::takes
 * about ad buttons; the answer is stored by object reference, so repeated calls agree while the
 * button stays on screen. Choosing a button does not mark it: the caller reports the tap through
 * AdChoices::tapped, and until then the same ad button can win again.
 */
#include "app/PanelChoice.h"

#include "ads/AdsOverlay.h"
#include "game/ButtonController.h"
#include "game/ChestPanel.h"
#include "game/UIController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace app {

namespace {

bool onScreen(const pf::Scene& scene, pf::ObjectRef r) {
  const pf::GameObject* o = scene.get(r);
  // A reference that no longer resolves counts as off screen, so offers for destroyed buttons are
  // dropped too.
  return o && o->activeInHierarchy();
}

}  // namespace

const char* adPolicyName(AdPolicy p) {
  switch (p) {
    case AdPolicy::None: return "none";
    case AdPolicy::All: return "all";
    case AdPolicy::Random: return "random";
  }
  return "none";
}

std::optional<AdPolicy> adPolicyNamed(const std::string& name) {
  for (AdPolicy p : {AdPolicy::None, AdPolicy::All, AdPolicy::Random})
    if (name == adPolicyName(p)) return p;
  return std::nullopt;
}

bool AdChoices::takes(const pf::Scene& scene, const pf::GameObject& button) {
  // Forget the buttons gone from the screen: shown again, they are a new offer.
  std::erase_if(offers_, [&](const Offer& o) { return !onScreen(scene, o.button); });
  // A known offer returns here, before the policy is consulted, so Random draws its coin once per
  // offer rather than on every call.
  for (const Offer& o : offers_)
    if (o.button == button.ref()) return o.take && !o.tapped;
  bool take = false;
  switch (policy_) {
    case AdPolicy::None: take = false; break;
    case AdPolicy::All: take = true; break;
    case AdPolicy::Random: take = coin_.rangeInt(0, 2) == 1; break;
  }
  offers_.push_back({button.ref(), take, false});
  return take;
}

void AdChoices::tapped(const pf::GameObject& button) {
  for (Offer& o : offers_)
    if (o.button == button.ref()) o.tapped = true;
}

bool inResultPanels(const pf::Scene& scene, const UIController& ui) {
  return onScreen(scene, ui.winPanel) || onScreen(scene, ui.losePanel) || onScreen(scene, ui.bonusGiftPanel) ||
         onScreen(scene, ui.surpriseGift) || onScreen(scene, ui.chestRewardPanel);
}

bool fullScreenAdShown() { return AdsOverlay::Instance && AdsOverlay::Instance->fullScreenShown(); }

const pf::UiNode* choosePanelButton(const pf::Scene& scene, const std::vector<pf::UiNode>& nodes, AdChoices& ads) {
  const pf::UiNode* best = nullptr;
  // 99 also marks an unranked button; the strict comparison below never picks one, and on equal
  // ranks the earlier node stays. Skip (2), Continue (1), TryAgain (3) ends on Continue.
  int bestRank = 99;
  for (const pf::UiNode& n : nodes) {
    const auto* b = n.object->getComponent<ButtonController>();
    if (!b || !b->enabled() || !b->interactable || !n.interactable || !n.object->activeInHierarchy()) continue;
    int rank = 99;
    if (const auto* chest = n.object->getComponent<ChestController>()) {
      // Keys are spent before anything else: they are the room's whole point.
      const auto* room = n.object->getComponentInParent<ChestPanelController>();
      if (chest->canOpen && !chest->opened && room && room->currentkey > 0) rank = 0;
    } else if (b->buttonType == ButtonType::ADs) {
      // "WatchAds", "GetMoreKeys": as the ad policy says.
      if (ads.takes(scene, *n.object)) rank = 0;
    } else if (n.object->name == "Continue") {
      rank = 1;
    } else if (n.object->name == "Skip") {
      rank = 2;
    } else if (n.object->name == "TryAgain") {
      rank = 3;
    }
    if (rank < bestRank) {
      bestRank = rank;
      best = &n;
    }
  }
  // Points into the caller's nodes, so it is valid only while that vector is unchanged.
  return best;
}

glm::vec2 tapPoint(const pf::UiNode& n) {
  // With x from 0 to 100 and a clip from 40 to 200, the visible part is 40 to 100 and the tap
  // lands at 70.
  const glm::vec2 lo = glm::max(n.min, n.clipMin), hi = glm::min(n.max, n.clipMax);
  return (lo + hi) * 0.5f;
}

}  // namespace app
