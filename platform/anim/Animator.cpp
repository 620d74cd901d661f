#include "platform/anim/Animator.h"

#include "platform/anim/PoseSampleCache.h"
#include "platform/core/Bits.h"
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

// Searches depth first without testing the root itself. When names repeat, a match nested under an
// earlier child wins over a later sibling.
GameObject* findDescendant(const GameObject& root, const std::string& name) {
  for (Transform* ch : root.transform().children()) {
    GameObject& obj = ch->gameObject();
    if (obj.name == name) return &obj;
    if (GameObject* found = findDescendant(obj, name)) return found;
  }
  return nullptr;
}

}  // namespace

glm::quat partRotation(glm::vec3 degrees) {
  // A part its state leaves alone stands at angles of exactly +0: the conversion's answer for
  // those is the identity to the bit, without its three sines and cosines (-0 is converted).
  if (floatBits(degrees.x) == 0 && floatBits(degrees.y) == 0 &&
      floatBits(degrees.z) == 0)
    return {1.0f, 0.0f, 0.0f, 0.0f};
  return Transform::fromEulerDegrees(degrees);
}

// Repeats are filtered through the controller, so animators sharing one also share its reports.
// Without a controller the message is logged each time.
void Animator::warnOnce(std::string_view kind, std::string_view what, const char* message) const {
  if (controller_ && !controller_->firstReport(kind, what)) return;
  log::warn("animator on '{}' ({}): {} '{}'", gameObject().name, controller_ ? controller_->name : "no controller",
            message, what);
}

