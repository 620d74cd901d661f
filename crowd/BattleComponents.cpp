// The end battle's components for the template registry: the arena, its entry line and
// gauge, the boss and its costumes, the score planes and their pool, the battle HUD.
#include "crowd/BattlePanel.h"
#include "crowd/BossAnimation.h"
#include "crowd/BossController.h"
#include "crowd/BossCostumes.h"
#include "crowd/CrowdComponents.h"
#include "crowd/EndGameBattle.h"
#include "crowd/EndgameDetector.h"
#include "crowd/PlaneScore.h"
#include "crowd/PoolStuff.h"
#include "crowd/PowerBar.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"

// Each add() pairs a component name with its class, and each field() pairs a key with a member.
// The keys are plain strings, so renaming a C++ member leaves its key as it was; change a key only
// together with the templates that use it.
void registerBattleComponents(pf::ComponentRegistry& r) {
  r.add<EndGameBattle>("EndGameBattle")
      .field("enemy", &EndGameBattle::enemy)
      .field("playerAnchor", &EndGameBattle::playerAnchor)
      .field("henshin", &EndGameBattle::henshin)
      .field("kingDeathFxTemplate", &EndGameBattle::kingDeathFxTemplate)
      .field("battleDollyCamera", &EndGameBattle::battleDollyCamera)
      .field("lightingStrike", &EndGameBattle::lightingStrike)
      .field("color", &EndGameBattle::color);
  r.add<EndgameDetector>("EndgameDetector").field("endGameBattle", &EndgameDetector::endGameBattle);
  r.add<PowerBar>("PowerBar")
      .field("arrow", &PowerBar::arrow)
      .field("textMaxDamage", &PowerBar::textMaxDamage)
      .field("speed", &PowerBar::speed);
  // The battle reference, the pending punch and the ragdoll list have no key, since they are
  // filled in while the game runs. The health does have one, so a template can replace the default
  // of 100.
  r.add<BossController>("BossController")
      .field("bossAnimation", &BossController::bossAnimation)
      .field("followObj", &BossController::followObj)
      .field("currentHP", &BossController::currentHP)
      .field("hitFxfromPlayer", &BossController::hitFxfromPlayer)
      .field("hitFxfromBoss", &BossController::hitFxfromBoss);
  // The animator and the boss controller are left out because the component finds them itself.
  r.add<BossAnimation>("BossAnimation").field("hitFxs", &BossAnimation::hitFxs);
  // The shown index is left out too: it is a result, and stays -1 until a costume has been picked.
  r.add<BossCostumes>("BossCostumes").field("headAnchor", &BossCostumes::headAnchor);
  r.add<PlaneScore>("PlaneScore")
      .field("meshRenderer", &PlaneScore::meshRenderer)
      .field("text", &PlaneScore::text)
      .field("confeti", &PlaneScore::confeti);
  r.add<PoolStuff>("PoolStuff").field("planeTemplate", &PoolStuff::planeTemplate);
  // The button is bound and the bars are filled by the battle, so only the references are
  // registered here.
  r.add<BattlePanel>("BattlePanel")
      .field("attackBtn", &BattlePanel::attackBtn)
      .field("playerHPBar", &BattlePanel::playerHPBar)
      .field("enemyHPBar", &BattlePanel::enemyHPBar)
      .field("tutorial", &BattlePanel::tutorial);
}
