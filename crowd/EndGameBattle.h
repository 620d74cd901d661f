#pragma once
// EndGameBattle: the arena at the end of a normal level. When the crowd crosses the entry line
// every member fuses into the centre character, the fighter, which then boxes the boss: each
// accepted tap on the attack button opens a one-second combo window of punches, while the boss
// swings on its own every 0.7 s. Strength and health grow with the share of the level's
// neutral characters the crowd gathered. A beaten boss is thrown onto the row of score planes
// behind the arena and the plane it rests on closes the level as a win; a beaten fighter loses
// it. Either way the closing sequence asks for an interstitial, then opens the result panel
// once.
//
// The last punch slows the whole game for a second (global time scale and physics step); the
// arena gives both back whenever it stops (a reset or a rebuild in the middle of it included).
#include "crowd/BattleRules.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class Animator;
class ParticleSystem;
class VirtualCamera;
}  // namespace pf
class BaseEnemyObj;
class BossController;
class CameraController;
class PlaneScore;

enum class BattleState : int { None = 0, Start = 1, Battle = 2, Finish = 3 };

class EndGameBattle : public pf::Component {
public:
  static constexpr float SLOW_TIME_SCALE = 0.05f;
  static constexpr float PHYSICS_STEP = 0.02f;
  static constexpr float COMBO_SEC = 1.0f;
  static constexpr float PUNCH_SPACING_SEC = 0.5f;
  static constexpr float BOSS_BEAT_SEC = 0.7f;
  // How long (game seconds) the thrown boss may take to rest 7 s on one plane before the
  // battle closes on the plane nearest to it: the level must always end.
  static constexpr float MAX_REST_WAIT_SEC = 25.0f;

  // What the closing sequence reports to the backend's level log: level, won, where.
  struct Hooks {
    std::function<void(int level, bool win, const std::string& where)> logLevel;
  };
  static inline Hooks hooks;

  pf::Ref<BossController> enemy;        // scene-set
  pf::Ref<BaseEnemyObj> player;         // the fighter, the crowd's centre character
  pf::ObjectRef playerAnchor;           // where the fighter stands; scene-set
  pf::ObjectRef henshin;                // the transformation point on the way; scene-set
  pf::TemplateRef kingDeathFxTemplate;  // thrown from the beaten boss's head (KingDeathFX); scene-set
  pf::Ref<CameraController> cameraController;
  BattleState battleState = BattleState::None;
  pf::Ref<pf::VirtualCamera> battleDollyCamera;  // the fight camera; scene-set
  pf::Ref<pf::ParticleSystem> lightingStrike;    // played when the fighter is complete
  std::vector<pf::Ref<PlaneScore>> listPlane;
  std::vector<glm::vec4> color{glm::vec4(1.0f), glm::vec4(1.0f)};  // first and last plane colour
  std::vector<pf::ObjectRef> listAlly;  // the crowd when the battle began

  float maxHpEnemy = 0.0f, maxHpPlayer = 0.0f;
  float enemyMaxHP = 0.0f, playerMaxHP = 0.0f;
  int maxPlayerDamage = 0;
  bool canAttack = false;
  bool canDoCombo = false;
  float comboTime = 0.0f;
  int attackCombo = 0;
  int enemyCombo = 0;
  bool isWin = false;
  bool isFinish = false;
  float slowMotionTime = 0.0f;

  // Read by the level runner and the tests.
  int targetPlaneIndex = -1;  // the plane the boss was thrown at
  int restedPlane = -1;       // the plane that closed the battle
  float gatheredShare = 0.0f; // r of the fight's formulas
  int bossDamage = 0;         // damage of one boss blow this battle

  void PreBattle(pf::GameObject* player);
  void SetUpFightScene();
  void PlayerAttack();
  void SendDamageToEnemy();
  void SendDamageToPlayer();
  void DoSlowMotion();
  void CheckBattleState();
  // Starts the closing sequence (once per battle, whichever side calls it).
  void EndGame(bool isWin);
  void DelayCombo() { canDoCombo = true; }
  void DelayAttack() { canAttack = true; }
  void GenScorePlane();

  bool slowMotionActive() const { return slowApplied_; }
  bool endGameStarted() const { return endGameStarted_; }
  pf::GameObject* fighter() const;
  float bossHealth() const;
  float fighterHealth() const;

  uint32_t ticks() const override { return pf::TickUpdate; }
  void onEnable() override;
  void onDisable() override;
  void update() override;

private:
  pf::Sequence DeployBattle();
  pf::Sequence StartBattle();
  pf::Sequence HandleEnemy();
  pf::Sequence EndGameSequence(bool win);
  pf::Sequence RestWatchdog();
  void TranformAlly(pf::GameObject& fighterObj);
  void fighterArrived();
  void startBossLoop();
  void throwKingPiece();
  void throwBoss();
  void releasePlanes();
  void restoreTime();
  void showTutorial(bool shown);
  pf::VirtualCamera* mainCamera() const;
  void setMainCameraOn(bool on);
  void setBattleCameraOn(bool on);
  pf::Animator* fighterAnimator() const;
  void requestInterstitial(bool win);

  bool battleStarted_ = false;
  bool bossLoopStarted_ = false;
  // The fight camera keeps both fighters in the picture, from their first frame on it.
  void frameFight();
  // The attack button is up exactly while a tap can punch.
  void showAttackButton();
  std::optional<glm::vec3> fightOffset_;  // the arena's authored camera-from-focus offset
  bool endGameStarted_ = false;
  bool slowApplied_ = false;
};
