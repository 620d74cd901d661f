#include "crowd/FinalBonusCtr.h"

#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AllyGrowUp.h"
#include "crowd/AllyTroopAnimator.h"
#include "crowd/AudioManager.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/ChestBonusController.h"
#include "crowd/Haptics.h"
#include "crowd/PendingHooks.h"
#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "game/Utilities.h"
#include "game/level/LevelController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <fmt/format.h>

namespace {

pf::Animator* animatorOf(pf::GameObject& member) {
  auto* troop = member.getComponent<AllyTroopAnimator>();
  return troop ? troop->animator() : nullptr;
}

void setSpeed(pf::GameObject& member, float speed) {
  if (auto* troop = member.getComponent<AllyTroopAnimator>()) troop->SetSpeed(speed);
}

CameraController* camera() {
  GameMaster* gm = GameMaster::Instance;
  return gm ? gm->cameraController.get() : nullptr;
}

}  // namespace

void FinalBonusCtr::awake() {
  // The newest bonus area answers; its scene closing (which runs no onDestroy) clears the slot.
  Instance = nullptr;
  pf::claimInstance(Instance, this);
}

void FinalBonusCtr::onDestroy() {
  // A newer instance may already have claimed the pointer in its awake(); clearing it
  // unconditionally would lose that one.
  if (Instance == this) Instance = nullptr;
}

pf::GameObject* FinalBonusCtr::lead() const { return scene().get(player); }

void FinalBonusCtr::DeployAlly(pf::GameObject* /*_player*/) {
  if (deployed) return;
  deployed = true;
  if (GameMaster* gm = GameMaster::Instance) {
    gm->endgameStates = ENDGAME_STATES::DEPLOYMENT_STARTED;
    gm->gameStates = GAME_STATES::ENDGAME;
  }

  alliesCrowd.clear();
  std::vector<pf::GameObject*> members;
  AlliesController* crowd = AlliesController::Instance;
  if (crowd) {
    crowd->ReachEnd();
    members = crowd->AlliesCrowd();
    for (pf::GameObject* m : members) alliesCrowd.emplace_back(m->getComponent<BaseEnemyObj>());
    pf::GameObject* centre = crowd->CenterChar();
    if (!centre) centre = crowd->MainChar();
    if (!centre && !members.empty()) centre = members.front();
    player = centre ? centre->ref() : pf::ObjectRef{};
  }

  const pf::GameObject* anchor = scene().get(deployingAnchorAlly);
  const float stopZ = anchor ? anchor->transform().position().z : transform().position().z;
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  for (pf::GameObject* m : members) {
    setSpeed(*m, 1.0f);
    if (tweens) {
      tweens->move(*m, {.to = {0.0f, 0.0f, stopZ}, .axes = pf::AxisZ, .durationSec = LINE_UP_SEC,
                        .ease = pf::Ease::Linear});
    }
    m->transform().setRotation(glm::quat(1, 0, 0, 0));
  }
  if (CameraController* cam = camera()) cam->ShottingGateScene();

  if (!lead()) {
    // Nobody to run at the chest: the bonus is still paid and the level still ends.
    pf::log::warn("checkplay: final bonus reached with no crowd member; bursting the chest at once");
    DestroyChest();
    return;
  }
  startSequence(OnDestroyChest());
}

pf::Sequence FinalBonusCtr::OnDestroyChest() {
  // Matches the length of the line-up tween, so the jumps begin from the stop line.
  co_await pf::waitSeconds(LINE_UP_SEC);
  if (pf::GameObject* p = lead()) GroupUp(*p);
}

