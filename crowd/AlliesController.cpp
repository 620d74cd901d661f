/*
 * Rebuilds the crowd's member lists from the children of its object and derives the edge and
 * centre members from them. Order matters: UpdateCrowdMembers fills the lists, UpdateCrowdAnchors
 * picks the edges from them, and UpdateCenterChar measures against those edges. Reset runs all
 * three, growth stops after the anchors, and a death redoes the centre only if the old one has
 * left the lists. Roles are kept as object references and looked up on request, while the lists
 * hold raw pointers.
 */
#include "crowd/AlliesController.h"

#include "crowd/AllyStatus.h"
#include "crowd/AllyTroopAnimator.h"
#include "crowd/AlliesMovement.h"
#include "crowd/BaseEnemyObj.h"
#include "game/GameMaster.h"
#include "game/Utilities.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>

void AlliesController::awake() { pf::claimInstance(Instance, this); }

void AlliesController::onDestroy() { pf::releaseInstance(Instance, this); }

// Children already under the crowd object at this point are destroyed too, since Reset empties it
// before creating the main character.
void AlliesController::start() { Reset(); }

GameMaster* AlliesController::master() const {
  return gameMaster ? gameMaster.get() : GameMaster::Instance;
}

// A destroyed object exists until the end of the frame, so one awaiting destruction is reported as
// null here.
pf::GameObject* AlliesController::resolve(pf::ObjectRef r) const {
  pf::GameObject* o = scene().get(r);
  return o && !o->isPendingDestroy() ? o : nullptr;
}

pf::GameObject* AlliesController::LeftChar() const { return resolve(leftChar_); }
pf::GameObject* AlliesController::RightChar() const { return resolve(rightChar_); }
pf::GameObject* AlliesController::TopChar() const { return resolve(forwardChar_); }
pf::GameObject* AlliesController::CenterChar() const { return resolve(centerChar_); }
pf::GameObject* AlliesController::MainChar() const { return scene().get(mainChar_); }

void AlliesController::Reset() {
  pf::Transform& crowd = transform();
  GameMaster* gm = master();
  pf::Transform* graveyard = gm ? &gm->transform() : nullptr;
  // Re-parenting first takes each old member out of the crowd at once; the destroy itself
  // only happens at the end of the frame.
  while (crowd.childCount() > 0) {
    // Each setParent lowers childCount, which is what ends the loop; destroy alone would leave the
    // count unchanged until the frame's end.
    pf::GameObject& old = crowd.child(crowd.childCount() - 1)->gameObject();
    old.transform().setParent(graveyard);
    scene().destroy(old);
  }
  alliesCrowd_.clear();
  endReached_ = false;

  pf::GameObject& hero = createMainChar();
  hero.name = "MainChar";
  if (auto* record = hero.getComponent<BaseEnemyObj>()) record->EquipSkin(PlayerPrefsUtil::CurrentItemOutfit());
  // Child 0 has to be the collider object, an order createMainChar's bare version also follows. An
  // unknown layer name leaves the layer as it was.
  if (pf::GameObject* collider = hero.child(0))
    collider->layer = pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER).value_or(collider->layer);
  mainChar_ = hero.ref();
  UpdateCrowdMembers();
  UpdateCrowdAnchors();
  UpdateCenterChar();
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
  // Without a template (headless tests, tools) the main character is a bare member: its flags
  // and its standard collider as child 0, the shape every member has.
  if (!heroTemplate.empty())
    pf::log::warn("crowd: hero template {} not loaded, using a bare main character", heroTemplate.path);
  pf::GameObject& hero = scene().createObject("MainChar", &crowd);
  hero.transform().setPosition(glm::vec3(0.0f));
  hero.addComponent<AllyStatus>();
  pf::GameObject& collider = scene().createObject("StandardCollider", &hero);
  collider.tag = Utilities::NEUTRAL_STANDARD_COLLIDER_TAG;
  return hero;
}

void AlliesController::UpdateCrowdMembers() {
  const AlliesMovement* movement = gameObject().getComponent<AlliesMovement>();
  const bool boosting = movement && movement->Boosting();
  alliesCrowd_.clear();
  characterAnimators_.clear();
  alliesStatus_.clear();
  for (pf::Transform* child : transform().children()) {
    pf::GameObject& member = child->gameObject();
    auto* status = member.getComponent<AllyStatus>();
    if (!status || status->isDeath()) continue;
    alliesCrowd_.push_back(&member);
    // May be null; the entry is pushed anyway so that one index means the same member in all three
    // lists, and AlliesMovement::flush tests it before use.
    characterAnimators_.push_back(member.getComponent<AllyTroopAnimator>());
    alliesStatus_.push_back(status);
    status->listedBy(this);
    if (allyMaterial)
      if (auto* mesh = member.getComponentInChildren<pf::MeshRenderer>(true)) mesh->material = allyMaterial;
    // A member gathered during a boost is protected for the rest of it.
    if (boosting) status->invulnerable = true;
  }
}

