#pragma once
// AlliesController: owns the player's crowd. The crowd is the object this component sits on;
// its direct children are the members. It keeps three parallel member lists (objects, animator
// holders, flags), the four outermost members the steering clamps against, and the centre
// member the camera follows; it handles a member's death and resets the crowd to the single
// main character before every run.
//
// There is no formation: a member keeps the place where it joined and the steering moves all
// members by the same amount, so the crowd's shape is the union of where they were gathered.
// The lists are rebuilt only when membership changes (gathering, death, reset), never per frame.
//
// The lists hold raw pointers for the per-frame passes; they stay valid because a listed
// member's AllyStatus removes it from them before the member is freed (AllyStatus::onDestroy).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>

#include <mutex>
#include <vector>

namespace pf {
class GameObject;
struct Material;
}  // namespace pf
class GameMaster;
class AllyStatus;
class AllyTroopAnimator;

class AlliesController : public pf::Component {
public:
  static inline AlliesController* Instance = nullptr;

  pf::Ref<GameMaster> gameMaster;     // scene-set; falls back to GameMaster::Instance
  pf::ObjectRef deadCharsContainer;   // where dead members go; scene-set (none: the scene root)
  pf::TemplateRef heroTemplate;       // the main character; scene-set
  pf::Material* allyMaterial = nullptr;  // the crowd's look, given to every listed member

  // The living members in the crowd object's child order, and their animator holders and
  // flags in the same order. Valid until the next rebuild.
  const std::vector<pf::GameObject*>& AlliesCrowd() const { return alliesCrowd_; }
  const std::vector<AllyTroopAnimator*>& CharacterAnimators() const { return characterAnimators_; }
  const std::vector<AllyStatus*>& AlliesStatus() const { return alliesStatus_; }
  size_t memberCount() const { return alliesCrowd_.size(); }

  // Outermost members: smallest x, largest x, largest z. Null once the member is gone.
  pf::GameObject* LeftChar() const;
  pf::GameObject* RightChar() const;
  pf::GameObject* TopChar() const;
  // Position of the rearmost member at the last rebuild with two or more members (a copy).
  glm::vec3 backwardAnchor{0.0f};
  // The member closest to the crowd's middle; the camera follows it. Null while none.
  pf::GameObject* CenterChar() const;
  pf::GameObject* MainChar() const;

  // Removes every member and creates the main character "MainChar" at the world origin.
  // Called on the crowd's first frame and by the game master's reset.
  void Reset();
  // One pass over the children: members in child order; a child without an AllyStatus or a
  // dead one is skipped. During a boost every member listed becomes invulnerable.
  void UpdateCrowdMembers();
  // Left, right, front and rear from the current positions; ties keep the earlier member.
  void UpdateCrowdAnchors();
  void UpdateCenterChar();
  void UpdateAllCrowdData();
  // A member joined: members and anchors, not the centre (the camera target stays put).
  void OnCrowdGrowth();
  // A member died: it leaves the crowd at once; the last death loses the run.
  void KillAnAlly(pf::GameObject& deadAlly);
  void UpdateCrowdImmortalityStatus(bool invulnerable);

  // The crowd reached the end of its track (the arena's entry or the bonus chest): from here
  // the run is over and no obstacle of the track takes a member, so the fighter or the lead
  // character the end sequence works with cannot be killed on its way in. Reset clears it.
  void ReachEnd() { endReached_ = true; }
  bool EndReached() const { return endReached_; }

  // Locked list operations for callers off the crowd's own flow; the crowd itself does not use
  // them. GetAllies returns a copy taken under the lock; AddAllies takes only a living member
  // (one with an AllyStatus) and keeps the three lists parallel.
  std::vector<pf::GameObject*> GetAllies();
  void AddAllies(pf::GameObject& ally);
  void RemoveAllies(pf::GameObject& ally);

  // A listed member is being freed outside the crowd's own flows (AllyStatus calls this).
  void forgetMember(AllyStatus& status);

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  pf::GameObject& createMainChar();
  GameMaster* master() const;
  void removeListed(pf::GameObject& ally);
  pf::GameObject* resolve(pf::ObjectRef r) const;

  std::vector<pf::GameObject*> alliesCrowd_;
  std::vector<AllyTroopAnimator*> characterAnimators_;
  std::vector<AllyStatus*> alliesStatus_;
  pf::ObjectRef leftChar_, rightChar_, forwardChar_, centerChar_, mainChar_;
  std::mutex object4List_;
  bool endReached_ = false;
};