void FinalBonusCtr::GroupUp(pf::GameObject& lead) {
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  const pf::GameObject* anchor = scene().get(chestAnchor);
  // Without an anchor the lead "runs" to its own position: the tween still takes its second, and
  // its completion still leads to punch.
  const glm::vec3 chestAt = anchor ? anchor->transform().position() : lead.transform().position();
  const glm::vec3 landing = lead.transform().position() + glm::vec3(0.0f, 0.0f, 5.0f);
  const pf::ObjectRef leadRef = lead.ref();
  for (const pf::Ref<BaseEnemyObj>& rec : alliesCrowd) {
    if (!rec) continue;
    pf::GameObject& m = rec->gameObject();
    if (&m == &lead) continue;
    if (pf::Animator* a = animatorOf(m)) a->crossFade("Flip", 0.1f);
    if (!tweens) continue;
    const pf::ObjectRef memberRef = m.ref();
    pf::Scene* sc = &scene();
    // Jumps last 0.5 to 0.7 s against the lead's 1 s run, so the members are down and hidden
    // before the punch. Each landing calls SetGrowUp once on a lead that has AllyGrowUp: a crowd
    // of 10 gives nine calls.
    tweens->jump(m, {.to = landing,
                     .power = 4.0f,
                     .count = 1,
                     .durationSec = pf::sharedRandom().rangeFloat(0.5f, 0.7f),
                     .ease = pf::Ease::Linear,
                     .onStart = [sc, memberRef, chestAt] {
                       if (pf::GameObject* o = sc->get(memberRef)) o->transform().lookAt(chestAt);
                     },
                     .onComplete = [sc, memberRef, leadRef] {
                       if (pf::GameObject* o = sc->get(memberRef)) o->setActive(false);
                       if (pf::GameObject* l = sc->get(leadRef))
                         if (auto* grow = l->getComponent<AllyGrowUp>()) grow->SetGrowUp();
                     }});
  }

  setSpeed(lead, 2.0f);
  // With no tween system there is no completion callback to wait for, so punch is called directly;
  // otherwise the stage would stop here.
  if (!tweens) {
    punch(lead);
    return;
  }
  // The ref turns empty if this component is destroyed during the run, which a captured raw
  // pointer could not show.
  pf::Ref<FinalBonusCtr> self(this);
  tweens->move(lead, {.to = chestAt, .durationSec = RUN_TO_CHEST_SEC, .ease = pf::Ease::Linear,
                      .onComplete = [self, leadRef] {
                        if (!self) return;
                        if (pf::GameObject* l = self->scene().get(leadRef)) self->punch(*l);
                      }});
}

void FinalBonusCtr::punch(pf::GameObject& lead) {
  if (auto* troop = lead.getComponent<AllyTroopAnimator>()) troop->ActiveGloves();
  if (pf::Animator* a = animatorOf(lead)) {
    a->setBool("fight", true);
    a->crossFade("BonusHit", 0.1f);
  }
  // Relative: the 7 is added to the z where the run ended, so a lead at z = 130 finishes at 137.
  // InQuart covers most of that distance late in the half second.
  if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene()))
    tweens->move(lead, {.to = {0.0f, 0.0f, PUNCH_DISTANCE}, .relative = true, .durationSec = PUNCH_SEC,
                        .ease = pf::Ease::InQuart});
  // Started with the punch, whether or not the clip will send its event. If the event comes first,
  // chestDestroyed is set and the timer ends without doing anything.
  startSequence(burstFallback());
}

pf::Sequence FinalBonusCtr::burstFallback() {
  co_await pf::waitSeconds(BURST_FALLBACK_SEC);
  if (!chestDestroyed) {
    pf::log::warn("checkplay: the punch never reached the chest; bursting it now");
    DestroyChest();
  }
}

void FinalBonusCtr::DestroyChest() {
  if (chestDestroyed) return;
  // Set before the sequence starts, so a second call while the burst is still playing returns
  // above.
  chestDestroyed = true;
  startSequence(destroyChestSequence());
}

void FinalBonusCtr::payOutcome() {
  // The chest's gold, the end of the bonus level and what its end panel will pay are one
  // outcome, committed at the burst: a kill or a closed window later cannot keep the gold and
  // replay the level for it, nor lose the panel's payout. A transaction held across the
  // frames of the count would instead take in every other write of those seconds and, ended
  // by the scene's teardown, commit half of the outcome on a store that may be gone.
  PlayerPrefsUtil::Transaction tx;
  PlayerStats* stats = PlayerStats::Instance;
  if (stats) {
    stats->AddCoins(BONUS_GOLD, "BoxLevelBonus1", false);
  } else {
    GameRes::AddGold(BONUS_GOLD, "BoxLevelBonus1", false, 0);
  }
  if (LevelController* level = LevelController::Instance) level->FinishBonus();
  // The end panel's own sum (UIController::OpenEndGamePanel), owed until it pays.
  const int coin = stats ? stats->playerCoinHavest.value
                         : Stats::at(StatKind::CoinHavest, PlayerPrefsUtil::CoinHavestLevel()).value;
  const UIController::Reward r = UIController::endGameReward(true, true, GameRes::Level(), coin);
  PlayerStats::OweEndReward(r.bonus + r.havest);
  bonusFinished = true;
}

