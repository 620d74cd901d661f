/*
 * Creates, advances and ends the tweens of a scene. Every builder ends in add, which appends a
 * Tween pairing copied timing with a track that writes the value; step then feeds each live tween
 * its time through advance, which applies loop ends and calls finish after the last one. Callbacks
 * may create or kill tweens at any point, so ending a tween only marks it dead, and the entries
 * are erased later, when no step is iterating over them. The Euler hints at the end are separate
 * state, keyed by object and space.
 */
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTracks.h"

#include <algorithm>

namespace pf {

namespace {

// The low bit separates the two spaces: index 5 gives key 10 for World and 11 for Local. The key
// holds only the index, so eulerFor also compares the whole ref.
uint64_t hintKey(const Transform& t, Space space) {
  return (static_cast<uint64_t>(t.gameObject().ref().index) << 1) | (space == Space::Local ? 1u : 0u);
}

}  // namespace

TweenSystem::TweenSystem(Scene& scene) : scene_(&scene) {
  scene.addSystem(this);
  scene.setService<TweenSystem>(this);
}

TweenSystem::~TweenSystem() {
  scene_->removeSystem(this);
  // Clears the service only if it still points here, so a system registered later for the same
  // scene stays in place.
  if (scene_->service<TweenSystem>() == this) scene_->setService<TweenSystem>(nullptr);
}

TweenSystem* TweenSystem::of(const Scene& scene) { return scene.service<TweenSystem>(); }

// --- builders ---------------------------------------------------------------------------

TweenId TweenSystem::move(GameObject& obj, const MoveTween& def) {
  return add(obj.ref(), true, timingOf(def), std::make_unique<MoveTrack>(def));
}

// The track also receives this system, which holds the Euler angles that chained rotations
// continue from.
TweenId TweenSystem::rotate(GameObject& obj, const RotateTween& def) {
  return add(obj.ref(), true, timingOf(def), std::make_unique<RotateTrack>(*this, def));
}

TweenId TweenSystem::scale(GameObject& obj, const ScaleTween& def) {
  return add(obj.ref(), true, timingOf(def), std::make_unique<ScaleTrack>(def));
}

TweenId TweenSystem::jump(GameObject& obj, const JumpTween& def) {
  return add(obj.ref(), true, timingOf(def), std::make_unique<JumpTrack>(def));
}

TweenId TweenSystem::path(GameObject& obj, const PathTween& def) {
  return add(obj.ref(), true, timingOf(def), std::make_unique<PathTrack>(def));
}

template <typename T>
TweenId TweenSystem::addValue(const ValueTween<T>& def) {
  // A null owner makes the tween unbound, so it runs until it ends or is killed.
  return add(def.owner, !def.owner.isNull(), timingOf(def), std::make_unique<ValueTrack<T>>(def));
}

TweenId TweenSystem::value(const FloatTween& def) { return addValue(def); }
TweenId TweenSystem::value(const Vec3Tween& def) { return addValue(def); }
TweenId TweenSystem::value(const ColorTween& def) { return addValue(def); }

TweenId TweenSystem::delayedCall(float delaySec, std::function<void()> fn, ObjectRef owner,
                                 bool unscaledTime) {
  // A zero-length single loop: once the delay is over, advance meets the loop end at once and
  // finish runs fn as onComplete. The values must follow the field order of Timing.
  Timing t{0.0f, delaySec, Ease::Linear, 1, LoopType::Restart, unscaledTime, {}, {}, std::move(fn)};
  return add(owner, !owner.isNull(), std::move(t), std::make_unique<NoTrack>());
}

TweenId TweenSystem::add(ObjectRef target, bool bound, Timing timing, std::unique_ptr<TweenTrack> track) {
  auto tw = std::make_unique<Tween>();
  tw->id = nextId_++;
  tw->target = target;
  tw->bound = bound;
  tw->timing = std::move(timing);
  tw->track = std::move(track);
  // A negative delay counts as none.
  tw->delayLeft = std::max(0.0f, tw->timing.delaySec);
  // Made by an onComplete inside the step: continue from where that tween's time ran out.
  tw->carry = stepping_ ? completionCarry_ : -1.0;
  // Has to be the same clock that step reads for this tween, or the difference taken there would
  // be meaningless.
  tw->createdAt = tw->timing.unscaledTime ? scene_->time().unscaledTime : scene_->time().time;
  const TweenId id = tw->id;
  tweens_.push_back(std::move(tw));
  return id;
}

// --- stepping ---------------------------------------------------------------------------

GameObject* TweenSystem::liveTarget(const Tween& tw) const {
  // Null means either unbound or gone, so callers must check bound to tell the two apart.
  if (!tw.bound) return nullptr;
  GameObject* obj = scene_->get(tw.target);
  return obj && !obj->isPendingDestroy() ? obj : nullptr;
}

void TweenSystem::step(Scene&, float dt, float unscaledDt) {
  stepping_ = true;
  // Index loop: callbacks may append tweens, which then run in this same pass.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // The reference survives appends because the vector holds pointers: a reallocation moves
    // those, not the Tween objects.
    Tween& tw = *tweens_[i];
    if (tw.dead) continue;
    double d = tw.timing.unscaledTime ? unscaledDt : dt;
    if (tw.fresh) {
      tw.fresh = false;
      const double now = tw.timing.unscaledTime ? scene_->time().unscaledTime : scene_->time().time;
      // A first step ignores the frame's time. A tween chained from one that overran by 0.02 s
      // starts with 0.02 s; one made outside the step gets the time since createdAt.
      d = tw.carry >= 0.0 ? tw.carry : std::max(0.0, now - tw.createdAt);
    }
    advance(tw, d);
  }
  stepping_ = false;
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

void TweenSystem::advance(Tween& tw, double dt) {
  GameObject* obj = liveTarget(tw);
  if (tw.bound && !obj) {
    tw.dead = true;  // its object is gone: no callback
    return;
  }
  if (tw.delayLeft > 0.0) {
    if (dt < tw.delayLeft) {
      tw.delayLeft -= dt;
      return;
    }
    // Time beyond the delay goes into the tween: with 0.010 s of delay left and a step of 0.016 s,
    // 0.006 s counts as progress.
    dt -= tw.delayLeft;
    tw.delayLeft = 0.0;
  }
  if (!tw.started) {
    tw.started = true;
    // Start values are read before onStart runs, so changes made by that callback do not affect
    // them.
    tw.track->begin(obj);
    if (tw.timing.onStart) {
      tw.timing.onStart();
      // onStart may have killed this tween or destroyed its object, in which case obj must not be
      // used any more.
      if (tw.dead || (tw.bound && !liveTarget(tw))) {
        tw.dead = true;
        return;
      }
    }
  }
  const Timing& tm = tw.timing;
  const double dur = std::max(0.0f, tm.durationSec);
  tw.elapsed += dt;
  // A long frame may cross several loops; each loop end is applied exactly.
  while (tw.elapsed >= dur) {
    // Must precede the increment, since it uses the index of the loop just completed. With a
    // duration of 1 and 2.25 elapsed, an endless tween applies two loop ends and continues at 0.25
    // in loop 2.
    applyLoopEnd(tw, obj);
    tw.elapsed -= dur;
    ++tw.loop;
    // A count of 0 still plays once, and any negative count is endless. By now elapsed holds only
    // the overshoot, which finish passes on.
    if (tm.loops >= 0 && tw.loop >= std::max(1, tm.loops)) {
      finish(tw, obj);
      return;
    }
    if (dur <= 0.0) {
      // An endless zero-length tween would spin here forever: one loop per frame.
      tw.elapsed = 0.0;
      break;
    }
  }
  const float t = dur > 0.0 ? static_cast<float>(tw.elapsed / dur) : 0.0f;
  const bool backwards = tm.loopType == LoopType::Yoyo && (tw.loop % 2 == 1);
  // Yoyo mirrors the progress, not the eased result, so the way back retraces the same curve: a
  // quarter into an odd loop evaluates the ease at 0.75.
  const float p = evaluateEase(tm.ease, backwards ? 1.0f - t : t);
  tw.track->apply(obj, p, tm.loopType == LoopType::Incremental ? tw.loop : 0);
  if (tm.onUpdate) tm.onUpdate();
}

void TweenSystem::applyLoopEnd(Tween& tw, GameObject* obj) {
  // An odd Yoyo loop ends at the start value, so two loops finish on fraction 0.
  const bool backwards = tw.timing.loopType == LoopType::Yoyo && (tw.loop % 2 == 1);
  tw.track->apply(obj, backwards ? 0.0f : 1.0f, tw.timing.loopType == LoopType::Incremental ? tw.loop : 0);
}

void TweenSystem::finish(Tween& tw, GameObject*) {
  // Marked dead before any callback, so a kill of its own id from inside one finds nothing and
  // cannot finish it twice.
  tw.dead = true;
  if (tw.timing.onUpdate) tw.timing.onUpdate();
  if (!tw.timing.onComplete) return;
  // Checked again because onUpdate may have destroyed the object.
  if (tw.bound && !liveTarget(tw)) return;
  // Saved and restored because onComplete can finish another tween through kill, which would
  // otherwise leave its own leftover time behind.
  const double saved = completionCarry_;
  completionCarry_ = std::max(0.0, tw.elapsed);
  // Moved to a local so the function stays alive while it runs, even if the call causes this dead
  // tween to be erased.
  auto fn = std::move(tw.timing.onComplete);
  fn();
  completionCarry_ = saved;
}

// --- control ----------------------------------------------------------------------------

TweenSystem::Tween* TweenSystem::find(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id && !t->dead) return t.get();
  return nullptr;
}

