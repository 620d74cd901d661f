#include "platform/fx/ParticleSystem.h"

#include "platform/core/Bits.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace pf {

namespace {

constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};
// A long stall replays at most this many cycles of emission; older ones would have died anyway
// for any sane lifetime, and the cap bounds the work.
constexpr int kMaxCyclesPerStep = 64;

float fract(float x) { return x - std::floor(x); }

const ParticleSettings& defaultSettings() {
  static const ParticleSettings defaults;
  return defaults;
}

// The one shared copy of settings equal to s. Kept for the life of the process: there are as
// many as the content has distinct effects.
const ParticleSettings* sharedSettings(const ParticleSettings& s) {
  // A few fields that tell effects apart, mixed a word at a time.
  // 64 bits on every target (the web's size_t is 32): the slot below takes the top six.
  auto word = [](float f) { return static_cast<uint64_t>(floatBits(f)); };
  uint64_t h = std::hash<std::string_view>{}(s.material);
  for (uint64_t w : {word(s.durationSec), word(s.rateOverTime), static_cast<uint64_t>(s.maxParticles),
                     word(s.startLifetime.max), word(s.startSize.max), word(s.startColor.max.r),
                     static_cast<uint64_t>(s.bursts.size()),
                     s.bursts.empty() ? uint64_t{0} : static_cast<uint64_t>(s.bursts[0].count)})
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  // Effects are woken in runs of the same few (a member's eight, a module's own): the last
  // answer per hash slot on this thread, checked for equality, spares the lock and the table.
  thread_local std::array<const ParticleSettings*, 64> recent;  // zeroed
  const ParticleSettings*& seen = recent[h >> 58];
  if (seen && *seen == s) return seen;
  static std::mutex lock;
  static auto* table = new std::unordered_multimap<uint64_t, const ParticleSettings*>();
  std::lock_guard guard(lock);
  auto [first, last] = table->equal_range(h);
  for (auto it = first; it != last; ++it)
    if (*it->second == s) return seen = it->second;
  const auto* made = new ParticleSettings(s);
  table->emplace(h, made);
  return seen = made;
}

}  // namespace

ParticleSystem::ParticleSystem() : settings_(&defaultSettings()) {}

ParticleSettings& ParticleSystem::edit() {
  if (!ownSettings_) {
    ownSettings_ = std::make_unique<ParticleSettings>(*settings_);
    settings_ = ownSettings_.get();
  }
  return *ownSettings_;
}

int TextureSheet::frameAt(float lifeFraction) const {
  const int frames = frameCount();
  if (!enabled || frames <= 0) return 0;
  // With 8 frames on the whole sheet and 2 cycles, a life fraction of 0.75 gives progress 0.5 and
  // frame 4.
  const float progress = fract(std::clamp(lifeFraction, 0.0f, 1.0f) * cycleCount);
  int frame = mode == Mode::WholeSheet ? static_cast<int>(std::floor(progress * static_cast<float>(frames)))
                                       : static_cast<int>(std::floor(progress * static_cast<float>(tilesX))) +
                                             rowIndex * tilesX;
  // A rowIndex outside the sheet wraps round: of 8 frames, -3 becomes 5.
  frame %= frames;
  return frame < 0 ? frame + frames : frame;
}