pf::Sequence FinalBonusCtr::destroyChestSequence() {
  payOutcome();
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
  if (chest) chest->ChestDestroy();
  haptics::Vibrate(VibrateKind::Vib_Max);
  if (explosion) explosion->play();
  if (nova) nova->play();
  AudioManager::PlayOneShotIfAny("Explosion1", 1.0f);
  AudioManager::PlayOneShotIfAny("CoinDrop", 0.7f);
  startSequence(MoneyCount());
  co_await pf::waitSeconds(1.0f);

  if (pf::GameObject* p = lead()) {
    if (pf::Animator* a = animatorOf(*p)) a->setBool("fight", false);
    if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene())) {
      const pf::ObjectRef leadRef = p->ref();
      pf::Scene* sc = &scene();
      const int dance = pf::sharedRandom().rangeInt(1, 3);
      tweens->rotate(*p, {.to = {0.0f, 180.0f, 0.0f}, .durationSec = Utilities::ENDGAME_AIMING_TIME,
                          .onComplete = [sc, leadRef, dance] {
                            pf::GameObject* l = sc->get(leadRef);
                            if (pf::Animator* a = l ? animatorOf(*l) : nullptr)
                              a->crossFade("Dance" + std::to_string(dance), 0.1f);
                          }});
    }
  }
  if (CameraController* cam = camera()) cam->RecordWinningScene();
  AudioManager::PlayOneShotIfAny("WinningBonus", 1.0f);
  co_await pf::waitSeconds(2.0f);
  // At a low frame rate the count (a step a frame) can outlast the wait.
  while (moneyCount < BONUS_GOLD) co_await pf::nextFrame();
  startSequence(OpenUI(END_PLACEMENT));
}

pf::Sequence FinalBonusCtr::MoneyCount() {
  // One step a frame, so the count takes 60 frames at any frame rate and shows exactly 300.
  // The gold itself was stored whole at the burst: the coin text counts it in.
  while (moneyCount < BONUS_GOLD) {
    moneyCount += GOLD_PER_STEP;
    ++moneySteps;
    if (PlayerStats* stats = PlayerStats::Instance)
      if (stats->links.coinDisplay) stats->links.coinDisplay(GameRes::Gold() - (BONUS_GOLD - moneyCount));
    co_await pf::nextFrame();
  }
}

// The placement is taken by value because a coroutine keeps its own copy across waits; a reference
// to the caller's temporary would dangle after the first one.
pf::Sequence FinalBonusCtr::OpenUI(std::string where) {
  GameRes::endLevel();
  // Read after endLevel(); one less than the current number goes to the log and the ad as the
  // finished level.
  const int finished = GameRes::Level() - 1;
  if (hooks.logLevel) hooks.logLevel(finished);
  co_await pf::waitSeconds(3.0f);

  bool shown = false;
  if (AdsHelper* ads = AdsHelper::Instance) {
    pf::Ref<FinalBonusCtr> self(this);
    // The panel waits for an ending state only if showFull returned true; on false, or without an
    // ads helper, it opens straight away below.
    shown = ads->showFull(false, finished, where, true, [self](AD_State s) {
      if (self && isFullShowOver(s)) self->openEndPanel();
    });
  }
  if (!shown) openEndPanel();
}

void FinalBonusCtr::openEndPanel() {
  // An interstitial may report more than one ending state; the panel (and its payout) once.
  if (panelOpened) return;
  panelOpened = true;
  if (UIController* ui = UIController::Instance) ui->OpenEndGamePanel(true, true);
}

namespace bonusHooks {
// The chest belongs to the scene's bonus area, whichever character's clip struck it.
void DestroyChest(pf::Component&) {
  if (FinalBonusCtr* bonus = FinalBonusCtr::Instance) bonus->DestroyChest();
}
}  // namespace bonusHooks