const TweenSystem::Tween* TweenSystem::find(TweenId id) const {
  for (auto& t : tweens_)
    if (t->id == id && !t->dead) return t.get();
  return nullptr;
}

// Without complete, or when the bound object is gone, the tween just ends with no callback, yet
// still counts as killed.
bool TweenSystem::kill(TweenId id, bool complete) {
  Tween* tw = find(id);
  if (!tw) return false;
  GameObject* obj = liveTarget(*tw);
  if (!complete || (tw->bound && !obj)) {
    tw->dead = true;
    return true;
  }
  // A tween still in its delay has no start values yet, so they are read now; onStart is not run
  // on this path.
  if (!tw->started) {
    tw->started = true;
    tw->track->begin(obj);
  }
  // The final value: the end of the last loop (the current one when endless).
  if (tw->timing.loops > 0) tw->loop = std::max(1, tw->timing.loops) - 1;
  tw->delayLeft = 0.0;
  applyLoopEnd(*tw, obj);
  // An early completion has no overshoot, so tweens chained from it inherit zero time.
  tw->elapsed = 0.0;
  finish(*tw, obj);
  return true;
}

int TweenSystem::killTarget(ObjectRef target, bool complete) {
  if (target.isNull()) return 0;
  // Ids are collected first because an onComplete can change tweens_ during the loop. Tweens
  // created by those callbacks are not in the list and survive.
  std::vector<TweenId> ids;
  for (auto& t : tweens_)
    if (!t->dead && t->bound && t->target == target) ids.push_back(t->id);
  int n = 0;
  for (TweenId id : ids) n += kill(id, complete) ? 1 : 0;
  return n;
}