bool Animator::loadController(std::string_view path) {
  // On failure the current controller and controllerPath stay as they were.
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
  partRefs_.clear();
  partTransforms_.clear();
  next_ = Playhead{};
  fromFrozen_ = false;
  source_ = PoseSource{};
  pose_.clear();
  poseMask_.clear();
  rotationEulers_.clear();
  rotations_.clear();
  params_.clear();
  ++paramsVersion_;  // other parameters: what was settled is not
  cur_ = Playhead{};
  if (!controller_) return;
  for (auto& p : controller_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  cur_.state = controller_->defaultState;
}

void Animator::awake() {
  // A controller that was already set takes precedence over the path.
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

// Cuts straight to the state and drops any running blend. normalizedTime is a share of the clip,
// so 0.5 of a 0.6-second clip starts at 0.3; negative values start at 0. The last Playhead member
// marks it fresh, which lets events exactly at the start time fire.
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
  if (isInTransition() || s == cur_.state) materializePose();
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
  // Bool calls also accept a trigger, so setBool() and getBool() work on one. The reverse is
  // refused: setTrigger() on a plain bool only warns.
  if (p.type != type && !(boolish && pBoolish && type == AnimatorParameterType::Bool)) {
    warnOnce("parameter type", name, "wrong type used for parameter");
    return nullptr;
  }
  *index = i;
  return &p;
}

template <typename T>
void Animator::setParam(T ParamValue::*field, int index, T value) {
  T& slot = params_[static_cast<size_t>(index)].*field;
  if (slot == value) return;  // NaN never equals: a NaN write still counts as a change
  slot = value;
  ++paramsVersion_;
}

void Animator::setFloat(std::string_view name, float value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Float, &i)) setParam(&ParamValue::f, i, value);
}
void Animator::setBool(std::string_view name, bool value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Bool, &i)) setParam(&ParamValue::b, i, value);
}
void Animator::setInteger(std::string_view name, int value) {
  int i = 0;
  if (param(name, AnimatorParameterType::Int, &i)) setParam(&ParamValue::i, i, value);
}
void Animator::setTrigger(std::string_view name) {
  int i = 0;
  if (param(name, AnimatorParameterType::Trigger, &i)) setParam(&ParamValue::b, i, true);
}
void Animator::resetTrigger(std::string_view name) {
  int i = 0;
  if (param(name, AnimatorParameterType::Trigger, &i)) setParam(&ParamValue::b, i, false);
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

// Shares of the blend: 30% through, the target has 0.3 and the state being left 0.7. A frozen
// source belongs to no single state, so only the target's share is reported then.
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

// A state without a clip counts as 1 second long, which keeps the divisions by length valid and
// makes its exit times read as seconds.
double Animator::clipLength(int state) const {
  if (!controller_ || state < 0) return 1.0;
  const auto& clip = controller_->states[static_cast<size_t>(state)].clip;
  return clip ? clip->lengthSec : 1.0;
}

bool Animator::isLooping(int state) const {
  const auto& clip = controller_->states[static_cast<size_t>(state)].clip;
  return clip && clip->loop;
}

// Multiplies the speeds of animator, state and clip, then the optional parameter: 1 * 2 * 0.5 *
// 1.5 gives 1.5. A result that is negative or not finite becomes 0 and holds the play head still.
float Animator::playRate(int state) const {
  const AnimatorState& st = controller_->states[static_cast<size_t>(state)];
  float rate = speed * st.speed * (st.clip ? st.clip->speed : 1.0f);
  if (st.speedParameter >= 0) rate *= params_[static_cast<size_t>(st.speedParameter)].f;
  // Reverse playback is not supported: events and exit times assume a forward play head.
  return std::isfinite(rate) ? std::max(0.0f, rate) : 0.0f;
}

// Counts completed loops as well: 0.9 seconds into a looping 0.6-second clip gives 1.5.
float Animator::normalizedTime() const {
  if (!controller_ || cur_.state < 0) return 0.0f;
  return static_cast<float>(cur_.timeSec / clipLength(cur_.state));
}

// Moves a play head, queues the events it passes and returns its previous time for
// evaluateTransitions(). timeSec is not wrapped at the loop end, which is how loops can be
// counted.
double Animator::advancePlayhead(Playhead& ph, float dtSec) {
  const double t0 = ph.timeSec;
  const double t1 = t0 + static_cast<double>(playRate(ph.state)) * std::max(0.0f, dtSec);
  const auto& clip = controller_->states[static_cast<size_t>(ph.state)].clip;
  if (clip && !clip->events.empty()) {
    const double len = clip->lengthSec;
    // The start of the step is excluded and its end included, so an event on the border of two
    // frames fires once. A fresh play head also includes its start.
    auto passes = [&](double at, double lo, double hi) { return (at > lo || (ph.fresh && at == lo)) && at <= hi; };
    if (clip->loop) {
      double firstLoop = std::floor(t0 / len);
      double lastLoop = std::floor(t1 / len);
      firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerAdvance);
      // Tests each event in each loop touched. With length 0.6, an event at 0.15 and a step from
      // 0.5 to 0.8, loops 0 and 1 give times 0.15 and 0.75, and only 0.75 fires.
      for (double k = firstLoop; k <= lastLoop; k += 1.0)
        for (const auto& e : clip->events)
          if (passes(k * len + e.timeSec, t0, t1)) pendingEvents_.push_back(&e);
    } else {
      // Clamped to the clip's end: an event there fires on the step that reaches it, and
      // afterwards both bounds equal the length, so nothing repeats.
      double lo = std::min(t0, len), hi = std::min(t1, len);
      for (const auto& e : clip->events)
        if (passes(e.timeSec, lo, hi)) pendingEvents_.push_back(&e);
    }
  }
  ph.timeSec = t1;
  ph.fresh = false;
  return t0;
}

// Every condition must hold, so a transition without conditions passes.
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
      // Equality compares the integer value, with the threshold's fraction cut off.
      case ConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
      case ConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::evaluateTransitions(double prevTimeSec) {
  if (isInTransition() || cur_.state < 0) return;
  if (settledVersion_ == paramsVersion_ && settledState_ == cur_.state) return;
  const double len = clipLength(cur_.state);
  auto exitReached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    const double prevN = prevTimeSec / len, newN = cur_.timeSec / len;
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
      if (!conditionsHold(t) || !exitReached(t)) continue;  // both pure: the cheaper first
      for (const auto& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
          setParam(&ParamValue::b, c.parameter, false);  // a trigger is used up by the transition it fires
      startTransition(t.to, t.durationSec, 0.0f);
      return;
    }
  }
  // Nothing to take. Without an exit time in play, nothing will be until a parameter or the
  // state changes.
  if (!controller_->anyStateExitTimed && !controller_->states[static_cast<size_t>(cur_.state)].exitTimed) {
    settledVersion_ = paramsVersion_;
    settledState_ = cur_.state;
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
  if (!pendingEvents_.empty()) dispatchEvents();
}

