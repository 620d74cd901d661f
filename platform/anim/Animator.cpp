#include "platform/anim/Animator.h"

#include "platform/anim/PoseSampleCache.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

const std::string kEmpty;

// A frame that skips more loops than this fires only the last ones' events; a sane clip
// never comes near it, and it bounds the work of a pathological speed.
constexpr double kMaxLoopsPerAdvance = 256.0;

GameObject* findDescendant(const GameObject& root, const std::string& name) {
  for (Transform* ch : root.transform().children()) {
    GameObject& obj = ch->gameObject();
    if (obj.name == name) return &obj;
    if (GameObject* found = findDescendant(obj, name)) return found;
  }
  return nullptr;
}

}  // namespace

void Animator::warnOnce(std::string_view kind, std::string_view what, const char* message) const {
  if (controller_ && !controller_->firstReport(kind, what)) return;
  log::warn("animator on '{}' ({}): {} '{}'", gameObject().name, controller_ ? controller_->name : "no controller",
            message, what);
}

bool Animator::loadController(std::string_view path) {
  auto c = loadAnimatorController(resources(), path);
  if (!c) {
    log::error("animator on '{}': controller '{}' could not be loaded", gameObject().name, path);
    return false;
  }
  controllerPath = std::string(path);
  setController(std::move(c));
  return true;
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  if (bound_) restoreBindPose();
  controller_ = std::move(controller);
  bound_ = false;
  bindings_.clear();
  next_ = Playhead{};
  fromFrozen_ = false;
  pose_.clear();
  poseMask_.clear();
  rotations_.clear();
  params_.clear();
  cur_ = Playhead{};
  if (!controller_) return;
  for (auto& p : controller_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  cur_.state = controller_->defaultState;
}

void Animator::awake() {
  if (!controller_ && !controllerPath.empty()) loadController(controllerPath);
}

void Animator::onEnable() { entry_.add(this, scene()); }
void Animator::onDisable() { entry_.remove(); }

int Animator::stateIndex(std::string_view state, const char* caller) const {
  if (!controller_) {
    log::warn("animator on '{}': {}('{}') without a controller", gameObject().name, caller, state);
    return -1;
  }
  int i = controller_->findState(state);
  if (i < 0) warnOnce("state", state, "no state named");
  return i;
}

bool Animator::hasState(std::string_view state) const { return controller_ && controller_->findState(state) >= 0; }

void Animator::play(std::string_view state, float normalizedTime) {
  int s = stateIndex(state, "play");
  if (s < 0) return;
  next_ = Playhead{};
  fromFrozen_ = false;
  cur_ = Playhead{s, std::max(0.0f, normalizedTime) * clipLength(s), true};
}

void Animator::crossFade(std::string_view state, float durationSec, float normalizedTime) {
  int s = stateIndex(state, "crossFade");
  if (s < 0) return;
  if (durationSec <= 0.0f) {
    play(state, normalizedTime);
    return;
  }
  startTransition(s, durationSec, normalizedTime);
}

void Animator::startTransition(int s, float durationSec, float normalizedTime) {
  if (durationSec <= 0.0f) {
    next_ = Playhead{};
    fromFrozen_ = false;
    cur_ = Playhead{s, std::max(0.0f, normalizedTime) * clipLength(s), true};
    return;
  }
  if (isInTransition()) {
    // Interrupting a blend: fade out of what is on screen now, frozen.
    fromFrozen_ = true;
    frozenPose_ = pose_;
    frozenMask_ = poseMask_;
    cur_ = next_;
  } else if (s == cur_.state) {
    // Restarting the same state: blend from its last pose into its start.
    fromFrozen_ = true;
    frozenPose_ = pose_;
    frozenMask_ = poseMask_;
  } else {
    fromFrozen_ = false;
  }
  next_ = Playhead{s, std::max(0.0f, normalizedTime) * clipLength(s), true};
  fadeElapsedSec_ = 0.0f;
  fadeDurationSec_ = durationSec;
}

const AnimatorParameter* Animator::param(std::string_view name, AnimatorParameterType type, int* index) const {
  if (!controller_) return nullptr;
  int i = controller_->findParameter(name);
  if (i < 0) {
    warnOnce("parameter", name, "no parameter named");
    return nullptr;
  }
  const AnimatorParameter& p = controller_->parameters[static_cast<size_t>(i)];
  bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  bool pBoolish = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
  if (p.type != type && !(boolish && pBoolish && type == AnimatorParameterType::Bool)) {
    warnOnce("parameter type", name, "wrong type used for parameter");
    return nullptr;
  }
  *index = i;
  return &p;
}

void Animator::setFloat(std::string_view name, float value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Float, &i)) params_[static_cast<size_t>(i)].f = value;
}
void Animator::setBool(std::string_view name, bool value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Bool, &i)) params_[static_cast<size_t>(i)].b = value;
}
void Animator::setInteger(std::string_view name, int value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Int, &i)) params_[static_cast<size_t>(i)].i = value;
}
void Animator::setTrigger(std::string_view name) {
  int i = 0;
  if (param(name, AnimatorParameterType::Trigger, &i)) params_[static_cast<size_t>(i)].b = true;
}
void Animator::resetTrigger(std::string_view name) {
  int i = 0;
  if (param(name, AnimatorParameterType::Trigger, &i)) params_[static_cast<size_t>(i)].b = false;
}
float Animator::getFloat(std::string_view name) const {
  int i = 0;
  return param(name, AnimatorParameterType::Float, &i) ? params_[static_cast<size_t>(i)].f : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
  int i = 0;
  return param(name, AnimatorParameterType::Bool, &i) ? params_[static_cast<size_t>(i)].b : false;
}
int Animator::getInteger(std::string_view name) const {
  int i = 0;
  return param(name, AnimatorParameterType::Int, &i) ? params_[static_cast<size_t>(i)].i : 0;
}

