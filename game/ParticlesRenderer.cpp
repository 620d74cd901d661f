/*
 * Turns the live particles of a particle system into quads of a canvas mesh. Initialize, run from
 * awake, binds the system and prepares the transform, texture area and sheet frame size that the
 * drawing shares; without a system the component switches itself off. Each update then steps the
 * simulation and marks the mesh dirty, and populateMesh copies the particles and writes their
 * quads.
 */
#include "game/ParticlesRenderer.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UICanvas.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The result lies from 0 up to 1 for negative input too: -0.25 gives 0.75.
float fract(float x) { return x - std::floor(x); }

}  // namespace

std::string ParticlesRenderer::mainTexture() const {
  if (!particleTexture.empty()) return particleTexture;
  return particleSprite;
}

bool ParticlesRenderer::Initialize() {
  _transform = &transform();
  // A repeated call keeps the bound system and only refreshes the texture area and sheet values
  // below.
  if (!_particleSystem) {
    pf::ParticleSystem* ps = gameObject().getComponent<pf::ParticleSystem>();
    if (!ps) return false;
    _particleSystem = ps;
    // This graphic draws and steps the system; the 3D pass and the particle updater leave it.
    ps->edit().manualSimulation = true;
    ps->edit().scalingMode = pf::ScalingMode::Hierarchy;
    _particles.clear();
    // The reserved capacity is also the limit on quads drawn in populateMesh, not just a saving of
    // allocations. A negative maximum counts as 0.
    _particles.reserve(static_cast<size_t>(std::max(0, ps->settings().maxParticles)));
  } else if (_particles.capacity() == 0) {
    _particles.reserve(static_cast<size_t>(std::max(0, _particleSystem->settings().maxParticles)));
  }
  if (!particleTexture.empty())
    _uv = {0.0f, 0.0f, 1.0f, 1.0f};
  else if (!particleSprite.empty())
    _uv = particleSpriteUV;

  // This is a copy, so a later change to the system's sheet settings shows only after Initialize
  // runs again.
  _textureSheetAnimation = _particleSystem->settings().textureSheet;
  _textureSheetAnimationFrames = 0;
  _textureSheedAnimationFrameSize = {0.0f, 0.0f};
  // With a tile count of 0 or less the frame count stays 0, which avoids a division by zero and
  // makes populateMesh use the whole _uv area.
  if (_textureSheetAnimation.enabled && _textureSheetAnimation.tilesX > 0 && _textureSheetAnimation.tilesY > 0) {
    _textureSheetAnimationFrames = _textureSheetAnimation.tilesX * _textureSheetAnimation.tilesY;
    _textureSheedAnimationFrameSize = {1.0f / static_cast<float>(_textureSheetAnimation.tilesX),
                                       1.0f / static_cast<float>(_textureSheetAnimation.tilesY)};
  }
  return true;
}

void ParticlesRenderer::awake() {
  if (Initialize()) return;
  pf::log::warn("ui: {} has no particle system to draw; its particle renderer is off", gameObject().name);
  setEnabled(false);
}

void ParticlesRenderer::update() {
  pf::ParticleSystem* ps = _particleSystem.get();
  if (!ps) return;
  ps->simulate(time().unscaledDeltaTime, false);
  setVerticesDirty();
}

// Falls back to 1 without a canvas or with a scale that is not positive, so the caller can divide
// by it.
float ParticlesRenderer::canvasScale() const {
  const pf::UICanvas* canvas = gameObject().getComponentInParent<pf::UICanvas>();
  if (!canvas) return 1.0f;
  pf::Scene& s = scene();
  const float k = canvas->scaleFactor({static_cast<float>(s.screen().width), static_cast<float>(s.screen().height)});
  return k > 0.0f ? k : 1.0f;
}

