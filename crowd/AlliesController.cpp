#include "crowd/AlliesController.h"

#include "crowd/AllyStatus.h"

#include "game/GameMaster.h"
#include "game/Utilities.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"

void AlliesController::awake() { pf::claimInstance(Instance, this); }

void AlliesController::onDestroy() { pf::releaseInstance(Instance, this); }

void AlliesController::start() { Reset(); }

void AlliesController::Reset() {
  pf::Transform& crowd = transform();
  GameMaster* gm = gameMaster ? gameMaster.get() : GameMaster::Instance;
  pf::Transform* graveyard = gm ? &gm->transform() : nullptr;
  // Re-parenting first takes each old member out of the crowd at once; the destroy itself
  // only happens at the end of the frame.
  while (crowd.childCount() > 0) {
    pf::GameObject& old = crowd.child(crowd.childCount() - 1)->gameObject();
    old.transform().setParent(graveyard);
    scene().destroy(old);
  }
  alliesCrowd_.clear();

  pf::GameObject& hero = createMainChar();
  hero.name = "MainChar";
  if (pf::GameObject* collider = hero.child(0))
    collider->layer = pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER).value_or(collider->layer);
  mainChar_ = hero.ref();
  UpdateCrowdMembers();
  // A lone member is its own centre.
  centerChar_ = alliesCrowd_.empty() ? pf::ObjectRef{} : alliesCrowd_.front();
  pf::log::debug("checkplay: crowd reset");
}

pf::GameObject& AlliesController::createMainChar() {
  pf::GameObject& crowd = gameObject();
  if (heroTemplate) {
    return pf::instantiate(scene(), *heroTemplate.resolved,
                           {.parent = &crowd,
                            .position = glm::vec3(0.0f),
                            .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
  }
  // Without a template (headless tests, tools) the main character is a bare member: a body
  // and its standard collider as child 0, the shape every member has.
  if (!heroTemplate.empty())
    pf::log::warn("crowd: hero template {} not loaded, using a bare main character", heroTemplate.path);
  pf::GameObject& hero = scene().createObject("MainChar", &crowd);
  hero.transform().setPosition(glm::vec3(0.0f));
  pf::GameObject& collider = scene().createObject("StandardCollider", &hero);
  collider.tag = Utilities::NEUTRAL_STANDARD_COLLIDER_TAG;
  return hero;
}

void AlliesController::UpdateCrowdMembers() {
  alliesCrowd_.clear();
  for (pf::Transform* child : transform().children())
    if (!child->gameObject().isPendingDestroy()) alliesCrowd_.push_back(child->gameObject().ref());
}

void AlliesController::forgetMember(AllyStatus& member) {
  const pf::ObjectRef gone = member.gameObject().ref();
  std::erase(alliesCrowd_, gone);
  if (centerChar_ == gone) centerChar_ = {};
}

std::vector<pf::GameObject*> AlliesController::AlliesCrowd() const {
  std::vector<pf::GameObject*> out;
  out.reserve(alliesCrowd_.size());
  for (pf::ObjectRef r : alliesCrowd_)
    if (pf::GameObject* o = scene().get(r); o && !o->isPendingDestroy()) out.push_back(o);
  return out;
}

pf::GameObject* AlliesController::CenterChar() const {
  pf::GameObject* o = scene().get(centerChar_);
  return o && !o->isPendingDestroy() ? o : nullptr;
}

pf::GameObject* AlliesController::MainChar() const { return scene().get(mainChar_); }