const std::string& Animator::currentState() const {
  if (!controller_ || cur_.state < 0) return kEmpty;
  return controller_->states[static_cast<size_t>(cur_.state)].name;
}

const std::string& Animator::nextState() const {
  if (!controller_ || next_.state < 0) return kEmpty;
  return controller_->states[static_cast<size_t>(next_.state)].name;
}

float Animator::transitionWeight() const {
  if (!isInTransition() || fadeDurationSec_ <= 0.0f) return 0.0f;
  return std::clamp(fadeElapsedSec_ / fadeDurationSec_, 0.0f, 1.0f);
}

float Animator::stateWeight(std::string_view state) const {
  if (!controller_) return 0.0f;
  int s = controller_->findState(state);
  if (s < 0) return 0.0f;
  if (!isInTransition()) return s == cur_.state ? 1.0f : 0.0f;
  float w = transitionWeight();
  float total = 0.0f;
  if (s == next_.state) total += w;
  if (s == cur_.state && !fromFrozen_) total += 1.0f - w;
  return total;
}

double Animator::clipLength(int state) const {
  if (!controller_ || state < 0) return 1.0;
  const auto& clip = controller_->states[static_cast<size_t>(state)].clip;
  return clip ? clip->lengthSec : 1.0;
}

bool Animator::isLooping(int state) const {
  const auto& clip = controller_->states[static_cast<size_t>(state)].clip;
  return clip && clip->loop;
}

float Animator::playRate(int state) const {
  const AnimatorState& st = controller_->states[static_cast<size_t>(state)];
  float rate = speed * st.speed * (st.clip ? st.clip->speed : 1.0f);
  if (st.speedParameter >= 0) rate *= params_[static_cast<size_t>(st.speedParameter)].f;
  // Reverse playback is not supported: events and exit times assume a forward play head.
  return std::isfinite(rate) ? std::max(0.0f, rate) : 0.0f;
}

float Animator::normalizedTime() const {
  if (!controller_ || cur_.state < 0) return 0.0f;
  return static_cast<float>(cur_.timeSec / clipLength(cur_.state));
}