void ParticlesRenderer::populateMesh(pf::UIMesh& mesh) {
  mesh.clear();
  if (!gameObject().activeInHierarchy()) return;
  const pf::ParticleSystem* ps = _particleSystem.get();
  if (!ps) return;
  const std::vector<pf::Particle>& live = ps->particles();
  // Particles beyond the reserved capacity are not drawn, and the copy below therefore never
  // reallocates.
  const size_t n = std::min(live.size(), _particles.capacity());
  if (n == 0) return;
  _particles.assign(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(n));

  const bool worldSpace = ps->settings().simulationSpace == pf::SimulationSpace::World;
  const bool shapeScaling = ps->settings().scalingMode == pf::ScalingMode::Shape;
  const float scale = shapeScaling ? canvasScale() : 1.0f;
  const pf::TextureSheet& sheet = _textureSheetAnimation;
  for (const pf::Particle& particle : _particles) {
    glm::vec3 p3 = worldSpace ? _transform->inverseTransformPoint(particle.position) : particle.position;
    glm::vec2 p{p3.x, p3.y};
    // Degrees to radians, sign reversed for the canvas's y-up frame.
    const float r = particle.rotation * (-kPi / 180.0f);
    const glm::vec4 color = ps->currentColor(particle);
    const float h = ps->currentSize(particle) * 0.5f;
    // Initialize sets Hierarchy scaling, so this applies only if the mode is changed to Shape
    // afterwards. Positions are divided, sizes are not: x = 200 at scale 2 becomes 100.
    if (shapeScaling) p /= scale;

    glm::vec4 uv = _uv;
    if (_textureSheetAnimationFrames > 0) {
      // Falls from 1 at birth to 0 at death; a zero start lifetime counts as the end of life.
      const float life = particle.startLifetime > 0.0f ? particle.remainingLifetime / particle.startLifetime : 0.0f;
      // On a 4x2 sheet with one cycle over the whole sheet, a quarter of life left gives progress
      // 0.75 and frame 6: column 2, row 1, so u runs from 0.5 to 0.75 and v from 0.5 to 1.
      const float progress = fract((1.0f - life) * sheet.cycleCount);
      int frame = 0;
      if (sheet.mode == pf::TextureSheet::Mode::SingleRow)
        frame = static_cast<int>(std::floor(progress * static_cast<float>(sheet.tilesX))) + sheet.rowIndex * sheet.tilesX;
      else
        frame = static_cast<int>(std::floor(progress * static_cast<float>(_textureSheetAnimationFrames)));
      // Wraps a rowIndex outside the sheet. The remainder of a negative number is negative in C++,
      // hence the correction after it.
      frame %= _textureSheetAnimationFrames;
      if (frame < 0) frame += _textureSheetAnimationFrames;
      const int row = frame / sheet.tilesX;
      uv.x = _textureSheedAnimationFrameSize.x * static_cast<float>(frame % sheet.tilesX);
      uv.y = _textureSheedAnimationFrameSize.y * static_cast<float>(row);
      uv.z = uv.x + _textureSheedAnimationFrameSize.x;
      uv.w = uv.y + _textureSheedAnimationFrameSize.y;
    }

    glm::vec2 c1, c2, c3, c4;
    if (r != 0.0f) {
      // a and b are the half-extents along the turned axes. At angle 0 they would be (h, 0) and
      // (0, h), giving the same corners in the same order as the plain branch, which saves the
      // trigonometry.
      const glm::vec2 a = glm::vec2(std::cos(r), std::sin(r)) * h;
      const glm::vec2 b = glm::vec2(std::cos(r + kPi / 2.0f), std::sin(r + kPi / 2.0f)) * h;
      c1 = p - a - b;
      c2 = p - a + b;
      c3 = p + a + b;
      c4 = p + a - b;
    } else {
      c1 = {p.x - h, p.y - h};
      c2 = {p.x - h, p.y + h};
      c3 = {p.x + h, p.y + h};
      c4 = {p.x + h, p.y - h};
    }
    // Corners and texture coordinates go round in the same order, starting at the minimum of both;
    // changing one order alone would twist the picture.
    _quad[0] = {c1, color, {uv.x, uv.y}};
    _quad[1] = {c2, color, {uv.x, uv.w}};
    _quad[2] = {c3, color, {uv.z, uv.w}};
    _quad[3] = {c4, color, {uv.z, uv.y}};
    mesh.addQuad(_quad);
  }
}
