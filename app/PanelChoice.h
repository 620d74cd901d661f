#pragma once
// The automatic player's choices between levels, shared by the headless session
// (LevelSession) and the window's bot (BotDriver) so both go through the result panels alike:
// which rewarded offers it takes (AdChoices) and which panel button it taps next
// (choosePanelButton): a chest while the room holds keys, an ad button the policy takes,
// then "Continue", "Skip" or "TryAgain", whichever the panel offers.
#include "platform/core/Random.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UIController;
namespace pf {
class GameObject;
class Scene;
}  // namespace pf

namespace app {

// What the player does with a rewarded offer shown as a button (an ad button, a free upgrade):
// never takes it, always does, or tosses a coin (seeded, so a run repeats).
enum class AdPolicy { None, All, Random };

const char* adPolicyName(AdPolicy p);
std::optional<AdPolicy> adPolicyNamed(const std::string& name);

// The player's answers to the ad buttons it meets: each offer decided once while it is shown
// and tapped at most once, so an offer that brings no ad is not tapped for ever; shown again
// later, it is a new offer.
class AdChoices {
public:
  explicit AdChoices(AdPolicy policy = AdPolicy::None, uint32_t seed = 1) : policy_(policy), coin_(seed) {}
  AdPolicy policy() const { return policy_; }
  // Whether the player takes this offer now (false once it was tapped).
  bool takes(const pf::Scene& scene, const pf::GameObject& button);
  void tapped(const pf::GameObject& button);
  void forget() { offers_.clear(); }  // a new level's panels are new offers

private:
  struct Offer {
    pf::ObjectRef button;
    bool take = false, tapped = false;
  };
  AdPolicy policy_;
  pf::Rng coin_;
  std::vector<Offer> offers_;
};

// True while a result panel, a gift panel or the chest room is on screen.
bool inResultPanels(const pf::Scene& scene, const UIController& ui);
// True while a full-screen ad covers the game: taps wait for it to close.
bool fullScreenAdShown();

// The button of the result panels the player taps next among the laid-out widgets, or null
// when none is offered yet (a panel still fading in, a chest still appearing).
const pf::UiNode* choosePanelButton(const pf::Scene& scene, const std::vector<pf::UiNode>& nodes, AdChoices& ads);

// Where a finger taps a widget: the middle of the part of it that is drawn (a mask may cut it).
glm::vec2 tapPoint(const pf::UiNode& n);

}  // namespace app
