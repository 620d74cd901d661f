#pragma once
// PlaneScore: one numbered score plane behind the arena. The beaten boss is thrown onto the
// row; the plane it lies on for 7 seconds closes the battle as a win.
//
// The boss's ragdoll has several colliders, each of which reports its own stays; the plane
// keeps the set of boss colliders touching it, advances its timer once per physics step
// whatever their number, and resets it only when the last one has left.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec4.hpp>

#include <vector>

namespace pf {
class MeshRenderer;
class ParticleSystem;
class Text3D;
}  // namespace pf
class BossController;
class EndGameBattle;

class PlaneScore : public pf::Component {
public:
  static constexpr float REST_SEC = 7.0f;
  static constexpr glm::vec4 WIN_COLOUR{0.30f, 0.85f, 0.35f, 1.0f};

  pf::Ref<pf::MeshRenderer> meshRenderer;
  pf::Ref<pf::Text3D> text;
  std::vector<pf::Ref<pf::ParticleSystem>> confeti;
  pf::Ref<EndGameBattle> batlleEndGame;
  glm::vec4 firstColor{1.0f};
  glm::vec4 nextColor{1.0f};
  float score = 0.0f;
  float time = 0.0f;
  int index = -1;  // place in the battle's row, set when the row is laid

  void SetScore(float score);
  void Init(EndGameBattle& battle, glm::vec4 color);
  // This plane ends the battle as a win: a strong pulse, the battle marked finished, the plane
  // green, the confetti, then the battle's closing sequence.
  void CloseAsWin();
  // Boss colliders on the plane now.
  size_t touching() const { return touching_.size(); }

  void awake() override;
  void onDisable() override;
  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerStay(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;

private:
  BossController* bossOf(const pf::Collider& c) const;
  bool battleFinished() const;
  std::vector<const pf::Collider*> touching_;
  double lastStep_ = -1.0;  // fixed time of the step that last advanced the timer
};