namespace {

void writeLocal(Transform& t, const PartLocal& local) {
  t.localPosition = local.position;
  t.localRotation = local.rotation;
  t.localScale = local.scale;
}

void prefetchBytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(c + off);
}

}  // namespace

// The component's flags and the fields every frame reads; the rest (the pose kept for tools,
// fades from a frozen pose) is read rarely.
void Animator::prefetchSelf() const {
  const char* end = reinterpret_cast<const char*>(&poseMemo_ + 1);
  prefetchBytes(this, static_cast<size_t>(end - reinterpret_cast<const char*>(this)));
}

void Animator::prefetchData() const {
  __builtin_prefetch(&gameObject());
  if (!params_.empty()) __builtin_prefetch(params_.data());
  prefetchBytes(partTransforms_.data(), partTransforms_.size() * sizeof(Transform*));
}

void Animator::prefetchParts() const {
  // The pose fields of each part's transform, written a few animators later.
  // (A part removed since is still only prefetched: a prefetch never faults.)
  for (const Transform* t : partTransforms_) {
    if (!t) continue;
    __builtin_prefetch(&t->localPosition, 1);
    __builtin_prefetch(&t->localScale, 1);
  }
}

float Animator::clipTime(const Playhead& ph) const {
  const auto& clip = controller_->states[static_cast<size_t>(ph.state)].clip;
  const double len = clip->lengthSec;
  // Within the first loop fmod is the time itself (exactly): spare the call.
  if (ph.timeSec < len) return static_cast<float>(ph.timeSec);
  return static_cast<float>(clip->loop ? std::fmod(ph.timeSec, len) : len);
}

float Animator::sampleTime(const Playhead& ph) const {
  return controller_->states[static_cast<size_t>(ph.state)].clip ? clipTime(ph) : 0.0f;
}

// The pose of one state at clip time t: every controller part, those the clip leaves out at
// their bind pose (a zero offset) with mask 0.
void Animator::sampleState(int state, float t, std::vector<PartPose>& out, std::vector<uint8_t>& mask) const {
  const size_t n = controller_->parts.size();
  const AnimatorState& st = controller_->states[static_cast<size_t>(state)];
  out.assign(n, PartPose{});
  mask.assign(n, 0);
  if (!st.clip) return;
  for (size_t i = 0; i < st.clip->parts.size(); ++i) {
    const auto slot = static_cast<size_t>(st.partSlots[i]);
    out[slot] = st.clip->samplePart(st.clip->parts[i], t);
    mask[slot] = 1;
  }
}

PoseSampleCache::Sample Animator::sharedState(PoseSampleCache& shared, int state, float t) const {
  const PoseSampleCache::Key key{.from = state, .fromTime = t};
  PoseSampleCache::Sample hit;
  if (shared.find(controller_.get(), key, hit)) return hit;
  auto& pose = shared.scratchPose[0];
  auto& mask = shared.scratchMask[0];
  sampleState(state, t, pose, mask);
  auto& rotation = shared.scratchRotation;
  rotation.resize(pose.size());
  for (size_t i = 0; i < pose.size(); ++i) rotation[i] = partRotation(pose[i].rotation);
  return shared.insert(controller_, key, pose.data(), mask.data(), rotation.data(), pose.size());
}

