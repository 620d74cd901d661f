#pragma once
// The animator: plays the states of an animator controller on a character model, blends
// cross-fades, evaluates transitions from its parameters, fires animation events and poses
// the model's named parts ("Body", "ArmL", ...).
//
// Driven by AnimationSystem once per frame (after update(), before timed sequences) on scaled
// time, or on unscaled time with updateMode = Unscaled. A disabled animator, or one on an
// inactive object, neither advances nor fires events, and keeps its last pose.
//
// Events: when the play head passes an event's time (also across loops and when one frame
// skips several events) onAnimationEvent(method) is called on every component of this
// object. While that call runs, firingEvent() gives the event's parameters (the integer of
// "Hit", ...). An event that no component handles is logged once per object name and method.
//
// Names that the controller does not know (states, parameters) are logged once per
// controller and ignored; nothing throws.
#include "platform/anim/AnimatorController.h"
#include "platform/anim/PoseSampleCache.h"
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class AnimatorUpdateMode { Normal, Unscaled };

class Transform;

class Animator : public Component {
public:
  // Resource path of the controller ("Animators/Hero"), loaded when the animator wakes.
  std::string controllerPath;
  float speed = 1.0f;  // multiplies every state's speed and the cross-fades
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool applyPose = true;  // false: sample only (sampledPose), leave the parts alone

  // Loads and switches to the controller at path; false (with a log line) when it cannot.
  bool loadController(std::string_view path);
  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Jumps to a state at once (restarting it when it is the current one).
  void play(std::string_view state, float normalizedTime = 0.0f);
  // Blends from the current pose into state over durationSec seconds (<= 0 is play()).
  void crossFade(std::string_view state, float durationSec, float normalizedTime = 0.0f);
  bool hasState(std::string_view state) const;

