#pragma once
// FinalBonusCtr: the treasure chest at the end of a bonus track. When the crowd reaches it the
// members line up, jump one by one into the lead character, which grows, runs at the chest and
// smashes it; the chest bursts into coins and 300 gold is counted in on the coin text (5 a frame
// for 60 frames, whatever the frame rate), then the win panel opens after an interstitial. The
// gold, the end of the bonus bookkeeping and the panel's payout are stored at the burst, in one
// transaction. One per bonus area, reached through Instance.
//
// BonusFinalTrigger starts it; the punch clip's "ExplosionChest" event bursts the chest. If
// that event never comes (a model without the event receiver, a clip that never plays), the
// chest bursts by itself a little after the punch, so a bonus level always ends.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {
class GameObject;
class ParticleSystem;
}  // namespace pf
class BaseEnemyObj;
class ChestBonusController;

class FinalBonusCtr : public pf::Component {
public:
  static inline FinalBonusCtr* Instance = nullptr;

  struct Hooks {
    // The backend level log for the finished level: status EndBonus, mode "bonus".
    std::function<void(int finishedLevel)> logLevel;
  };
  static inline Hooks hooks;

  static constexpr int BONUS_GOLD = 300;
  static constexpr int GOLD_PER_STEP = 5;
  static constexpr float LINE_UP_SEC = 1.5f;
  static constexpr float RUN_TO_CHEST_SEC = 1.0f;
  static constexpr float PUNCH_SEC = 0.5f;
  static constexpr float PUNCH_DISTANCE = 7.0f;
  // How long after the punch starts the chest bursts by itself if the clip never says so.
  static constexpr float BURST_FALLBACK_SEC = 2.0f;
  static constexpr const char* END_PLACEMENT = "EndBonus";

  pf::Ref<ChestBonusController> chest;
  pf::ObjectRef deployingAnchorAlly;  // its forward coordinate is where the crowd stops
  pf::ObjectRef chestAnchor;          // where the lead character runs before the punch
  float rowSizeAlly = 8.0f;           // row width for lining up; unused
  pf::Ref<pf::ParticleSystem> explosion, nova;
  std::vector<pf::Ref<BaseEnemyObj>> alliesCrowd;  // the crowd at arrival
  pf::ObjectRef player;                            // the lead character

  // Progress, read by the flow and by tests.
  bool deployed = false;
  bool chestDestroyed = false;
  int moneyCount = 0;   // gold counted in so far
  int moneySteps = 0;   // frames that paid
  bool bonusFinished = false;
  bool panelOpened = false;

  // The crowd reached the trigger: starts the stage (the argument is not used; the lead
  // character is the crowd's centre member).
  void DeployAlly(pf::GameObject* _player);
  // The chest-burst sequence; the punch's "ExplosionChest" event calls it. Runs once.
  void DestroyChest();

  void awake() override;
  void onDestroy() override;

private:
  pf::Sequence OnDestroyChest();
  void GroupUp(pf::GameObject& lead);
  void punch(pf::GameObject& lead);
  pf::Sequence burstFallback();
  pf::Sequence destroyChestSequence();
  pf::Sequence MoneyCount();
  void payOutcome();
  pf::Sequence OpenUI(std::string where);
  void openEndPanel();
  pf::GameObject* lead() const;
};