int TweenSystem::killTarget(const GameObject& target, bool complete) { return killTarget(target.ref(), complete); }

// Runs no callbacks; the entries stay stored until a later sweep, which is why the counts below
// skip dead ones.
void TweenSystem::killAll() {
  for (auto& t : tweens_) t->dead = true;
}

bool TweenSystem::isActive(TweenId id) const { return find(id) != nullptr; }

size_t TweenSystem::activeCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead; }));
}

size_t TweenSystem::countFor(ObjectRef target) const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](auto& t) {
    return !t->dead && t->bound && t->target == target;
  }));
}

void TweenSystem::onObjectDestroyed(GameObject& obj) {
  for (auto& t : tweens_)
    if (t->bound && t->target == obj.ref()) t->dead = true;
  eulerHints_.erase(hintKey(obj.transform(), Space::World));
  eulerHints_.erase(hintKey(obj.transform(), Space::Local));
  // During a step the sweep is left to step itself, because erasing here would shift its index and
  // free the tween being advanced.
  if (!stepping_) std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

// --- Euler hints ------------------------------------------------------------------------

glm::vec3 TweenSystem::eulerFor(const Transform& t, Space space) const {
  const glm::quat q = rotationIn(t, space);
  auto it = eulerHints_.find(hintKey(t, space));
  // Exact equality is intended: a rotation changed by anything else no longer matches and is
  // converted afresh. A match returns 370 degrees as 370, though as an orientation it equals 10.
  if (it != eulerHints_.end() && it->second.ref == t.gameObject().ref() && it->second.written == q)
    return it->second.euler;
  return Transform::toEulerDegrees(q);
}

// Call after the rotation has been set: it reads the value back, so the later comparison sees the
// same rounding.
void TweenSystem::rememberEuler(const Transform& t, Space space, glm::vec3 euler) {
  eulerHints_[hintKey(t, space)] = {t.gameObject().ref(), rotationIn(t, space), euler};
}

}  // namespace pf