glm::vec4 TextureSheet::frameRect(int frame) const {
  if (!enabled || tilesX <= 0 || tilesY <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float sx = 1.0f / static_cast<float>(tilesX), sy = 1.0f / static_cast<float>(tilesY);
  // Frames run row by row: on a 4 by 2 sheet, frame 5 is column 1 of row 1, so u = 0.25 and v =
  // 0.5.
  const int row = frame / tilesX;
  const float u = sx * static_cast<float>(frame % tilesX), v = sy * static_cast<float>(row);
  return {u, v, u + sx, v + sy};
}

void ParticleSystem::ensureSeeded() {
  if (seeded_) return;
  seeded_ = true;
  // Creation order is deterministic in a replayed scene, unlike addresses or the clock.
  uint64_t s = settings_->randomSeed ? settings_->randomSeed : serial() * 0x9E3779B97F4A7C15ull;
  rng_.reseed(static_cast<uint32_t>(s ^ (s >> 32)));
}

void ParticleSystem::awake() {
  // The template has set the fields by now: share them with every system set up alike.
  if (ownSettings_) {
    settings_ = sharedSettings(*ownSettings_);
    ownSettings_.reset();
  }
}

void ParticleSystem::onEnable() {
  entry_.add(this, scene());
  if (settings_->playOnAwake) play();
  listIfLive();  // played while disabled
}

void ParticleSystem::onDisable() {
  entry_.remove();
  live_.entry.remove();
  // Clearing also leaves playing_ false, so play() in the next onEnable starts a new cycle instead
  // of returning early.
  stop(ParticleStopBehavior::StopEmittingAndClear);
}

// Only enabled systems are listed: a disabled one is not simulated, and onEnable lists it.
void ParticleSystem::listIfLive() {
  if (entry_.isRegistered() && isAlive()) live_.entry.add(&live_, scene());
}

void ParticleSystem::unlistIfIdle() {
  if (!isAlive()) live_.entry.remove();
}

void ParticleSystem::play() {
  // Only an emitting system ignores the call. One that was stopped and still has particles starts
  // a new cycle beside them.
  if (playing_ && emitting_) return;
  playing_ = emitting_ = true;
  cycleTimeSec_ = 0.0f;
  cycleFresh_ = true;
  emitDebt_ = 0.0;
  listIfLive();
}

void ParticleSystem::stop(ParticleStopBehavior behavior) {
  emitting_ = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
  // Leftover particles keep the system playing until simulate() has removed the last one.
  playing_ = !particles_.empty();
}

void ParticleSystem::clear() {
  particles_.clear();
  playing_ = emitting_;
}

void ParticleSystem::emit(int count) {
  ensureSeeded();
  EmitterPose pose;
  for (int i = 0; i < count; ++i) spawn(0.0f, pose);
  if (!particles_.empty()) playing_ = true;
  listIfLive();
}

glm::vec4 ParticleSystem::currentColor(const Particle& p) const {
  glm::vec4 c = p.startColor;
  c.a *= 1.0f + (settings_->endAlphaFactor - 1.0f) * std::clamp(p.lifeFraction(), 0.0f, 1.0f);
  return c;
}

float ParticleSystem::currentSize(const Particle& p) const {
  return p.startSize * (1.0f + (settings_->endSizeFactor - 1.0f) * std::clamp(p.lifeFraction(), 0.0f, 1.0f));
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
  return settings_->simulationSpace == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

const ParticleSystem::EmitterPose& ParticleSystem::emitterPose(EmitterPose& pose) const {
  if (!pose.known) {
    pose.toWorld = transform().localToWorld();
    pose.rotation = transform().rotation();
    pose.known = true;
  }
  return pose;
}

void ParticleSystem::spawn(float ageSec, EmitterPose& pose) {
  if (static_cast<int>(particles_.size()) >= settings_->maxParticles) return;
  Particle p;
  p.startLifetime = std::max(0.0f, settings_->startLifetime.draw(rng_));
  // Draw everything before deciding whether it already died, so the sequence of draws (and so
  // every later particle) does not depend on the frame rate.
  glm::vec3 pos{0.0f}, dir{0.0f, 1.0f, 0.0f};
  switch (settings_->shape) {
    case EmitterShape::Sphere: {
      glm::vec3 v;
      do {
        v = {rng_.rangeFloat(-1, 1), rng_.rangeFloat(-1, 1), rng_.rangeFloat(-1, 1)};
      } while (glm::dot(v, v) > 1.0f);
      pos = v * settings_->radius;
      float len = glm::length(v);
      dir = len > 1e-4f ? v / len : glm::vec3(0, 1, 0);
      break;
    }
    case EmitterShape::Cone: {
      float r = std::sqrt(rng_.value()), a = rng_.rangeFloat(0.0f, 6.2831853f);
      glm::vec2 disk{r * std::cos(a), r * std::sin(a)};
      pos = {disk.x * settings_->radius, 0.0f, disk.y * settings_->radius};
      float spread = std::tan(glm::radians(std::clamp(settings_->coneAngleDeg, 0.0f, 89.0f)));
      dir = glm::normalize(glm::vec3(disk.x * spread, 1.0f, disk.y * spread));
      break;
    }
    case EmitterShape::Box:
      pos = {rng_.rangeFloat(-0.5f, 0.5f) * settings_->boxSize.x, rng_.rangeFloat(-0.5f, 0.5f) * settings_->boxSize.y,
             rng_.rangeFloat(-0.5f, 0.5f) * settings_->boxSize.z};
      break;
  }
  const float speed = settings_->startSpeed.draw(rng_);
  p.startSize = settings_->startSize.draw(rng_);
  p.rotation = settings_->startRotation.draw(rng_);
  p.angularVelocity = settings_->angularVelocity.draw(rng_);
  float t = rng_.value();
  p.startColor = settings_->startColor.min + (settings_->startColor.max - settings_->startColor.min) * t;
  if (ageSec >= p.startLifetime) return;

  glm::vec3 g = kGravity * settings_->gravityModifier;
  if (settings_->simulationSpace == SimulationSpace::World) {
    const EmitterPose& e = emitterPose(pose);
    p.position = glm::vec3(e.toWorld * glm::vec4(pos, 1.0f));  // transformPoint, from the kept matrix
    p.velocity = e.rotation * dir * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
    g = glm::inverse(emitterPose(pose).rotation) * g;  // gravity pulls down in the world
  }
  p.position += p.velocity * ageSec + 0.5f * g * ageSec * ageSec;
  p.velocity += g * ageSec;
  p.rotation += p.angularVelocity * ageSec;
  p.remainingLifetime = p.startLifetime - ageSec;
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dtSec, bool restart) {
  ensureSeeded();
  if (restart) {
    playing_ = emitting_ = true;
    cycleTimeSec_ = 0.0f;
    cycleFresh_ = true;
    emitDebt_ = 0.0;
    listIfLive();
  }
  if (!(dtSec > 0.0f)) return;

  glm::vec3 g = kGravity * settings_->gravityModifier;
  if (settings_->simulationSpace == SimulationSpace::Local) g = glm::inverse(transform().rotation()) * g;
  for (auto& p : particles_) {
    p.remainingLifetime -= dtSec;
    p.position += p.velocity * dtSec + 0.5f * g * dtSec * dtSec;
    p.velocity += g * dtSec;
    p.rotation += p.angularVelocity * dtSec;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                   particles_.end());

  if (emitting_) {
    EmitterPose pose;
    const float duration = std::max(settings_->durationSec, 1e-3f);
    float remaining = dtSec;
    for (int cycles = 0; remaining > 0.0f && emitting_ && cycles <= kMaxCyclesPerStep;) {
      const float start = cycleTimeSec_;
      const float step = std::min(remaining, duration - start);
      const float end = start + step;
      // Particles born inside this frame are aged by the rest of it.
      for (const auto& b : settings_->bursts)
        for (int r = 0; r < std::max(1, b.cycles); ++r) {
          float at = b.timeSec + static_cast<float>(r) * b.intervalSec;
          if ((at > start || (cycleFresh_ && at == start)) && at <= end && at <= duration)
            for (int i = 0; i < b.count; ++i) spawn(remaining - (at - start), pose);
        }
      emitDebt_ += static_cast<double>(std::max(0.0f, settings_->rateOverTime)) * step;
      const int n = static_cast<int>(std::floor(emitDebt_));
      emitDebt_ -= n;
      for (int i = 0; i < n; ++i) spawn(remaining - step * static_cast<float>(i + 1) / static_cast<float>(n), pose);
      cycleFresh_ = false;
      cycleTimeSec_ = end;
      remaining -= step;
      if (cycleTimeSec_ >= duration) {
        if (settings_->looping) {
          cycleTimeSec_ = 0.0f;
          cycleFresh_ = true;
          ++cycles;
        } else {
          emitting_ = false;
        }
      }
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace pf
