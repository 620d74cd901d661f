#pragma once
// A particle effect: emits particles from a shape (bursts and a rate over time), moves them
// under gravity and expires them after their lifetime. Particles live in the emitter's local
// space (they follow a moving emitter) or in world space (they stay where they were born).
//
// Driven by ParticleSystemsUpdater in the scene's Late phase on scaled time, or on unscaled time
// with useUnscaledTime (effects on paused menus). A system with manualSimulation is skipped
// by the updater; its owner calls simulate() (the UI particle renderer does). The updater
// visits only live systems (emitting or with particles): play(), emit() and a restarting
// simulate() put an enabled system on its list, and it drops off once finished and empty, so
// a crowd's idle effects cost nothing per frame.
//
// Random draws come from the system's own generator, seeded from randomSeed (0: from the
// component's creation order), so a replay with the same scene gives the same particles.
#include "platform/core/Random.h"
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct MinMaxFloat {
  float min = 0.0f, max = 0.0f;
  MinMaxFloat() = default;
  MinMaxFloat(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally as a number
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
  float draw(Rng& rng) const { return min == max ? min : rng.rangeFloat(min, max); }
  bool operator==(const MinMaxFloat&) const = default;
};

struct MinMaxColor {
  glm::vec4 min{1.0f}, max{1.0f};
  MinMaxColor() = default;
  MinMaxColor(glm::vec4 c) : min(c), max(c) {}  // NOLINT
  MinMaxColor(glm::vec4 lo, glm::vec4 hi) : min(lo), max(hi) {}
  bool operator==(const MinMaxColor&) const = default;
};

struct ParticleBurst {
  float timeSec = 0.0f;  // into each cycle of the system
  int count = 0;
  int cycles = 1;            // how many times the burst repeats in a cycle
  float intervalSec = 0.0f;  // between repeats
  bool operator==(const ParticleBurst&) const = default;
};

enum class EmitterShape { Sphere, Cone, Box };
enum class SimulationSpace { Local, World };
// How the system's scale is read: from the whole hierarchy, the object's own scale only, or
// the shape alone (the UI renderer divides positions by the canvas scale in that mode).
enum class ScalingMode { Hierarchy, Local, Shape };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// A flip-book texture: tilesX x tilesY frames played over each particle's life.
struct TextureSheet {
  enum class Mode { WholeSheet, SingleRow };
  bool enabled = false;
  int tilesX = 1, tilesY = 1;
  Mode mode = Mode::WholeSheet;
  int rowIndex = 0;        // SingleRow
  float cycleCount = 1.0f;  // times the animation plays over a lifetime
  int frameCount() const { return tilesX * tilesY; }
  // Frame shown at life fraction t (0 born, 1 expiring).
  int frameAt(float lifeFraction) const;
  // Texture rectangle (uMin, vMin, uMax, vMax) of a frame; rows counted from v = 0.
  glm::vec4 frameRect(int frame) const;
  bool operator==(const TextureSheet&) const = default;
};

struct Particle {
  glm::vec3 position{0.0f};  // in the simulation space (emitter-local or world)
  glm::vec3 velocity{0.0f};
  glm::vec4 startColor{1.0f};
  float startSize = 1.0f;
  float rotation = 0.0f;         // degrees about the view axis
  float angularVelocity = 0.0f;  // degrees per second
  float remainingLifetime = 0.0f;
  float startLifetime = 1.0f;
  float lifeFraction() const { return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

class ParticleSystem;

// A live system's place on its scene's list of systems to simulate.
struct LiveParticleSystem {
  explicit LiveParticleSystem(ParticleSystem* owner) : system(owner) {}
  ParticleSystem* system;
  SceneRegistry<LiveParticleSystem>::Entry entry;
  SceneRegistry<LiveParticleSystem>::Entry& registryEntry() { return entry; }
};

// What an effect looks like: everything a template sets. Every crowd member carries the same
// few effects, so systems with equal settings share one copy (see ParticleSystem::edit).
struct ParticleSettings {
  // Main settings.
  float durationSec = 1.0f;
  bool looping = true;
  bool playOnAwake = true;
  MinMaxFloat startLifetime{1.0f};
  MinMaxFloat startSpeed{2.0f};
  MinMaxFloat startSize{0.25f};
  MinMaxFloat startRotation{0.0f};    // degrees
  MinMaxFloat angularVelocity{0.0f};  // degrees per second
  MinMaxColor startColor{};
  float gravityModifier = 0.0f;  // times the world gravity (0, -9.81, 0)
  SimulationSpace simulationSpace = SimulationSpace::Local;
  ScalingMode scalingMode = ScalingMode::Local;
  bool useUnscaledTime = false;
  bool manualSimulation = false;
  int maxParticles = 1000;
  uint32_t randomSeed = 0;
  // Over each particle's life: size and alpha go linearly from 1 to these factors.
  float endSizeFactor = 1.0f;
  float endAlphaFactor = 1.0f;

  // Emission.
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;

  // Shape: the emitter's local +y is the cone's axis and the box's emitting direction.
  EmitterShape shape = EmitterShape::Cone;
  float radius = 0.5f;            // sphere and cone base
  float coneAngleDeg = 25.0f;     // half angle
  glm::vec3 boxSize{1.0f};

  TextureSheet textureSheet;
  std::string material;  // shared material name for the renderer

  bool operator==(const ParticleSettings&) const = default;
};

class ParticleSystem : public Component {
public:
  ParticleSystem();

  // The settings in force (shared: read only).
  const ParticleSettings& settings() const { return *settings_; }
  // The settings to change: from then on this system's own copy, so a change never reaches
  // another system that shared them.
  ParticleSettings& edit();

  // Control. play() restarts the cycle when the system was stopped (particles still alive
  // from before keep living); on a playing system it does nothing.
  void play();
  void stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void clear();
  // Playing: emitting, or stopped emitting with particles still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  // Emits count particles now, also when stopped.
  void emit(int count);

  // Advances the simulation by dtSec (<= 0 does nothing). restart starts the cycle from 0.
  void simulate(float dtSec, bool restart = false);

  // Live particles, in the simulation space.
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }
  // Current colour and size of a particle (start values with the over-lifetime factors).
  glm::vec4 currentColor(const Particle& p) const;
  float currentSize(const Particle& p) const;
  // A particle's position in world space, whatever the simulation space.
  glm::vec3 worldPosition(const Particle& p) const;
  // Seconds into the current cycle.
  float time() const { return cycleTimeSec_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  SceneRegistry<ParticleSystem>::Entry& registryEntry() { return entry_; }
  // On the updater's list: enabled and alive (one that just finished stays until its next pass).
  bool isListedLive() const { return live_.entry.isRegistered(); }
  // The updater's side of the live list: drops a system that is no longer alive.
  void unlistIfIdle();

private:
  void listIfLive();

  // The emitter's world pose, asked of its transform chain once per call that spawns rather
  // than once per particle (a burst of a crowd's effects spawns hundreds).
  struct EmitterPose {
    bool known = false;
    glm::mat4 toWorld{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  const EmitterPose& emitterPose(EmitterPose& pose) const;
  void spawn(float ageSec, EmitterPose& pose);
  void ensureSeeded();
  int burstCountBetween(float fromSec, float toSec, bool includeFrom) const;

  // Points at ownSettings_ once edited, else at a shared copy; shared copies are never freed
  // (there are as many as there are distinct effects).
  const ParticleSettings* settings_;
  std::unique_ptr<ParticleSettings> ownSettings_;
  std::vector<Particle> particles_;
  Rng rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool cycleFresh_ = true;  // bursts at the cycle's start time still fire
  float cycleTimeSec_ = 0.0f;
  double emitDebt_ = 0.0;  // fractional particles owed by the rate
  SceneRegistry<ParticleSystem>::Entry entry_;
  LiveParticleSystem live_{this};
};

// Declares "ParticleSystem" to the template registry (platform/template/BuiltinParticles.cpp).
class ComponentRegistry;
void registerParticleComponents(ComponentRegistry& registry);

}  // namespace pf