  void setFloat(std::string_view name, float value);
  void setBool(std::string_view name, bool value);
  void setInteger(std::string_view name, int value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  float getFloat(std::string_view name) const;
  bool getBool(std::string_view name) const;  // also reads a trigger's pending flag
  int getInteger(std::string_view name) const;

  // The state playing (during a cross-fade: the state being left); "" without a controller.
  const std::string& currentState() const;
  // The state being faded into, "" when not in a cross-fade.
  const std::string& nextState() const;
  bool isInTransition() const { return next_.state >= 0; }
  // Weight of nextState() in the blend, 0..1 (0 when not in a cross-fade).
  float transitionWeight() const;
  // Weight of a state in the current blend (1 for the only state playing).
  float stateWeight(std::string_view state) const;
  // Play-head of the current state in clip lengths; grows past 1 as a looping state repeats.
  float normalizedTime() const;

  // The blended pose of the last advance: one entry per part the controller animates, as an
  // offset from the part's bind pose. For tests and tools: an animator showing a pose shared
  // with others makes its own copy only when asked.
  const std::vector<std::string>& partNames() const;
  const std::vector<PartPose>& sampledPose() const;
  std::optional<PartPose> sampledPart(std::string_view part) const;

  // The event being delivered, or nullptr outside onAnimationEvent calls.
  const AnimationEvent* firingEvent() const { return firing_; }

  // Moves the animation on by dtSec (already chosen scaled or unscaled). Called by
  // AnimationSystem with its frame's shared samples; tests may call it directly.
  void advance(float dtSec, PoseSampleCache* sharedSamples = nullptr);
  // Cache hints for a pass over many animators: the animator itself, then (once that has
  // arrived) the per-animator arrays it points to, then (once those have) the parts it poses.
  // They change nothing.
  void prefetchSelf() const;
  void prefetchData() const;
  void prefetchParts() const;
  // Finds the named parts again (after the model's children changed).
  void rebindParts();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  SceneRegistry<Animator>::Entry& registryEntry() { return entry_; }

private:
  struct Playhead {
    int state = -1;
    double timeSec = 0.0;  // clip seconds, unwrapped across loops
    bool fresh = true;     // events at the start time still fire
  };
  struct ParamValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  // What the last advance showed, so pose_ can be made again when someone asks for it:
  // a pose shared with other animators is not copied into every one of them.
  struct PoseSource {
    bool pending = false;  // pose_ is not yet the pose described here
    PoseSampleCache::Key key;
  };

  int stateIndex(std::string_view state, const char* caller) const;
  const AnimatorParameter* param(std::string_view name, AnimatorParameterType type, int* index) const;
  template <typename T>
  void setParam(T ParamValue::*field, int index, T value);
  double clipLength(int state) const;
  bool isLooping(int state) const;
  float playRate(int state) const;
  double advancePlayhead(Playhead& ph, float dtSec);  // returns the previous time
  void startTransition(int state, float durationSec, float normalizedTime);
  void evaluateTransitions(double prevTimeSec);
  bool conditionsHold(const AnimatorTransition& t) const;
  float clipTime(const Playhead& ph) const;
  float sampleTime(const Playhead& ph) const;  // clipTime, or 0 for a state without a clip
  void sampleState(int state, float t, std::vector<PartPose>& out, std::vector<uint8_t>& mask) const;
  PoseSampleCache::Sample sharedState(PoseSampleCache& shared, int state, float t) const;
  PoseSampleCache::Sample sharedBlend(PoseSampleCache& shared, const PoseSampleCache::Key& key) const;
  void materializePose() const;
  void samplePose(PoseSampleCache* shared);
  void updateRotations();
  void applyToParts(const PartPose* pose, const glm::quat* rotation);
  void applyLocals(const PartLocal* local);
  void resolveParts();
  void restoreBindPose();
  void dispatchEvents();
  void warnOnce(std::string_view kind, std::string_view what, const char* message) const;

  // What every frame reads first, together.
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<ParamValue> params_;
  Playhead cur_, next_;
  // The parameters' version (bumped on every change) and the state when the last look at the
  // transitions found none to take: with no exit time to wait for, the same look finds none.
  uint32_t paramsVersion_ = 0, settledVersion_ = UINT32_MAX;
  int settledState_ = -1;
  float fadeElapsedSec_ = 0.0f, fadeDurationSec_ = 0.0f;
  bool fromFrozen_ = false;  // a cross-fade interrupted another: blend from its last pose
  bool bound_ = false;
  // Each part's transform as partRefs_ last resolved, good while the scene has removed no
  // object since (partsCheckedAt_); null where the part is gone. Apart from the handles, which
  // a frame reads only after a removal.
  std::vector<Transform*> partTransforms_;
  std::shared_ptr<const BindPoses> bindPoses_;  // one per binding, as found when bound
  uint64_t partsCheckedAt_ = 0;                 // the scene's removedCount() when resolved
  std::vector<const AnimationEvent*> pendingEvents_;
  SceneRegistry<Animator>::Entry entry_;  // asked by the pass before anything else
  mutable PoseSource source_;
  PoseSampleCache::Memo poseMemo_;
  std::vector<const AnimationEvent*> spareEvents_;
  std::vector<ObjectRef> partRefs_;
  // The pose as this animator made it (or made again on request), and its rotations as
  // quaternions, converted again only when the angles change.
  mutable std::vector<PartPose> pose_;
  mutable std::vector<uint8_t> poseMask_;
  std::vector<glm::vec3> rotationEulers_;  // the angles rotations_ were converted from; NaN: none yet
  std::vector<glm::quat> rotations_;
  std::vector<PartPose> frozenPose_;
  std::vector<uint8_t> frozenMask_;
  const AnimationEvent* firing_ = nullptr;
};

}  // namespace pf

namespace pf {
// A pose's Euler angles (degrees) as the part's rotation: Transform::fromEulerDegrees to the bit.
glm::quat partRotation(glm::vec3 degrees);

class ComponentRegistry;
// Declares "Animator" to the template registry: controller (resource path), speed,
// updateMode ("Normal" or "Unscaled"), applyPose.
void registerAnimationComponents(ComponentRegistry& registry);
}  // namespace pf