PoseSampleCache::Sample Animator::sharedBlend(PoseSampleCache& shared, const PoseSampleCache::Key& key) const {
  PoseSampleCache::Sample hit;
  if (shared.find(controller_.get(), key, hit)) return hit;
  const size_t n = controller_->parts.size();
  // Both ends are shared poses too (a member fading from or into the crowd's step), copied
  // out before the blend is stored, since storing may move them.
  auto& from = shared.scratchPose[1];
  auto& fromMask = shared.scratchMask[1];
  auto& to = shared.scratchPose[2];
  auto& toMask = shared.scratchMask[2];
  const PoseSampleCache::Sample a = sharedState(shared, key.from, key.fromTime);
  from.assign(a.pose, a.pose + n);
  fromMask.assign(a.mask, a.mask + n);
  const PoseSampleCache::Sample b = sharedState(shared, key.to, key.toTime);
  to.assign(b.pose, b.pose + n);
  toMask.assign(b.mask, b.mask + n);
  auto& rotation = shared.scratchRotation;
  rotation.resize(n);
  for (size_t i = 0; i < n; ++i) {
    from[i] = lerpPose(from[i], to[i], key.weight);
    fromMask[i] = fromMask[i] | toMask[i];
    rotation[i] = partRotation(from[i].rotation);
  }
  return shared.insert(controller_, key, from.data(), fromMask.data(), rotation.data(), n);
}

namespace {
// Working poses of a cross-fade, one set per thread: a crowd of thousands would otherwise keep
// four pose arrays each that only a fade fills, for one frame.
struct FadeScratch {
  std::vector<PartPose> fromPose, toPose;
  std::vector<uint8_t> fromMask, toMask;
};
FadeScratch& fadeScratch() {
  thread_local FadeScratch scratch;
  return scratch;
}
}  // namespace

// Makes pose_ the pose the last advance showed: the same sampling and blend as the shared
// pose it stands for, so the copy is that pose to the bit.
void Animator::materializePose() const {
  if (!source_.pending) return;
  source_.pending = false;
  const PoseSampleCache::Key& key = source_.key;
  sampleState(key.from, key.fromTime, pose_, poseMask_);
  if (key.to < 0) return;
  FadeScratch& fs = fadeScratch();
  sampleState(key.to, key.toTime, fs.toPose, fs.toMask);
  for (size_t i = 0; i < pose_.size(); ++i) {
    pose_[i] = lerpPose(pose_[i], fs.toPose[i], key.weight);
    poseMask_[i] = poseMask_[i] | fs.toMask[i];
  }
}

void Animator::updateRotations() {
  rotationEulers_.resize(pose_.size(), glm::vec3(std::numeric_limits<float>::quiet_NaN()));
  rotations_.resize(pose_.size());
  for (size_t i = 0; i < pose_.size(); ++i) {
    if (rotationEulers_[i] == pose_[i].rotation) continue;  // NaN (never converted) compares unequal
    rotationEulers_[i] = pose_[i].rotation;
    rotations_[i] = partRotation(pose_[i].rotation);
  }
}

void Animator::samplePose(PoseSampleCache* shared) {
  const size_t n = controller_->parts.size();
  if (shared && !fromFrozen_) {
    // A pose other animators may show too: made once a frame, pose_ made only on request.
    PoseSampleCache::Key key{.from = cur_.state, .fromTime = sampleTime(cur_)};
    if (isInTransition()) {
      key.to = next_.state;
      key.toTime = sampleTime(next_);
      key.weight = transitionWeight();
    }
    source_ = {.pending = true, .key = key};
    if (!applyPose) return;
    const PartLocal* local = shared->findLocals(controller_.get(), key, bindPoses_, n, poseMemo_);
    if (!local) {
      const PoseSampleCache::Sample s =
          key.to < 0 ? sharedState(*shared, key.from, key.fromTime) : sharedBlend(*shared, key);
      shared->remember(poseMemo_, s);
      local = shared->locals(s, bindPoses_, n);
    }
    applyLocals(local);
    return;
  }
  source_.pending = false;
  if (!isInTransition()) {
    sampleState(cur_.state, sampleTime(cur_), pose_, poseMask_);
  } else {
    FadeScratch& fs = fadeScratch();
    if (fromFrozen_) {
      fs.fromPose = frozenPose_;
      fs.fromMask = frozenMask_;
      fs.fromPose.resize(n);
      fs.fromMask.resize(n, 0);
    } else {
      sampleState(cur_.state, sampleTime(cur_), fs.fromPose, fs.fromMask);
    }
    if (shared) {
      const PoseSampleCache::Sample to = sharedState(*shared, next_.state, sampleTime(next_));
      fs.toPose.assign(to.pose, to.pose + n);
      fs.toMask.assign(to.mask, to.mask + n);
    } else {
      sampleState(next_.state, sampleTime(next_), fs.toPose, fs.toMask);
    }
    const float w = transitionWeight();
    pose_.resize(n);
    poseMask_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      pose_[i] = lerpPose(fs.fromPose[i], fs.toPose[i], w);
      poseMask_[i] = fs.fromMask[i] | fs.toMask[i];
    }
  }
  updateRotations();
  if (applyPose) applyToParts(pose_.data(), rotations_.data());
}