double Animator::advancePlayhead(Playhead& ph, float dtSec) {
  const double t0 = ph.timeSec;
  const double t1 = t0 + static_cast<double>(playRate(ph.state)) * std::max(0.0f, dtSec);
  const auto& clip = controller_->states[static_cast<size_t>(ph.state)].clip;
  if (clip && !clip->events.empty()) {
    const double len = clip->lengthSec;
    auto passes = [&](double at, double lo, double hi) { return (at > lo || (ph.fresh && at == lo)) && at <= hi; };
    if (clip->loop) {
      double firstLoop = std::floor(t0 / len);
      double lastLoop = std::floor(t1 / len);
      firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerAdvance);
      for (double k = firstLoop; k <= lastLoop; k += 1.0)
        for (const auto& e : clip->events)
          if (passes(k * len + e.timeSec, t0, t1)) pendingEvents_.push_back(&e);
    } else {
      double lo = std::min(t0, len), hi = std::min(t1, len);
      for (const auto& e : clip->events)
        if (passes(e.timeSec, lo, hi)) pendingEvents_.push_back(&e);
    }
  }
  ph.timeSec = t1;
  ph.fresh = false;
  return t0;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater:
        ok = controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int
                 ? static_cast<float>(v.i) > c.threshold
                 : v.f > c.threshold;
        break;
      case ConditionMode::Less:
        ok = controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int
                 ? static_cast<float>(v.i) < c.threshold
                 : v.f < c.threshold;
        break;
      case ConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
      case ConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::evaluateTransitions(double prevTimeSec) {
  if (isInTransition() || cur_.state < 0) return;
  const double len = clipLength(cur_.state);
  const double prevN = prevTimeSec / len, newN = cur_.timeSec / len;
  auto exitReached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    if (newN < t.exitTime) return false;
    if (!isLooping(cur_.state)) return true;
    // A looping state offers its exit once per loop, when the play head crosses it.
    double threshold = t.exitTime + std::floor(newN - t.exitTime);
    return threshold > prevN || (prevN == 0.0 && threshold == 0.0);
  };
  // Any-state transitions first, then the current state's own, in authored order.
  const std::vector<int>* lists[2] = {&controller_->anyStateTransitions,
                                      &controller_->states[static_cast<size_t>(cur_.state)].transitions};
  for (int pass = 0; pass < 2; ++pass) {
    for (int index : *lists[pass]) {
      const AnimatorTransition& t = controller_->transitions[static_cast<size_t>(index)];
      bool fromAny = t.from == AnimatorTransition::kAnyState;
      if (fromAny && t.to == cur_.state && !t.canTransitionToSelf) continue;
      if (!exitReached(t) || !conditionsHold(t)) continue;
      for (const auto& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
          params_[static_cast<size_t>(c.parameter)].b = false;  // a trigger is used up by the transition it fires
      startTransition(t.to, t.durationSec, 0.0f);
      return;
    }
  }
}

void Animator::advance(float dtSec, PoseSampleCache* sharedSamples) {
  if (!controller_ || cur_.state < 0) return;
  if (!bound_) rebindParts();
  pendingEvents_.clear();

  bool startedNow = false;
  if (!isInTransition()) {
    double prev = advancePlayhead(cur_, dtSec);
    evaluateTransitions(prev);
    startedNow = isInTransition();
    // The new state's start events fire now.
    if (startedNow) advancePlayhead(next_, 0.0f);
    else if (cur_.fresh) advancePlayhead(cur_, 0.0f);
  } else if (!fromFrozen_) {
    advancePlayhead(cur_, dtSec);  // the state being left keeps playing under the blend
  }
  if (isInTransition() && !startedNow) {
    advancePlayhead(next_, dtSec);
    fadeElapsedSec_ += std::max(0.0f, dtSec) * std::max(0.0f, speed);
    if (fadeElapsedSec_ >= fadeDurationSec_) {
      cur_ = next_;
      next_ = Playhead{};
      fromFrozen_ = false;
    }
  }
  samplePose(sharedSamples);
  if (applyPose) applyToParts();
  dispatchEvents();
}

