#pragma once
// KingDeathFX: an effect object whose inner body (child 0's child 0) is thrown on its first
// frame and splashes when it lands on "Terrain", at most playTimes times.
#include "platform/scene/Component.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>

#include <string>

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
};
