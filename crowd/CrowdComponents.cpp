/*
 * Lets templates create the crowd's components by name and fill their members from JSON, and lists
 * authoring mistakes in the hazards of an object tree. registerCrowdComponents runs the group
 * functions in turn; they tie a type name to a C++ type and field names to member pointers. A
 * material takes its own path through readMaterial, which turns a name into a shared pointer.
 * hazardFaults is separate from registration: it walks a tree that has already been built and
 * gathers the fault texts its components return about themselves.
 */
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
#include "crowd/ObstacleTraps.h"
#include "crowd/Obstacles.h"
#include "crowd/TriggerButton.h"
#include "crowd/KingDeathFX.h"
#include "crowd/TriggerBloodFX.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "crowd/PropellerHat.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/MaterialFile.h"
#include "platform/physics/Rigidbody.h"

namespace {

// A shared material by name ("Ally", "Emote/Happy"): must be defined in the content's
// material file.
bool readMaterial(const nlohmann::json& v, pf::Material*& out, pf::FieldContext& ctx, std::string& error) {
  // Null is a valid value and clears the pointer. On the error paths below, out keeps what it held
  // before and the reason goes into error.
  if (v.is_null()) {
    out = nullptr;
    return true;
  }
  // The type test comes first because get<std::string>() throws on a JSON value of another type;
  // this order keeps a number or an object on the error path.
  if (!v.is_string() || v.get<std::string>().empty()) {
    error = "expected a shared material name";
    return false;
  }
  // Must come before the lookup: the name is searched in the global library, which has to hold the
  // content's materials by then.
  pf::ensureContentMaterials(ctx.resources());
  pf::Material* m = pf::MaterialLibrary::global().find(v.get<std::string>());
  // An unknown name is an error, not null, so a misspelt material is reported instead of quietly
  // leaving the pointer empty.
  if (!m) {
    error = "material '" + v.get<std::string>() + "' is not defined in Materials/Materials";
    return false;
  }
  out = m;
  return true;
}

// In these lists the string is the name a template writes and the member pointer is what it fills.
// The compiler checks the pointer but not the string: renaming a member breaks the build here,
// while changing only a string leaves templates with the old name unmatched. Spellings such as
// fxTranform and followTaget are therefore part of the data format.
void registerCharacters(pf::ComponentRegistry& r) {
  r.add<AllyStatus>("AllyStatus")
      .field("centerChar", &AllyStatus::centerChar)
      .field("invulnerable", &AllyStatus::invulnerable)
      .field("jumping", &AllyStatus::jumping)
      .field("turning", &AllyStatus::turning);
  r.add<AllyTroopAnimator>("AllyTroopAnimator")
      .field("selfAnimator", &AllyTroopAnimator::selfAnimator)
      .field("gloves", &AllyTroopAnimator::gloves);
  // An entry without fields still matters: it lets a template put the component on an object, with
  // no values to set.
  r.add<PropellerHat>("PropellerHat");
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
  r.add<KingDeathFXPiece>("KingDeathFXPiece");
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
  // rigidBody is absent because the component finds it by itself on the first frame, so a template
  // has no name for it.
  r.add<ChestBonusController>("ChestBonusController")
      .field("chestExplosion", &ChestBonusController::chestExplosion)
      .field("coins", &ChestBonusController::coins);
}

// No range is stated for the time fields here. The check for phases of zero or less seconds sits
// in authoringFault, which hazardFaults collects.
void registerObstacles(pf::ComponentRegistry& r) {
  r.add<Obstacle1_MovingPanel>("Obstacle1_MovingPanel")
      .field("horizontalMove", &Obstacle1_MovingPanel::horizontalMove)
      .field("verticalMovingTime", &Obstacle1_MovingPanel::verticalMovingTime)
      .field("movingFromLeft", &Obstacle1_MovingPanel::movingFromLeft)
      .field("movingFromTop", &Obstacle1_MovingPanel::movingFromTop);
  r.add<Obstacle1_MovingLongBox>("Obstacle1_MovingLongBox")
      .field("moving", &Obstacle1_MovingLongBox::moving)
      .field("movingTime", &Obstacle1_MovingLongBox::movingTime);
  // Field names differ between similar types: this one has movingRange where the horizontal saw
  // and the spike wall have movementRange, so a template entry cannot be moved from one type to
  // another unchanged.
  r.add<Obstacle_XMovement>("Obstacle_XMovement")
      .field("moving", &Obstacle_XMovement::moving)
      .field("movingRange", &Obstacle_XMovement::movingRange)
      .field("movingTime", &Obstacle_XMovement::movingTime)
      .field("stallTime", &Obstacle_XMovement::stallTime);
  r.add<Obstacle13_SpikePit>("Obstacle13_SpikePit").field("movingTime", &Obstacle13_SpikePit::movingTime);
  r.add<Obstacle5_Saw_Horizontal_Movement>("Obstacle5_Saw_Horizontal_Movement")
      .field("moving", &Obstacle5_Saw_Horizontal_Movement::moving)
      .field("moveFromLeft", &Obstacle5_Saw_Horizontal_Movement::moveFromLeft)
      .field("movementRange", &Obstacle5_Saw_Horizontal_Movement::movementRange);
  r.add<Obstacle2_MobileSphere>("Obstacle2_MobileSphere").field("initOnAir", &Obstacle2_MobileSphere::initOnAir);
  r.add<Obstacle3_ImmobileSphere>("Obstacle3_ImmobileSphere");
  r.add<Obstacle4_Springs_Bounce>("Obstacle4_Springs_Bounce");
  r.add<Obstacle8_SlamHammer>("Obstacle8_SlamHammer");
  r.add<Obstacle9_Axe>("Obstacle9_Axe").field("time", &Obstacle9_Axe::time);
  r.add<Obstacle11_SpikeWall_Stab>("Obstacle11_SpikeWall_Stab")
      .field("leftSide", &Obstacle11_SpikeWall_Stab::leftSide)
      .field("movementRange", &Obstacle11_SpikeWall_Stab::movementRange);
  r.add<Obstacle16_RollingSpikeCylinder_Movement>("Obstacle16_RollingSpikeCylinder_Movement")
      .field("yRange", &Obstacle16_RollingSpikeCylinder_Movement::yRange)
      .field("zRange", &Obstacle16_RollingSpikeCylinder_Movement::zRange)
      .field("phaseTime", &Obstacle16_RollingSpikeCylinder_Movement::phaseTime)
      .field("stallTime", &Obstacle16_RollingSpikeCylinder_Movement::stallTime);
  r.add<Obstacle19_DualRotatingPendulums>("Obstacle19_DualRotatingPendulums")
      .field("rotatingPart1", &Obstacle19_DualRotatingPendulums::rotatingPart1)
      .field("rotatingPart2", &Obstacle19_DualRotatingPendulums::rotatingPart2)
      .field("canRotate", &Obstacle19_DualRotatingPendulums::canRotate);
  r.add<Obstacle15_SpikeBarrier_Spin>("Obstacle15_SpikeBarrier_Spin");
  r.add<Obstacle_SelfSpinner>("Obstacle_SelfSpinner")
      .field("spinningAxis", &Obstacle_SelfSpinner::spinningAxis)
      .field("timePerRound", &Obstacle_SelfSpinner::timePerRound)
      .field("clockwise", &Obstacle_SelfSpinner::clockwise);
}

void registerTraps(pf::ComponentRegistry& r) {
  r.add<Obstacle12_StabbingSpikes_Stab>("Obstacle12_StabbingSpikes_Stab")
      .field("stabbing", &Obstacle12_StabbingSpikes_Stab::stabbing);
  r.add<Obstacle15_SpikeBarrier_Open>("Obstacle15_SpikeBarrier_Open")
      .field("startRotateCloclwise", &Obstacle15_SpikeBarrier_Open::startRotateCloclwise);
  r.add<Obstacle5_Saw_ManualTrigger>("Obstacle5_Saw_ManualTrigger");
  r.add<Obstacle22>("Obstacle22").field("anim", &Obstacle22::anim);
  r.add<Obstacle_Boxing>("Obstacle_Boxing").field("springs", &Obstacle_Boxing::springs);
  r.add<Obstacle31_BearTrap>("Obstacle31_BearTrap").field("animator", &Obstacle31_BearTrap::animator);
  r.add<Obstacle_RollingBall>("Obstacle_RollingBall")
      .field("theBall", &Obstacle_RollingBall::theBall)
      .field("tranPaths", &Obstacle_RollingBall::tranPaths)
      .field("pathType", &Obstacle_RollingBall::pathType)
      .field("duration", &Obstacle_RollingBall::duration);
  r.add<FragileObstacle>("FragileObstacle").field("rig", &FragileObstacle::rig);
  r.add<Obstacle5_Saw_GoAround>("Obstacle5_Saw_GoAround");
  r.add<Obstacle30_BoxingStuff>("Obstacle30_BoxingStuff").field("boxings", &Obstacle30_BoxingStuff::boxings);
  // trapAnimatorIndex counts among the children of the button's parent, so its meaning depends on
  // where the button sits. Reordering or removing siblings in a template can change the trap it
  // selects or push it out of range.
  r.add<TriggerButton>("TriggerButton")
      .field("trapAnimatorIndex", &TriggerButton::trapAnimatorIndex)
      .field("trapElements", &TriggerButton::trapElements)
      .field("usingScript", &TriggerButton::usingScript);
}

void registerCrowdObject(pf::ComponentRegistry& r) {
  // allyMaterial goes through custom so that readMaterial handles the value: "Ally" becomes the
  // library's pointer, null empties it, an undefined name is refused with a message. The
  // controller gets the library's own material, not a copy, so other users of that name see the
  // same object.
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

// Must run before templates that name these types are read. The battle's components come in
// through the last call, so a caller needs only this one function.
void registerCrowdComponents(pf::ComponentRegistry& registry) {
  registerCharacters(registry);
  registerCollisions(registry);
  registerPads(registry);
  registerFinalBonus(registry);
  registerObstacles(registry);
  registerTraps(registry);
  registerCrowdObject(registry);
  registerBattleComponents(registry);
}

namespace {

// Builds the path from the bottom up, putting each ancestor's name in front and stopping short of
// root. For root > Trap > Button the path grows from "Button" to "Trap/Button".
std::string pathOf(const pf::GameObject& obj, const pf::GameObject& root) {
  std::string path;
  // The parent is tested before its object is taken, as a top-level object has none. If obj does
  // not lie under root, the walk ends there and the path starts at the topmost ancestor.
  for (const pf::GameObject* o = &obj; o && o != &root; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    path = path.empty() ? o->name.str() : o->name + "/" + path;
  // The path stays empty when obj is root itself, as the loop then never runs its body.
  return path.empty() ? "<root>" : path;
}

// Adds an object's own faults before those of its children, so the lines follow the hierarchy from
// the top down. An empty text from authoringFault means nothing is wrong and adds no line.
void collectFaults(const pf::GameObject& obj, const pf::GameObject& root, bool wired, std::vector<std::string>& out) {
  const std::string where = pathOf(obj, root);
  // The type name comes from kind() here, because several obstacle types share this one check; the
  // two checks below name their single type directly.
  if (auto* o = obj.getComponent<CyclingObstacle>())
    if (std::string why = o->authoringFault(); !why.empty()) out.push_back(where + ": " + o->kind() + ": " + why);
  if (auto* b = obj.getComponent<Obstacle_RollingBall>())
    if (std::string why = b->authoringFault(); !why.empty()) out.push_back(where + ": Obstacle_RollingBall: " + why);
  if (wired)
    if (auto* t = obj.getComponent<TriggerButton>())
      if (std::string why = t->authoringFault(); !why.empty()) out.push_back(where + ": TriggerButton: " + why);
  // root and wired pass down unchanged, so paths at any depth are relative to the same root and
  // buttons are treated alike in the whole tree.
  for (pf::Transform* ch : obj.transform().children()) collectFaults(ch->gameObject(), root, wired, out);
}

}  // namespace

// root is passed both as the first object and as the path's base, so a fault on it reads "<root>:
// ...". An empty result means no fault was found; out is only appended to, never cleared on the
// way.
std::vector<std::string> hazardFaults(const pf::GameObject& root, bool wired) {
  std::vector<std::string> out;
  collectFaults(root, root, wired, out);
  return out;
}