void Animator::rebindParts() {
  if (bound_) restoreBindPose();
  partRefs_.clear();
  partTransforms_.clear();
  bindPoses_.reset();
  bound_ = true;
  if (!controller_) return;
  BindPoses poses;
  // Exactly one entry per part, kept for the member's life.
  partRefs_.reserve(controller_->parts.size());
  partTransforms_.reserve(controller_->parts.size());
  poses.reserve(controller_->parts.size());
  for (const auto& name : controller_->parts) {
    ObjectRef ref;
    Transform* transform = nullptr;
    PartLocal bind;
    if (GameObject* obj = findDescendant(gameObject(), name)) {
      ref = obj->ref();
      transform = &obj->transform();
      bind = {transform->localPosition, transform->localRotation, transform->localScale};
    }
    partRefs_.push_back(ref);
    partTransforms_.push_back(transform);
    poses.push_back(bind);
  }
  bindPoses_ = controller_->shareBindPoses(std::move(poses));
  partsCheckedAt_ = scene().removedCount();
}

void Animator::resolveParts() {
  Scene& s = scene();
  if (s.removedCount() == partsCheckedAt_) return;
  partsCheckedAt_ = s.removedCount();
  for (size_t i = 0; i < partRefs_.size(); ++i) {
    GameObject* obj = s.get(partRefs_[i]);
    partTransforms_[i] = obj ? &obj->transform() : nullptr;
  }
}

// Every part the controller animates is written each frame, animated or not, so a part
// that a state leaves out returns to its bind pose instead of keeping the last clip's.
void Animator::applyToParts(const PartPose* pose, const glm::quat* rotation) {
  resolveParts();
  const PartLocal* bind = bindPoses_->data();
  const size_t n = std::min(partTransforms_.size(), controller_->parts.size());
  for (size_t i = 0; i < n; ++i)
    if (Transform* t = partTransforms_[i]) writeLocal(*t, composeLocal(bind[i], pose[i], rotation[i]));
}

void Animator::applyLocals(const PartLocal* local) {
  resolveParts();
  const size_t n = std::min(partTransforms_.size(), controller_->parts.size());
  for (size_t i = 0; i < n; ++i)
    if (Transform* t = partTransforms_[i]) writeLocal(*t, local[i]);
}

void Animator::restoreBindPose() {
  if (!bindPoses_) return;
  resolveParts();
  for (size_t i = 0; i < partTransforms_.size(); ++i)
    if (Transform* t = partTransforms_[i]) writeLocal(*t, (*bindPoses_)[i]);
}

const std::vector<std::string>& Animator::partNames() const {
  static const std::vector<std::string> none;
  return controller_ ? controller_->parts : none;
}

const std::vector<PartPose>& Animator::sampledPose() const {
  materializePose();
  return pose_;
}

std::optional<PartPose> Animator::sampledPart(std::string_view part) const {
  materializePose();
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
    // Walks by index and reads the size each time, because a handler may add components.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (c->isDestroyed()) continue;
      // The call comes before the || so that each component receives the event even after another
      // has handled it.
      handled = c->onAnimationEvent(e->method) || handled;
    }
    firing_ = nullptr;
    // Uses the controller held since the start, as a handler may have replaced controller_ by now.
    if (!handled && keepAlive->firstReport("event", obj.name + "/" + e->method))
      log::warn("animation event '{}' on '{}' has no receiver", e->method, obj.name);
  }
  events.clear();
  spareEvents_ = std::move(events);
}

}  // namespace pf
