#include "crowd/CrowdComponents.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesGatherer.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyAnimationEvent.h"
#include "crowd/AllyCollidingHandler.h"
#include "crowd/AllyGrowUp.h"
#include "crowd/AllyJumping.h"
#include "crowd/AllyStatus.h"
#include "crowd/AllyTroopAnimator.h"
#include "crowd/AudioManager.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/BonusFinalTrigger.h"
#include "crowd/BoostingTrigger.h"
#include "crowd/CharacterGenaral.h"
#include "crowd/ChestBonusController.h"
#include "crowd/CharactersDeathFX.h"
#include "crowd/DestroyableObstacleFxPos.h"
#include "crowd/EnemyColliderHandle.h"
#include "crowd/FinalBonusCtr.h"
#include "crowd/GunFightDetector.h"
#include "crowd/ItemPickUp.h"
#include "crowd/JumperTrigger.h"
#include "crowd/KingDeathFX.h"
#include "crowd/TriggerBloodFX.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/MaterialFile.h"

namespace {

// A shared material by name ("Ally", "Emote/Happy"): must be defined in the content's
// material file.
bool readMaterial(const nlohmann::json& v, pf::Material*& out, pf::FieldContext& ctx, std::string& error) {
  if (v.is_null()) {
    out = nullptr;
    return true;
  }
  if (!v.is_string() || v.get<std::string>().empty()) {
    error = "expected a shared material name";
    return false;
  }
  pf::ensureContentMaterials(ctx.resources());
  pf::Material* m = pf::MaterialLibrary::global().find(v.get<std::string>());
  if (!m) {
    error = "material '" + v.get<std::string>() + "' is not defined in Materials/Materials";
    return false;
  }
  out = m;
  return true;
}

void registerCharacters(pf::ComponentRegistry& r) {
  r.add<AllyStatus>("AllyStatus")
      .field("centerChar", &AllyStatus::centerChar)
      .field("invulnerable", &AllyStatus::invulnerable)
      .field("jumping", &AllyStatus::jumping)
      .field("turning", &AllyStatus::turning);
  r.add<AllyTroopAnimator>("AllyTroopAnimator")
      .field("selfAnimator", &AllyTroopAnimator::selfAnimator)
      .field("gloves", &AllyTroopAnimator::gloves);
  r.add<BaseEnemyObj>("BaseEnemyObj")
      .field("typeEnemy", &BaseEnemyObj::typeEnemy)
      .field("blood", &BaseEnemyObj::blood)
      .field("power", &BaseEnemyObj::power)
      .field("armor", &BaseEnemyObj::armor)
      .field("originBlood", &BaseEnemyObj::originBlood)
      .field("headAnchor", &BaseEnemyObj::headAnchor);
  r.add<AllyJumping>("AllyJumping")
      .field("allyStatus", &AllyJumping::allyStatus)
      .field("selfAnimator", &AllyJumping::selfAnimator)
      .field("startJumpingSpeed", &AllyJumping::startJumpingSpeed);
  r.add<AllyGrowUp>("AllyGrowUp")
      .field("mergeFx", &AllyGrowUp::mergeFx)
      .field("fxTranform", &AllyGrowUp::fxTranform)
      .field("mesh", &AllyGrowUp::mesh);
  r.add<AlliesGatherer>("AlliesGatherer")
      .field("selfStandardCollider", &AlliesGatherer::selfStandardCollider)
      .field("gathererFxs", &AlliesGatherer::gathererFxs)
      .field("emote", &AlliesGatherer::emote)
      .field("emoteMats", &AlliesGatherer::emoteMats);
  r.add<CharacterGenaral>("CharacterGenaral").field("CharTemplate", &CharacterGenaral::CharTemplate);
  r.add<AllyAnimationEvent>("AllyAnimationEvent")
      .field("followTaget", &AllyAnimationEvent::followTaget)
      .field("footStepFX", &AllyAnimationEvent::footStepFX)
      .field("hitFxs", &AllyAnimationEvent::hitFxs)
      .field("lightningStrike", &AllyAnimationEvent::lightningStrike);
}

void registerCollisions(pf::ComponentRegistry& r) {
  r.add<AllyCollidingHandler>("AllyCollidingHandler")
      .field("destructionFXTemplate", &AllyCollidingHandler::destructionFXTemplate);
  r.add<CharactersDeathFX>("CharactersDeathFX")
      .field("deathFXTemplate", &CharactersDeathFX::deathFXTemplate)
      .field("fxScale", &CharactersDeathFX::fxScale)
      .field("mesh", &CharactersDeathFX::mesh);
  r.add<EnemyColliderHandle>("EnemyColliderHandle").field("charactersDeath", &EnemyColliderHandle::charactersDeath);
  r.add<DestroyableObstacleFxPos>("DestroyableObstacleFxPos")
      .field("destructionFxPos", &DestroyableObstacleFxPos::destructionFxPos);
  r.add<GunFightDetector>("GunFightDetector").field("animator", &GunFightDetector::animator);
  r.add<TriggerBloodFX>("TriggerBloodFX").field("bloodFxTemplate", &TriggerBloodFX::bloodFxTemplate);
  r.add<KingDeathFX>("KingDeathFX")
      .field("direction", &KingDeathFX::direction)
      .field("force", &KingDeathFX::force)
      .field("deathFXTemplate", &KingDeathFX::deathFXTemplate)
      .field("king1", &KingDeathFX::king1)
      .field("playTimes", &KingDeathFX::playTimes);
}

void registerPads(pf::ComponentRegistry& r) {
  r.add<JumperTrigger>("JumperTrigger");
  r.add<BoostingTrigger>("BoostingTrigger").field("grapFX", &BoostingTrigger::grapFX);
  r.add<ItemPickUp>("ItemPickUp")
      .field("glow", &ItemPickUp::glow)
      .field("mesh", &ItemPickUp::mesh)
      .field("key_GrabEffect", &ItemPickUp::key_GrabEffect)
      .field("itemType", &ItemPickUp::itemType);
}

void registerFinalBonus(pf::ComponentRegistry& r) {
  r.add<FinalBonusCtr>("FinalBonusCtr")
      .field("chest", &FinalBonusCtr::chest)
      .field("deployingAnchorAlly", &FinalBonusCtr::deployingAnchorAlly)
      .field("chestAnchor", &FinalBonusCtr::chestAnchor)
      .field("rowSizeAlly", &FinalBonusCtr::rowSizeAlly)
      .field("explosion", &FinalBonusCtr::explosion)
      .field("nova", &FinalBonusCtr::nova);
  r.add<BonusFinalTrigger>("BonusFinalTrigger");
  r.add<ChestBonusController>("ChestBonusController")
      .field("chestExplosion", &ChestBonusController::chestExplosion)
      .field("coins", &ChestBonusController::coins);
}

void registerCrowdObject(pf::ComponentRegistry& r) {
  r.add<AlliesController>("AlliesController")
      .field("deadCharsContainer", &AlliesController::deadCharsContainer)
      .field("heroTemplate", &AlliesController::heroTemplate)
      .custom("allyMaterial", [](AlliesController& c, const nlohmann::json& v, pf::FieldContext& ctx,
                                 std::string& error) { return readMaterial(v, c.allyMaterial, ctx, error); });
  r.add<AlliesMovement>("AlliesMovement")
      .field("kModeSpeed", &AlliesMovement::kModeSpeed)
      .field("kcheckzero", &AlliesMovement::kcheckzero)
      .field("kcheckpx", &AlliesMovement::kcheckpx)
      .field("minksh", &AlliesMovement::minksh)
      .field("maxksh", &AlliesMovement::maxksh)
      .field("mindxin", &AlliesMovement::mindxin)
      .field("maxndxin", &AlliesMovement::maxndxin)
      .field("speedWarpFX", &AlliesMovement::speedWarpFX);
  r.add<AudioManager>("AudioManager")
      .field("soundsFX", &AudioManager::soundsFX)
      .field("musics", &AudioManager::musics)
      .field("soundSource", &AudioManager::soundSource)
      .field("musicSource", &AudioManager::musicSource);
}

}  // namespace

void registerCrowdComponents(pf::ComponentRegistry& registry) {
  registerCharacters(registry);
  registerCollisions(registry);
  registerPads(registry);
  registerFinalBonus(registry);
  registerCrowdObject(registry);
  registerBattleComponents(registry);
}
