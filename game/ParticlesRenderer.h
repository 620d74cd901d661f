#pragma once
// ParticlesRenderer: draws the live particles of the particle system on the same object as
// quads of the canvas mesh, so reward, chest and gift panels show their sparkles and confetti
// in the canvas's order and under its masks. One quad per particle, with the particle's
// colour, size, rotation and texture-sheet frame. It also advances the simulation itself on
// unscaled time, so the effects keep playing while the game's time is paused or slowed.
//
// Particle positions and sizes are canvas pixels in this object's space (a world-space system
// is brought into it through the object's transform).
#include "platform/fx/ParticleSystem.h"
#include "platform/scene/ObjectRef.h"
#include "platform/ui/UIMeshGraphic.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

class ParticlesRenderer : public pf::UIMeshGraphic {
public:
  std::string particleTexture;  // resource path of the picture drawn
  // Used when there is no texture: a picture and the part of it the sprite covers
  // (x min, y min, x max, y max in texture coordinates, v up).
  std::string particleSprite;
  glm::vec4 particleSpriteUV{0.0f, 0.0f, 1.0f, 1.0f};
  bool isPlay = false;  // not read

  // particleTexture if set, else the sprite's picture, else none.
  std::string mainTexture() const override;
  // Prepares the fields; false when the object has no particle system.
  bool Initialize();

  uint32_t ticks() const override { return pf::TickUpdate; }
  void awake() override;
  void update() override;

  const glm::vec4& uv() const { return _uv; }
  int textureSheetAnimationFrames() const { return _textureSheetAnimationFrames; }

protected:
  void populateMesh(pf::UIMesh& mesh) override;

private:
  float canvasScale() const;

  pf::Transform* _transform = nullptr;
  pf::Ref<pf::ParticleSystem> _particleSystem;
  std::vector<pf::Particle> _particles;  // read buffer, sized to the system's maximum
  std::array<pf::UIVertex, 4> _quad{};
  glm::vec4 _uv{0.0f};
  pf::TextureSheet _textureSheetAnimation;
  int _textureSheetAnimationFrames = 0;
  glm::vec2 _textureSheedAnimationFrameSize{0.0f};
};
