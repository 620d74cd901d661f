#pragma once
// KingDeathFX: an effect object whose inner body (child 0's child 0) is thrown on its first
// frame and splashes when it lands on "Terrain", at most playTimes times.
#include "platform/scene/Component.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>

#include <string>

namespace pf {
class Collider;
}

class KingDeathFX : public pf::Component {
public:
  static constexpr float kLingerSec = 3.0f;

  glm::vec3 direction{0.0f};
  float force = 0.0f;
  pf::TemplateRef deathFXTemplate;
  std::string king1;  // shared material of the splash's particles
  int playTimes = 0;
  int playedTimes = 0;

  void start() override;
  void onTriggerEnter(pf::Collider& other) override;
  // A trigger the thrown body entered; the splash appears where the body is.
  void onPieceEntered(pf::Collider& other, const glm::vec3& at);
};

// On the thrown body (child 0's child 0 of a KingDeathFX): the physics reports the body's
// contacts to the body's own object, so this hands them to the effect it belongs to.
class KingDeathFXPiece : public pf::Component {
public:
  void onTriggerEnter(pf::Collider& other) override;
};