namespace {

void prefetchBytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(c + off);
}

}  // namespace

void Animator::prefetchSelf() const { prefetchBytes(this, sizeof(*this)); }

void Animator::prefetchData() const {
  __builtin_prefetch(&gameObject());
  if (!params_.empty()) __builtin_prefetch(params_.data());
  prefetchBytes(pose_.data(), pose_.size() * sizeof(PartPose));
  if (!poseMask_.empty()) __builtin_prefetch(poseMask_.data());
  prefetchBytes(rotations_.data(), rotations_.size() * sizeof(RotationMemo));
  prefetchBytes(bindings_.data(), bindings_.size() * sizeof(PartBinding));
}

float Animator::clipTime(const Playhead& ph) const {
  const auto& clip = controller_->states[static_cast<size_t>(ph.state)].clip;
  const double len = clip->lengthSec;
  return static_cast<float>(clip->loop ? std::fmod(ph.timeSec, len) : std::min(ph.timeSec, len));
}

void Animator::samplePlayhead(const Playhead& ph, std::vector<PartPose>& out, std::vector<uint8_t>& mask,
                              const PoseSampleCache* shared) const {
  const size_t n = controller_->parts.size();
  const AnimatorState& st = controller_->states[static_cast<size_t>(ph.state)];
  if (!st.clip) {
    out.assign(n, PartPose{});
    mask.assign(n, 0);
    return;
  }
  const float t = clipTime(ph);
  PoseSampleCache::Sample hit;
  if (shared && shared->find(controller_.get(), ph.state, t, hit)) {
    out.assign(hit.pose, hit.pose + n);
    mask.assign(hit.mask, hit.mask + n);
    return;
  }
  out.assign(n, PartPose{});
  mask.assign(n, 0);
  for (size_t i = 0; i < st.clip->parts.size(); ++i) {
    size_t slot = static_cast<size_t>(st.partSlots[i]);
    out[slot] = st.clip->samplePart(st.clip->parts[i], t);
    mask[slot] = 1;
  }
}

void Animator::updateRotations() {
  rotations_.resize(pose_.size());
  for (size_t i = 0; i < pose_.size(); ++i) {
    RotationMemo& m = rotations_[i];
    if (m.euler == pose_[i].rotation) continue;  // NaN (never converted) compares unequal
    m.euler = pose_[i].rotation;
    m.rotation = Transform::fromEulerDegrees(m.euler);
  }
}

void Animator::samplePose(PoseSampleCache* shared) {
  // Working poses of one call, shared by every animator of the thread: a crowd of thousands
  // would otherwise keep four pose arrays each that only a cross-fade fills, for one frame.
  struct Scratch {
    std::vector<PartPose> fromPose, toPose;
    std::vector<uint8_t> fromMask, toMask;
    std::vector<glm::quat> rotations;
  };
  thread_local Scratch scratch;
  const size_t n = controller_->parts.size();
  if (!isInTransition()) {
    const AnimatorState& st = controller_->states[static_cast<size_t>(cur_.state)];
    PoseSampleCache::Sample hit;
    if (shared && st.clip && shared->find(controller_.get(), cur_.state, clipTime(cur_), hit)) {
      pose_.assign(hit.pose, hit.pose + n);
      poseMask_.assign(hit.mask, hit.mask + n);
      rotations_.resize(n);
      for (size_t i = 0; i < n; ++i) rotations_[i] = {pose_[i].rotation, hit.rotation[i]};
      return;
    }
    samplePlayhead(cur_, pose_, poseMask_, nullptr);
    updateRotations();
    if (shared && st.clip) {
      std::vector<glm::quat>& rotations = scratch.rotations;
      rotations.resize(n);
      for (size_t i = 0; i < n; ++i) rotations[i] = rotations_[i].rotation;
      shared->insert(controller_, cur_.state, clipTime(cur_), pose_.data(), poseMask_.data(), rotations.data(), n);
    }
    return;
  }
  std::vector<PartPose>&fromPose = scratch.fromPose, &toPose = scratch.toPose;
  std::vector<uint8_t>&fromMask = scratch.fromMask, &toMask = scratch.toMask;
  if (fromFrozen_) {
    fromPose = frozenPose_;
    fromMask = frozenMask_;
    fromPose.resize(n);
    fromMask.resize(n, 0);
  } else {
    samplePlayhead(cur_, fromPose, fromMask, shared);
  }
  samplePlayhead(next_, toPose, toMask, shared);
  const float w = transitionWeight();
  pose_.resize(n);
  poseMask_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    pose_[i] = lerpPose(fromPose[i], toPose[i], w);
    poseMask_[i] = fromMask[i] | toMask[i];
  }
  updateRotations();
}