void AlliesController::UpdateCrowdAnchors() {
  const size_t n = alliesCrowd_.size();
  if (n == 0) return;
  // A lone member holds all three edges. backwardAnchor keeps its earlier value, which cannot
  // change the centre because there is just one candidate.
  if (n == 1) {
    leftChar_ = rightChar_ = forwardChar_ = alliesCrowd_[0]->ref();
    return;
  }
  size_t left = 0, right = 0, front = 0, rear = 0;
  glm::vec3 l = alliesCrowd_[0]->transform().position();
  glm::vec3 r = l, f = l, b = l;
  // Member 0 seeds all four extremes, so the scan starts at 1. With x values 0, -2, 3, -2, left
  // ends at index 1 and right at 2.
  for (size_t i = 1; i < n; ++i) {
    const glm::vec3 p = alliesCrowd_[i]->transform().position();
    // Strict comparisons: on a tie the member listed first keeps the role.
    if (p.x < l.x) l = p, left = i;
    if (p.x > r.x) r = p, right = i;
    if (p.z > f.z) f = p, front = i;
    if (p.z < b.z) b = p, rear = i;
  }
  leftChar_ = alliesCrowd_[left]->ref();
  rightChar_ = alliesCrowd_[right]->ref();
  forwardChar_ = alliesCrowd_[front]->ref();
  backwardAnchor = b;
  (void)rear;
}

void AlliesController::UpdateCenterChar() {
  const size_t n = alliesCrowd_.size();
  if (n == 0) return;
  pf::GameObject* left = LeftChar();
  pf::GameObject* right = RightChar();
  pf::GameObject* front = TopChar();
  // An edge member that is gone or awaiting destruction leaves the previous centre in place.
  if (!left || !right || !front) return;
  const glm::vec3 lp = left->transform().position();
  const glm::vec3 rp = right->transform().position();
  const glm::vec3 fp = front->transform().position();
  // Midpoint between the edges, not the average of the members: edges at x -2 and 4 with rear z 10
  // and front z 16 give x 1, z 13. Height is taken from the left member.
  const glm::vec3 middle{lp.x + (rp.x - lp.x) * 0.5f, lp.y,
                         backwardAnchor.z + (fp.z - backwardAnchor.z) * 0.5f};
  size_t best = 0;
  float bestDist = glm::length(alliesCrowd_[0]->transform().position() - middle);
  for (size_t i = 1; i < n; ++i) {
    alliesStatus_[i]->centerChar = false;
    const float d = glm::length(alliesCrowd_[i]->transform().position() - middle);
    if (d < bestDist) bestDist = d, best = i;
  }
  centerChar_ = alliesCrowd_[best]->ref();
  alliesStatus_[best]->centerChar = true;
}

void AlliesController::UpdateAllCrowdData() {
  UpdateCrowdMembers();
  UpdateCrowdAnchors();
  UpdateCenterChar();
  pf::log::debug("checkplay: crowd reset");
}

void AlliesController::OnCrowdGrowth() {
  UpdateCrowdMembers();
  UpdateCrowdAnchors();
}

void AlliesController::KillAnAlly(pf::GameObject& deadAlly) {
  pf::GameObject* container = scene().get(deadCharsContainer);
  // Has to come before the rebuild, which walks the crowd's children and would list the member
  // again if its status did not yet report death.
  deadAlly.transform().setParent(container ? &container->transform() : nullptr);
  UpdateCrowdMembers();
  if (!alliesCrowd_.empty()) {
    UpdateCrowdAnchors();
    const bool centreStillListed =
        std::find_if(alliesCrowd_.begin(), alliesCrowd_.end(),
                     [&](pf::GameObject* m) { return m->ref() == centerChar_; }) != alliesCrowd_.end();
    // A centre that is still listed is kept even if another member is now nearer the middle, so
    // the followed member does not switch on every death.
    if (!centreStillListed) UpdateCenterChar();
    return;
  }
  // The last member died on the road: the run is lost.
  if (GameMaster* gm = master()) gm->OnGameOver();
}

void AlliesController::UpdateCrowdImmortalityStatus(bool invulnerable) {
  // A member in mid-jump stays protected until it lands, whatever the boost does.
  for (AllyStatus* s : alliesStatus_) s->invulnerable = invulnerable || s->jumping;
}

// Later rebuilds do not alter the copy, so its pointers must not be used beyond the members'
// lifetime.
std::vector<pf::GameObject*> AlliesController::GetAllies() {
  std::lock_guard lock(object4List_);
  return alliesCrowd_;
}

// The three lists stay parallel here too (the per-frame passes index them together), so an
// ally is added with its animator holder and flags, and only if it could be a member at all.
void AlliesController::AddAllies(pf::GameObject& ally) {
  std::lock_guard lock(object4List_);
  auto* status = ally.getComponent<AllyStatus>();
  if (!status || status->isDeath()) return;
  // A second entry would make AlliesMovement::flush shift the same member twice per pass. Adding
  // does not re-parent, so the next rebuild drops an ally that is not a child of the crowd.
  if (std::find(alliesCrowd_.begin(), alliesCrowd_.end(), &ally) != alliesCrowd_.end()) return;
  alliesCrowd_.push_back(&ally);
  characterAnimators_.push_back(ally.getComponent<AllyTroopAnimator>());
  alliesStatus_.push_back(status);
  status->listedBy(this);
}

void AlliesController::RemoveAllies(pf::GameObject& ally) {
  std::lock_guard lock(object4List_);
  removeListed(ally);
}

// Takes no lock itself: RemoveAllies already holds object4List_, and a std::mutex must not be
// locked twice by one thread. Anchors and centre are left as they are.
void AlliesController::removeListed(pf::GameObject& ally) {
  auto it = std::find(alliesCrowd_.begin(), alliesCrowd_.end(), &ally);
  if (it == alliesCrowd_.end()) return;
  // Taken before the erase, which invalidates the iterator; the same index then closes the gap in
  // the other two lists.
  const auto i = it - alliesCrowd_.begin();
  alliesCrowd_.erase(it);
  characterAnimators_.erase(characterAnimators_.begin() + i);
  alliesStatus_.erase(alliesStatus_.begin() + i);
}

void AlliesController::forgetMember(AllyStatus& status) { removeListed(status.gameObject()); }
