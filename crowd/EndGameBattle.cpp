/*
 * Runs the end battle, from the crowd fusing into one fighter to the result panel. PreBattle sets
 * up both strengths and starts two parallel sequences: DeployBattle brings the fighter in,
 * StartBattle switches cameras and opens the fight. Taps only open a time window; update turns it
 * into punches, and damage falls later, when SendDamageToEnemy or SendDamageToPlayer is called.
 * CheckBattleState then settles the outcome: a loss goes straight to EndGame, a win first throws
 * the boss along the row of score planes. Objects may vanish during the waits, so sequences and
 * callbacks look them up again, and one-time flags keep steps from running twice.
 */
#include "crowd/EndGameBattle.h"

#include "crowd/AlliesController.h"
#include "crowd/AllyAnimationEvent.h"
#include "crowd/AllyGrowUp.h"
#include "crowd/AllyTroopAnimator.h"
#include "crowd/AudioManager.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/BattlePanel.h"
#include "crowd/BossController.h"
#include "crowd/PendingHooks.h"
#include "crowd/PlaneScore.h"
#include "crowd/PoolStuff.h"
#include "ads/AdsHelper.h"
#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/anim/Animator.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using P = PlayerPrefsUtil;

namespace {

// The player's stat values: the live stats when the scene has them, else the stored levels.
struct StatValues {
  // Both returns in statValues fill this by position, and the members are all int: a changed order
  // here would still compile and silently swap values.
  int attack, health, coinValue, coinLevel;
};
StatValues statValues() {
  if (const PlayerStats* s = PlayerStats::Instance)
    return {s->playerATK.value, s->playerHP.value, s->playerCoinHavest.value, s->playerCoinHavest.level};
  const Stats atk = Stats::at(StatKind::Attack, P::ATKLevel());
  // The Defence stat supplies the health value; the live branch takes the same figure from
  // playerHP.
  const Stats hp = Stats::at(StatKind::Defence, P::DEFLevel());
  const Stats coin = Stats::at(StatKind::CoinHavest, P::CoinHavestLevel());
  return {atk.value, hp.value, coin.value, coin.level};
}

// Drops the height so that distances are measured along the ground: (3, 7, 4) becomes (3, 0, 4),
// of length 5.
glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace

// ---- the arena's life --------------------------------------------------------------------

void EndGameBattle::onEnable() {
  // The arena starts with its own camera off; StartBattle turns it on once the main camera has
  // been switched off.
  setBattleCameraOn(false);
  battleState = BattleState::None;
  isFinish = false;
  GenScorePlane();
}

void EndGameBattle::onDisable() {
  // The time scale belongs to the scene and would outlive the arena, so a slow motion cut short by
  // disabling must be undone here.
  restoreTime();
  releasePlanes();
}

void EndGameBattle::restoreTime() {
  // This guard lets update call the function on each normal frame without touching a time scale
  // set by someone else. Clearing slowMotionTime as well keeps an interrupted slow motion from
  // resuming when the arena is enabled again.
  if (!slowApplied_) return;
  slowApplied_ = false;
  slowMotionTime = 0.0f;
  scene().time().timeScale = 1.0f;
  scene().time().fixedDeltaTime = PHYSICS_STEP;
}

void EndGameBattle::GenScorePlane() {
  // Gives back the arena's own row first, so a second call replaces the planes instead of laying
  // another row over them.
  releasePlanes();
  // Only the first and last colours count; entries between them are not read. With no colours both
  // ends are white, with one the row has a single colour.
  const glm::vec4 first = color.empty() ? glm::vec4(1.0f) : color.front();
  const glm::vec4 last = color.empty() ? glm::vec4(1.0f) : color.back();
  const int coinValue = statValues().coinValue;
  const float arenaZ = transform().position().z;
  PoolStuff* pool = PoolStuff::Instance;
  if (!pool) {
    pf::log::warn("mylog: no score-plane pool; the arena has no planes");
    return;
  }
  // A rebuilt level lays its arena before the old one is gone (its destroy is deferred to the
  // end of the frame): take back the planes the leaving arena still holds, so the row is made
  // from the pool rather than from new planes.
  for (PlaneScore* p : std::vector<PlaneScore*>(pool->planeUse)) {
    // The loop runs over a copy of planeUse, so DeSpawn may change the pool's list meanwhile. A
    // plane whose owner is already gone counts as free too.
    const EndGameBattle* owner = p->batlleEndGame.get();
    if (!owner || owner->gameObject().isPendingDestroy()) pool->DeSpawn(*p);
  }
  listPlane.reserve(battleRules::PLANE_COUNT);
  for (int j = 0; j < battleRules::PLANE_COUNT; ++j) {
    PlaneScore* p = pool->SpawnPlane({0.0f, 0.0f, battleRules::planeZ(arenaZ, j)}, glm::vec3(0.0f));
    // If the pool yields no plane the row stays shorter than PLANE_COUNT. Later code must go by
    // listPlane.size(), as throwBoss does.
    if (!p) break;
    p->gameObject().setActive(true);
    p->index = j;
    p->SetScore(battleRules::planeScore(j, coinValue));
    const float t = battleRules::planeColourT(j);
    // Linear blend between the end colours: with a channel at 0.2 in the first and 1.0 in the
    // last, t = 0.5 gives 0.6.
    p->Init(*this, first + (last - first) * t);
    listPlane.emplace_back(p);
  }
}

void EndGameBattle::releasePlanes() {
  PoolStuff* pool = PoolStuff::Instance;
  for (auto& r : listPlane)
    if (PlaneScore* p = r.get()) {
      if (p->batlleEndGame.get() != this) continue;  // already taken back for a newer arena
      // Without a pool there is nowhere to return the plane, so it is only hidden.
      if (pool)
        pool->DeSpawn(*p);
      else
        p->gameObject().setActive(false);
    }
  listPlane.clear();
}

// ---- entry and set-up --------------------------------------------------------------------

void EndGameBattle::PreBattle(pf::GameObject* /*unused: the fighter is the crowd's centre*/) {
  // The entry may be triggered more than once; a second run would add another pair of sequences
  // and reset the fight.
  if (battleStarted_) return;
  battleStarted_ = true;
  GameMaster* gm = GameMaster::Instance;
  if (gm) {
    gm->gameStates = GAME_STATES::ENDGAME;
    gm->endgameStates = ENDGAME_STATES::PRE_BATTLE;
    cameraController = gm->cameraController;
  }
  AlliesController* crowd = AlliesController::Instance;
  if (crowd) crowd->ReachEnd();
  pf::GameObject* centre = crowd ? crowd->CenterChar() : nullptr;
  // With no crowd or no centre the fighter stays null. DeployBattle then stops early, and update
  // sees a started battle without a fighter and ends it as lost.
  player = centre ? centre->getComponent<BaseEnemyObj>() : nullptr;
  // Both punch conditions start open, but taps still do nothing until StartBattle sets the Battle
  // state.
  canAttack = canDoCombo = true;

  if (BossController* boss = enemy.get())
    if (pf::Animator* a = boss->animator()) a->crossFade("Idle", 0.1f);
  if (AudioManager* audio = AudioManager::Instance) audio->Play("BattleCrowd", false);
  showTutorial(false);

  // Members are kept as references to resolve later, not as pointers, since some may be gone by
  // the time TranformAlly and its callbacks reach them.
  listAlly.clear();
  if (crowd)
    for (pf::GameObject* m : crowd->AlliesCrowd()) listAlly.push_back(m->ref());
  if (BattlePanel* panel = BattlePanel::Instance)
    if (pf::UIButton* btn = panel->attackBtn.get()) {
      btn->gameObject().setActive(false);  // shown once a punch can land (update)
      // The button belongs to the shared panel, not to this arena. Without this, listeners from an
      // earlier battle would stay on it beside the new one.
      btn->removeAllListeners();
      pf::Ref<EndGameBattle> self(this);
      btn->addListener([self] {
        if (EndGameBattle* b = self.get()) b->PlayerAttack();
      });
    }
  if (UIController* ui = UIController::Instance) ui->OpenBattleUI();

  // Has to come before the sequences: they use the gathered share and the two health values set
  // here.
  SetUpFightScene();
  startSequence(DeployBattle());
  startSequence(StartBattle());
}

void EndGameBattle::SetUpFightScene() {
  const int level = GameRes::Level();
  // A usable stored pair is taken over unchanged, so the boss keeps its strength between battles
  // as long as the pair stays saved. Damage of zero or less means none is stored yet and is
  // replaced without a warning; a positive damage in an unusable pair is logged first.
  int d = P::maxCurrentDamageEnemy();
  int h = P::maxCurrentHealthEnemy();
  const bool fresh = d <= 0;
  if (!fresh && !battleRules::storedBossUsable(d, h))
    pf::log::warn("mylog: stored boss damage {} / health {} is damaged; the boss is set up anew", d, h);
  if (!battleRules::storedBossUsable(d, h)) {
    const battleRules::BossStrength b = battleRules::bossFor(level, P::EnemyLevelAttack(), P::EnemyLevelHealth());
    d = b.damage;
    h = b.health;
    P::Transaction tx;  // one boss: a kill between the two would leave half of it saved
    P::maxCurrentDamageEnemy(d);
    P::maxCurrentHealthEnemy(h);
  }
  bossDamage = d;

  // Without a crowd the fighter counts as one member. The test below is written as !(total > 0) so
  // that a NaN also takes the logged branch.
  const float members = AlliesController::Instance ? static_cast<float>(AlliesController::Instance->memberCount()) : 1.0f;
  const float total = GameMaster::Instance ? GameMaster::Instance->neutralsOnTrack() : 0.0f;
  if (!(total > 0.0f)) pf::log::info("mylog: no neutral characters on this track; the fighter counts as fully gathered");
  gatheredShare = battleRules::gatheredShare(members, total);
  const StatValues stats = statValues();
  const battleRules::FighterStrength f = battleRules::fighterFor(gatheredShare, stats.attack, stats.health);
  maxPlayerDamage = f.damage;
  // The current values go onto the boss and the fighter themselves, which the hits then lower;
  // this object keeps the starting figures.
  if (BossController* boss = enemy.get()) boss->currentHP = static_cast<float>(h);
  if (BaseEnemyObj* p = player.get()) p->blood = static_cast<float>(f.health);

  pf::log::info("mylog {}", gatheredShare);
  maxHpEnemy = static_cast<float>(h);
  maxHpPlayer = static_cast<float>(f.health);
  pf::log::info("mylog: PHP={}", f.health);
  pf::log::info("mylog: PPower={}", maxPlayerDamage);
}

// ---- deployment: the crowd fuses into the fighter ----------------------------------------

pf::GameObject* EndGameBattle::fighter() const {
  const BaseEnemyObj* p = player.get();
  return p ? &p->gameObject() : nullptr;
}

pf::Animator* EndGameBattle::fighterAnimator() const {
  pf::GameObject* f = fighter();
  if (!f) return nullptr;
  // The troop animator's own choice wins; the search through the children is only the fallback
  // when that component or its animator is absent.
  if (auto* troop = f->getComponent<AllyTroopAnimator>())
    if (pf::Animator* a = troop->animator()) return a;
  return f->getComponentInChildren<pf::Animator>(true);
}

pf::Sequence EndGameBattle::DeployBattle() {
  co_await pf::nextFrame();
  // Looked up after the wait, as the fighter may have died in that frame. Leaving here also skips
  // the maximum health values, so the bars have nothing to divide by.
  pf::GameObject* f = fighter();
  if (!f) {
    pf::log::warn("mylog: the battle has no fighter");
    co_return;
  }
  // The animation events are given this object, which is what the battleHooks functions at the end
  // take to find the battle again.
  if (auto* ev = f->getComponentInChildren<AllyAnimationEvent>(true)) ev->Init(gameObject());
  if (BossController* boss = enemy.get()) boss->Init(*this);

  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  pf::GameObject* h = scene().get(henshin);
  pf::GameObject* anchor = scene().get(playerAnchor);
  // Missing markers do not stop the deployment: without henshin the first leg ends where the
  // fighter stands, without an anchor the second ends at the first leg's goal.
  const glm::vec3 henshinPos = h ? h->transform().position() : f->transform().position();
  const glm::vec3 anchorPos = anchor ? anchor->transform().position() : henshinPos;
  pf::Ref<EndGameBattle> self(this);
  if (tweens) {
    // Two legs of 1.5 s bring the fighter in after about 3 s. StartBattle opens the fight after 2
    // + 1.5 = 3.5 s, so lengthening a leg by more than half a second would let the fight begin
    // before the fighter has arrived.
    tweens->move(*f, {.to = henshinPos,
                      .durationSec = 1.5f,
                      .ease = pf::Ease::Linear,
                      .onComplete = [self, tweens, anchorPos] {
                        // The arena or the fighter may be gone when the first leg ends; the chain
                        // then simply stops and fighterArrived is not called.
                        EndGameBattle* b = self.get();
                        pf::GameObject* fo = b ? b->fighter() : nullptr;
                        if (!fo) return;
                        tweens->move(*fo, {.to = anchorPos,
                                           .durationSec = 1.5f,
                                           .ease = pf::Ease::Linear,
                                           .onComplete = [self] {
                                             if (EndGameBattle* bb = self.get()) bb->fighterArrived();
                                           }});
                      }});
    tweens->rotate(*f, {.to = glm::vec3(0.0f), .durationSec = 2.5f});
  } else {
    f->transform().setPosition(anchorPos);
    fighterArrived();
  }

  if (pf::VirtualCamera* cam = mainCamera()) {
    // The camera must stop following first, or its target would pull it away from the move below.
    cam->follow = {};
    const glm::vec3 p = cam->transform().position();
    if (tweens)
      tweens->move(cam->gameObject(), {.to = {0.0f, p.y + 5.0f, p.z + 25.0f}, .durationSec = 2.0f, .ease = pf::Ease::Linear});
  }

  TranformAlly(*f);
  // Taken before any hit can land, since damage needs the Battle state. They are the divisors of
  // the health bars in update.
  enemyMaxHP = bossHealth();
  playerMaxHP = fighterHealth();
}

void EndGameBattle::fighterArrived() {
  pf::GameObject* f = fighter();
  if (!f) return;
  if (pf::Animator* a = fighterAnimator()) a->setBool("fight", true);
  if (auto* grow = f->getComponent<AllyGrowUp>()) grow->PlayTranformFx();
  if (auto* troop = f->getComponent<AllyTroopAnimator>()) troop->ActiveGloves();
  // The final size depends on the gathered share. It is set on arrival, after the merging members
  // have made the fighter grow on its way.
  if (auto* grow = f->getComponent<AllyGrowUp>()) grow->SetScale(gatheredShare);
  if (pf::ParticleSystem* fx = lightingStrike.get()) fx->play();
  // The outfit the player wears goes on the fighter's head (none for "head0" or an unknown one).
  if (BaseEnemyObj* p = player.get()) p->EquipSkin(P::CurrentItemOutfit());
}

void EndGameBattle::TranformAlly(pf::GameObject& fighterObj) {
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  pf::GameObject* h = scene().get(henshin);
  const float henshinZ = h ? h->transform().position().z : fighterObj.transform().position().z;
  pf::Ref<EndGameBattle> self(this);
  for (pf::ObjectRef ref : listAlly) {
    pf::GameObject* m = scene().get(ref);
    if (!m) continue;
    // glm's constructor takes w first, so these four numbers mean no rotation.
    m->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (m == &fighterObj) continue;
    // Parts the crowd around the middle: x = 1.2 goes to 3.2 and x = -0.8 to -2.8, while a member
    // within 0.5 of the centre gets a random place between -1 and 1. The random duration keeps
    // them from arriving all at once.
    const float x = m->transform().localPosition.x;
    float tx;
    if (x > 0.5f)
      tx = x + 2.0f;
    else if (x < -0.5f)
      tx = x - 2.0f;
    else
      tx = pf::sharedRandom().rangeFloat(-1.0f, 1.0f);
    const float dur = pf::sharedRandom().rangeFloat(1.5f, 2.0f);
    if (!tweens) {
      if (auto* grow = m->getComponent<AllyGrowUp>()) grow->PlayFXMerge();
      continue;
    }
    tweens->move(*m, {.to = {tx, 0.0f, henshinZ},
                      .space = pf::Space::Local,
                      .durationSec = dur,
                      .ease = pf::Ease::Linear,
                      .onComplete = [self, ref, tweens] {
                        EndGameBattle* b = self.get();
                        pf::GameObject* mem = b ? b->scene().get(ref) : nullptr;
                        pf::GameObject* fo = b ? b->fighter() : nullptr;
                        if (!mem || !fo) return;
                        if (auto* troop = mem->getComponent<AllyTroopAnimator>())
                          if (pf::Animator* a = troop->animator()) a->crossFade("Flip", 0.1f);
                        // The goal is read when the jump starts, 1.5 to 2 s in, while the fighter
                        // is on its second leg; the 5 units put the landing ahead of it. The
                        // members merge after 2 to 2.5 s, before fighterArrived.
                        tweens->jump(*mem, {.to = fo->transform().position() + glm::vec3(0.0f, 0.0f, 5.0f),
                                            .power = 4.0f,
                                            .count = 1,
                                            .durationSec = 0.5f,
                                            .ease = pf::Ease::Linear,
                                            .onComplete = [self, ref] {
                                              EndGameBattle* bb = self.get();
                                              pf::GameObject* mm = bb ? bb->scene().get(ref) : nullptr;
                                              if (!mm) return;
                                              if (auto* grow = mm->getComponent<AllyGrowUp>()) grow->PlayFXMerge();
                                              // Called once for each member that lands, so the
                                              // fighter grows step by step. A member lost on the
                                              // way adds no step.
                                              if (pf::GameObject* ff = bb->fighter())
                                                if (auto* grow = ff->getComponent<AllyGrowUp>()) grow->SetGrowUp();
                                            }});
                      }});
  }
}

// ---- the fight ---------------------------------------------------------------------------

pf::Sequence EndGameBattle::StartBattle() {
  co_await pf::waitSeconds(2.0f);
  setMainCameraOn(false);
  setBattleCameraOn(true);
  AudioManager::PlayOneShotIfAny("BeforeFightBell", 0.7f);
  co_await pf::waitSeconds(1.5f);
  // From here on taps, hits and the boss's loop count; they all test for this state.
  battleState = BattleState::Battle;
  showTutorial(true);
  showAttackButton();
  const bool firstLevel = GameRes::Level() < 2;
  co_await pf::waitSeconds(firstLevel ? 3.0f : 0.5f);
  // On the first level the boss waits for the player's first tap, or these 3 s.
  if (!(firstLevel && enemyCombo != 0)) startBossLoop();
}

void EndGameBattle::startBossLoop() {
  // Both the first tap and StartBattle's wait can lead here. Two running loops would double the
  // boss's attacks.
  if (bossLoopStarted_) return;
  bossLoopStarted_ = true;
  startSequence(HandleEnemy());
}

pf::Sequence EndGameBattle::HandleEnemy() {
  // The loop only plays animations; damage comes through SendDamageToPlayer. The state is tested
  // before each attack, so none begins after the fight is over.
  while (battleState == BattleState::Battle) {
    // Runs 1, 2, 3, 4, 1 and so on. It starts from 0, which also tells StartBattle that the boss
    // has not attacked yet.
    enemyCombo = enemyCombo >= 4 ? 1 : enemyCombo + 1;
    if (BossController* boss = enemy.get())
      if (pf::Animator* a = boss->animator()) a->crossFade("Attack" + std::to_string(enemyCombo), 0.1f);
    co_await pf::waitSeconds(BOSS_BEAT_SEC);
  }
}

// A tap throws no punch itself: it sets the window that update reads. Further taps refill the
// window to COMBO_SEC and do not add up, and a tap is ignored while a punch is under way.
void EndGameBattle::PlayerAttack() {
  if (!canAttack || !canDoCombo || battleState != BattleState::Battle) return;
  if (GameRes::Level() <= 1 && !bossLoopStarted_) startBossLoop();
  comboTime = COMBO_SEC;
  showTutorial(false);
}

void EndGameBattle::update() {
  BossController* boss = enemy.get();
  // The fighter is still a crowd member on its way in: a moving obstacle at the end of the
  // track can kill it, and its death effect removes it. Nobody is left to fight: a lost battle,
  // or the level would wait for ever.
  if (battleStarted_ && !player && !isWin && !endGameStarted_) {
    pf::log::warn("mylog: the fighter is gone; the battle is lost");
    battleState = BattleState::Finish;
    CheckBattleState();  // takes the attack button away
    EndGame(false);
  }
  // 1. A punch starts when the window is open and the last one has landed and is 0.5 s old.
  if (comboTime > 0.0f && canAttack && canDoCombo && battleState == BattleState::Battle && boss) {
    // The damage is stored at the start of the punch and taken off only when SendDamageToEnemy
    // calls ApplyDamage.
    boss->damageToApply = static_cast<float>(maxPlayerDamage);
    attackCombo = attackCombo >= 4 ? 1 : attackCombo + 1;
    std::string state = "Attack" + std::to_string(attackCombo);
    // Chosen by whether this punch will kill: with damage 120, a boss at 100 gets a LastHit
    // animation, one at 130 the next Attack of the cycle.
    if (boss->currentHP <= static_cast<float>(maxPlayerDamage))
      state = "LastHit" + std::to_string(pf::sharedRandom().rangeInt(1, 5));
    pf::log::info("last {}", state);
    if (pf::Animator* a = fighterAnimator()) a->crossFade(state, 0.1f);
    // The two flags reopen separately: SendDamageToEnemy restores canAttack at the landing,
    // DelayCombo ends the spacing. The next punch needs both, so neither a quick animation nor a
    // short timer alone can speed up the fight.
    canAttack = canDoCombo = false;
    invoke("DelayCombo", PUNCH_SPACING_SEC, [this] { DelayCombo(); });
  }
  // 2. The window closes.
  comboTime -= time().deltaTime;
  // Once the window has run out the next punch starts again at Attack1.
  if (comboTime <= 0.0f) attackCombo = 0;
  // 3. The camera rides along with the thrown boss.
  if (isWin && battleState == BattleState::Finish && !isFinish && boss)
    if (pf::VirtualCamera* cam = mainCamera()) {
      // For a boss at (2, 1, 100) the camera goes to (0, 16, 65): x stays on the middle line
      // however far the body drifts sideways.
      const glm::vec3 p = boss->followPosition();
      cam->transform().setPosition({0.0f, p.y + 15.0f, p.z - 35.0f});
      cam->transform().setEulerAngles({30.0f, 0.0f, 0.0f});
    }
  // 4. The health bars, and the attack button while a tap can punch.
  showAttackButton();
  if (battleState != BattleState::Finish) frameFight();
  // The bars keep their last fill once the fighter is gone. Clamping is needed because a final hit
  // can push health below zero: -20 of 120 shows as empty, 30 of 120 as a quarter.
  if (player)
    if (BattlePanel* panel = BattlePanel::Instance) {
      if (pf::UIImage* bar = panel->enemyHPBar.get())
        bar->setFillAmount(enemyMaxHP > 0.0f ? std::clamp(bossHealth() / enemyMaxHP, 0.0f, 1.0f) : 0.0f);
      if (pf::UIImage* bar = panel->playerHPBar.get())
        bar->setFillAmount(playerMaxHP > 0.0f ? std::clamp(fighterHealth() / playerMaxHP, 0.0f, 1.0f) : 0.0f);
    }
  // 5. Slow motion, counted in real time. Only a slow motion this arena began is undone here:
  // the time scale is not the arena's to hold at 1 otherwise (the pause owns it too).
  if (slowMotionTime > 0.0f) {
    slowApplied_ = true;
    scene().time().timeScale = SLOW_TIME_SCALE;
    // The physics step shrinks with the time scale, so the number of steps per real second stays
    // the same and the motion stays smooth.
    scene().time().fixedDeltaTime = PHYSICS_STEP * SLOW_TIME_SCALE;
    // Scaled time would itself run slower here and stretch the slow motion beyond its set length.
    slowMotionTime -= time().unscaledDeltaTime;
  } else {
    restoreTime();
  }
}

// A missing boss reads as zero health, and CheckBattleState takes zero for a win. A missing
// fighter is different: there the pointer is tested, and update handles the loss.
float EndGameBattle::bossHealth() const {
  const BossController* b = enemy.get();
  return b ? b->currentHP : 0.0f;
}

float EndGameBattle::fighterHealth() const {
  const BaseEnemyObj* p = player.get();
  return p ? p->blood : 0.0f;
}

// ---- hits --------------------------------------------------------------------------------

void EndGameBattle::SendDamageToEnemy() {
  BossController* boss = enemy.get();
  if (battleState == BattleState::Battle && boss) {
    // Tested before the damage is applied, with the same comparison update used to pick the last
    // hit; afterwards the health is already lowered.
    if (boss->currentHP <= static_cast<float>(maxPlayerDamage))
      if (pf::VirtualCamera* cam = battleDollyCamera.get()) cam->lookAt = boss->followObj;
    boss->ApplyDamage();
    if (boss->currentHP <= 0.0f) battleState = BattleState::Finish;
    CheckBattleState();
  }
  // Stands outside the test, so a punch that lands after the fight has ended still clears its
  // flag.
  canAttack = true;
}

void EndGameBattle::SendDamageToPlayer() {
  // Whoever reaches zero first decides the fight: that hit sets Finish, and later hits on the
  // fighter are dropped here.
  if (battleState != BattleState::Battle) return;
  if (BaseEnemyObj* p = player.get()) {
    p->blood -= static_cast<float>(bossDamage);
    if (p->blood <= 0.0f) battleState = BattleState::Finish;
  }
  CheckBattleState();
}

void EndGameBattle::DoSlowMotion() {
  // Also drops the pending DelayCombo, so canDoCombo stays false. That blocks further punches even
  // after SendDamageToEnemy sets canAttack again.
  cancelInvoke();
  canAttack = false;
  AudioManager::PlayOneShotIfAny("Punch" + std::to_string(pf::sharedRandom().rangeInt(2, 4)), 1.0f);
  slowMotionTime = 1.0f;
}

void EndGameBattle::CheckBattleState() {
  // Nothing is left to punch: the button goes, the bars stay for the end of the fight.
  if (battleState == BattleState::Finish)
    if (BattlePanel* panel = BattlePanel::Instance)
      if (pf::UIButton* btn = panel->attackBtn.get()) btn->gameObject().setActive(false);
  // The boss is tested first, so a win stands if both are at zero. EndGame is not called in this
  // branch: the result waits until the thrown boss rests on a plane, with RestWatchdog as the
  // limit.
  if (bossHealth() <= 0.0f) {
    if (isWin) return;
    isWin = true;
    setBattleCameraOn(false);
    setMainCameraOn(true);
    // update places this camera by the flying boss, which a follow target would override.
    if (pf::VirtualCamera* cam = mainCamera()) cam->follow = {};
    throwBoss();
    throwKingPiece();
    AudioManager::PlayOneShotIfAny("DeathBoss", 0.7f);
    startSequence(RestWatchdog());
    return;
  }
  BaseEnemyObj* p = player.get();
  if (p && p->blood <= 0.0f) {
    if (endGameStarted_) return;
    isWin = false;
    battleState = BattleState::Finish;
    if (pf::VirtualCamera* cam = battleDollyCamera.get())
      if (pf::GameObject* f = fighter())
        if (auto* ev = f->getComponentInChildren<AllyAnimationEvent>(true)) cam->lookAt = ev->followTaget;
    if (pf::GameObject* f = fighter()) {
      for (pf::Rigidbody* rb : f->getComponentsInChildren<pf::Rigidbody>(true)) {
        // Must precede the velocity, since a kinematic body is not moved by one. The fighter then
        // flies up and back, against the direction of the track.
        rb->setKinematic(false);
        rb->setVelocity({0.0f, 10.0f, -20.0f});
      }
    }
    // A running animator would keep writing the pose over what physics does to the body.
    if (pf::Animator* a = fighterAnimator()) a->setEnabled(false);
    EndGame(false);
  }
}

void EndGameBattle::throwKingPiece() {
  BossController* boss = enemy.get();
  if (!boss || !kingDeathFxTemplate.resolved) return;
  // From the boss's head; the effect throws its own piece, which splashes where it lands.
  const glm::vec3 head = boss->transform().position() + glm::vec3(0.0f, 2.0f * boss->transform().lossyScale().y, 0.0f);
  pf::instantiate(scene(), *kingDeathFxTemplate.resolved, {.position = head, .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
}

void EndGameBattle::throwBoss() {
  BossController* boss = enemy.get();
  if (!boss) return;
  const int coinLevel = statValues().coinLevel;
  const int count = static_cast<int>(listPlane.size());
  // The coin level picks the plane: level 3 aims at index 13. In a row of 20, level 12 would mean
  // 22 and is drawn back to the last plane.
  targetPlaneIndex = battleRules::targetPlane(coinLevel, count);
  if (coinLevel + 10 >= count && count > 0)
    pf::log::info("mylog: plane {} lies beyond the row of {}; the throw aims at the last one", coinLevel + 10, count);
  PlaneScore* target = targetPlaneIndex >= 0 ? listPlane[static_cast<size_t>(targetPlaneIndex)].get() : nullptr;
  const glm::vec3 from = boss->transform().position();
  // With no plane to aim at, the boss is still thrown, 100 units straight ahead.
  const glm::vec3 to = target ? target->transform().position() : from + glm::vec3(0.0f, 0.0f, 100.0f);
  float g = 9.81f;
  // Uses the world's real gravity, as a positive length, so the computed arc ends at the target;
  // 9.81 serves only when no physics world is found.
  if (pf::PhysicsWorld* w = pf::PhysicsWorld::find(scene())) g = glm::length(w->gravity());
  const glm::vec3 v = battleRules::throwVelocity(from, to, g);
  pf::log::info("mylog: boss thrown at plane {} ({:.1f} away)", targetPlaneIndex, glm::length(flat(to - from)));
  boss->Ragdoll(v);
}

pf::Sequence EndGameBattle::RestWatchdog() {
  co_await pf::waitSeconds(MAX_REST_WAIT_SEC);
  // The usual ending may have come during the wait; then there is nothing to do.
  if (isFinish || endGameStarted_) co_return;
  BossController* boss = enemy.get();
  const glm::vec3 at = boss ? boss->followPosition() : transform().position();
  PlaneScore* nearest = nullptr;
  // Starting from the largest float makes the first existing plane the nearest so far. Height is
  // left out of the distance, so a body still in the air is matched to the plane below it.
  float best = std::numeric_limits<float>::max();
  for (auto& r : listPlane)
    if (PlaneScore* p = r.get()) {
      const float d = glm::length(flat(p->transform().position() - at));
      if (d < best) {
        best = d;
        nearest = p;
      }
    }
  pf::log::warn("mylog: the boss has not rested {} s on one plane within {} s; closing on the nearest plane {}",
                PlaneScore::REST_SEC, MAX_REST_WAIT_SEC, nearest ? nearest->index : -1);
  if (nearest) {
    nearest->CloseAsWin();
  } else {
    // With no plane left to close the battle, the win is completed here directly.
    isFinish = true;
    EndGame(true);
  }
}

// ---- the closing sequence ----------------------------------------------------------------

void EndGameBattle::EndGame(bool win) {
  // Several paths lead here, and the first one decides: a later call with the other result is
  // ignored.
  if (endGameStarted_) return;
  endGameStarted_ = true;
  startSequence(EndGameSequence(win));
}

pf::Sequence EndGameBattle::EndGameSequence(bool win) {
  showTutorial(false);
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  GameMaster* gm = GameMaster::Instance;
  if (win) {
    if (pf::GameObject* f = fighter()) f->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    GameRes::endLevel();
    const int level = GameRes::Level();
    // The number is padded to three digits: level 7 gives "level_007_win".
    FIRhelper::logEvent(fmt::format("level_{:03}_win", level));
    if (hooks.logLevel) hooks.logLevel(level, true, "Battle");
    if (gm) gm->OnBattleWon();
    co_await pf::waitSeconds(2.0f);
    if (pf::Animator* a = fighterAnimator()) a->crossFade("Dance" + std::to_string(pf::sharedRandom().rangeInt(1, 3)), 0.1f);
    AudioManager::PlayOneShotIfAny("CrowdCheer", 0.7f);
    if (pf::VirtualCamera* cam = mainCamera(); cam && tweens)
      if (pf::GameObject* f = fighter()) {
        const glm::vec3 p = f->transform().position();
        tweens->move(cam->gameObject(), {.to = {0.0f, p.y + 15.0f, p.z - 30.0f}, .durationSec = 2.0f, .ease = pf::Ease::InOutCubic});
        tweens->rotate(cam->gameObject(), {.to = {23.0f, 0.0f, 0.0f}, .durationSec = 2.0f});
      }
    // The camera move takes 2 s of these 4, which leaves 2 s of the dance before the advert. Both
    // branches reach the advert about 6 s after they start.
    co_await pf::waitSeconds(4.0f);
  } else {
    if (gm) gm->OnBattleLost();
    // Only the starting value 0 is raised, so a tutorial that has already moved on is not set back
    // by another loss.
    if (P::TutorialUpgrade() == 0) P::TutorialUpgrade(1);
    co_await pf::waitSeconds(1.0f);
    setBattleCameraOn(false);
    co_await pf::waitSeconds(1.0f);
    GameRes::endLevel();
    const int level = GameRes::Level();
    FIRhelper::logEvent(fmt::format("level_{:03}_lose", level));
    if (hooks.logLevel) hooks.logLevel(level, false, "Battle");
    AudioManager::PlayOneShotIfAny("LoseWithLaugh", 0.7f);
    setMainCameraOn(true);
    BossController* boss = enemy.get();
    if (pf::VirtualCamera* cam = mainCamera(); cam && tweens && boss) {
      cam->follow = {};
      const glm::vec3 p = boss->transform().position();
      tweens->move(cam->gameObject(), {.to = {0.0f, p.y + 15.0f, p.z - 25.0f}, .durationSec = 0.5f, .ease = pf::Ease::InQuart});
    }
    if (boss)
      if (pf::Animator* a = boss->animator()) a->crossFade("Dance", 0.1f);
    co_await pf::waitSeconds(4.0f);
  }
  requestInterstitial(win);
}

void EndGameBattle::requestInterstitial(bool win) {
  // An ad may report more than one end state (a missed-callback timeout, then the real close):
  // the result panel opens once.
  auto opened = std::make_shared<bool>(false);
  // The panel opener is copied into the advert's callback, so the flag lives behind a shared
  // pointer: both copies see the same one. It captures neither this nor the scene, as the answer
  // may come after the arena is gone.
  auto openPanel = [opened, win] {
    if (*opened) return;
    *opened = true;
    if (UIController* ui = UIController::Instance) ui->OpenEndGamePanel(win, false);
  };
  // After a win GameRes::Level() is taken to be one past the level just played: 8 is reported as
  // 7. After a loss it is used as it stands.
  const int level = win ? GameRes::Level() - 1 : GameRes::Level();
  bool shown = false;
  if (AdsHelper* ads = AdsHelper::Instance)
    shown = ads->showFull(false, level, "EndBattle", true, [openPanel](AD_State s) {
      // States that do not end the advert are passed over. If showFull reports that nothing was
      // shown, the panel opens at once below.
      if (isFullShowOver(s)) openPanel();
    });
  if (!shown) openPanel();
}

// ---- small helpers -----------------------------------------------------------------------

void EndGameBattle::showTutorial(bool shown) {
  if (BattlePanel* panel = BattlePanel::Instance) panel->showTutorial(shown);
}

void EndGameBattle::showAttackButton() {
  if (BattlePanel* panel = BattlePanel::Instance)
    if (pf::UIButton* btn = panel->attackBtn.get()) btn->gameObject().setActive(battleState == BattleState::Battle);
}

void EndGameBattle::frameFight() {
  pf::VirtualCamera* cam = battleDollyCamera.get();
  pf::GameObject* focus = cam ? scene().get(cam->lookAt) : nullptr;
  pf::GameObject* f = fighter();
  BossController* boss = enemy.get();
  if (!cam || !focus || !f || !boss) return;
  // Measured once, from the placement the scene came with. This function moves both objects
  // afterwards, so measuring again would feed its own result back in and let the view drift.
  if (!fightOffset_) fightOffset_ = cam->transform().position() - focus->transform().position();
  const pf::Screen& s = scene().screen();
  // The casts come before the division, as 1080 / 1920 in integers is 0. An unknown height falls
  // back to 0.5625, that is 9:16 upright.
  const float aspect = s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 0.5625f;
  // The fighter grows to three times a member's size; the boss stands about four metres tall.
  const float body = std::max(4.0f, 2.2f * f->transform().localScale.y);
  const FightFrame frame = frameFighters(f->transform().position(), boss->transform().position(), *fightOffset_,
                                         focus->transform().position().y, body, cam->fieldOfView, aspect);
  focus->transform().setPosition(frame.focus);
  cam->transform().setPosition(frame.position);
}

pf::VirtualCamera* EndGameBattle::mainCamera() const {
  // cameraController is only set in PreBattle, so the game master's rig stands in when it is
  // empty. Callers must expect null.
  const CameraController* rig = cameraController.get();
  if (!rig && GameMaster::Instance) rig = GameMaster::Instance->cameraController.get();
  return rig ? rig->virtualCamera.get() : nullptr;
}

void EndGameBattle::setMainCameraOn(bool on) {
  // Switches the whole camera object, unlike the battle camera below, of which only the component
  // is toggled.
  if (pf::VirtualCamera* cam = mainCamera()) cam->gameObject().setActive(on);
}

void EndGameBattle::setBattleCameraOn(bool on) {
  if (pf::VirtualCamera* cam = battleDollyCamera.get()) cam->setEnabled(on);
}

// ---- the fighter's animation events reach the battle here --------------------------------

namespace battleHooks {
// Takes a plain object so that the caller need not know the battle's type; an object without the
// component is ignored.
void SendDamageToEnemy(pf::GameObject& battle) {
  if (auto* b = battle.getComponent<EndGameBattle>()) b->SendDamageToEnemy();
}
void DoSlowMotion(pf::GameObject& battle) {
  if (auto* b = battle.getComponent<EndGameBattle>()) b->DoSlowMotion();
}
}  // namespace battleHooks
