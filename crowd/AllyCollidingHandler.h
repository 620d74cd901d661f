#pragma once
// AllyCollidingHandler: what a character's standard collider does on contact with the track.
//   enters "Fragile Obstacle Standard Collider"  dies, even when invulnerable
//   overlaps "TriggerButton"                      presses the button
//   overlaps "Obstacle Standard Collider"         dies unless invulnerable; while the crowd
//                                                 boosts, smashes it if its parent is tagged
//                                                 "Destroyable Obstacle"; a jumping character
//                                                 passes through
// It sits on the collider's object (a child of the character); the character's flags are on
// the parent. After its character dies it is disabled.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>

#include <vector>

class AlliesController;
class AllyStatus;

class AllyCollidingHandler : public pf::Component {
public:
  static constexpr float kDestructionFxSec = 4.0f;

  pf::Ref<AlliesController> alliesController;  // the crowd, looked up on contact
  pf::Ref<AllyStatus> selfStatus;              // found on the parent when created
  pf::TemplateRef destructionFXTemplate;       // explosion where a smashed obstacle stood
  std::vector<glm::vec3> tempoFx;              // scratch: explosion positions

  void awake() override;
  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerStay(pf::Collider& other) override;

private:
  pf::GameObject* character() const;
  AlliesController* crowdOf() const;
  void disableOwnCollider();
  void dieOnFragile();
  void dieOnObstacle(pf::Collider& other);
  void smash(pf::Collider& other, pf::GameObject& obstacle);
  bool alive() const;
  // A member of a crowd that reached its end area: the track's obstacles no longer reach it.
  bool pastTheTrack() const;
};