void Animator::rebindParts() {
  if (bound_) restoreBindPose();
  bindings_.clear();
  bound_ = true;
  if (!controller_) return;
  bindings_.reserve(controller_->parts.size());  // exactly: one per part, for the member's life
  for (const auto& name : controller_->parts) {
    PartBinding b;
    if (GameObject* obj = findDescendant(gameObject(), name)) {
      b.object = obj->ref();
      b.position = obj->transform().localPosition;
      b.rotation = obj->transform().localRotation;
      b.scale = obj->transform().localScale;
    }
    bindings_.push_back(b);
  }
}

// Every part the controller animates is written each frame, animated or not, so a part
// that a state leaves out returns to its bind pose instead of keeping the last clip's.
void Animator::applyToParts() {
  Scene& s = scene();
  for (size_t i = 0; i < bindings_.size() && i < pose_.size(); ++i) {
    GameObject* obj = s.get(bindings_[i].object);
    if (!obj) continue;
    Transform& t = obj->transform();
    const PartPose& p = pose_[i];
    t.localPosition = bindings_[i].position + p.position;
    t.localRotation = bindings_[i].rotation * rotations_[i].rotation;
    t.localScale = bindings_[i].scale * p.scale;
  }
}

void Animator::restoreBindPose() {
  Scene& s = scene();
  for (const auto& b : bindings_) {
    GameObject* obj = s.get(b.object);
    if (!obj) continue;
    obj->transform().localPosition = b.position;
    obj->transform().localRotation = b.rotation;
    obj->transform().localScale = b.scale;
  }
}

const std::vector<std::string>& Animator::partNames() const {
  static const std::vector<std::string> none;
  return controller_ ? controller_->parts : none;
}

std::optional<PartPose> Animator::sampledPart(std::string_view part) const {
  const auto& names = partNames();
  for (size_t i = 0; i < names.size() && i < pose_.size(); ++i)
    if (names[i] == part) return pose_[i];
  return std::nullopt;
}

void Animator::dispatchEvents() {
  if (pendingEvents_.empty()) return;
  // Handlers may switch controllers or clear this list; keep the clips alive and work on a copy.
  auto keepAlive = controller_;
  std::vector<const AnimationEvent*> events = std::move(spareEvents_);  // reuse the last frame's buffer
  events.clear();
  events.swap(pendingEvents_);
  GameObject& obj = gameObject();
  for (const AnimationEvent* e : events) {
    if (isDestroyed() || !isActiveAndEnabled()) break;  // a handler switched the animator off
    firing_ = e;
    bool handled = false;
    const auto& comps = obj.components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->isDestroyed()) continue;
      handled = c->onAnimationEvent(e->method) || handled;
    }
    firing_ = nullptr;
    if (!handled && keepAlive->firstReport("event", obj.name + "/" + e->method))
      log::warn("animation event '{}' on '{}' has no receiver", e->method, obj.name);
  }
  events.clear();
  spareEvents_ = std::move(events);
}

}  // namespace pf
