#pragma once
// An animator controller asset: parameters, states (each playing one clip) and the
// transitions between them. Immutable once loaded and shared by every animator using it.
//
// File form (JSON, resource path "Animators/..."):
//   { "name": "Hero",
//     "parameters": [ {"name": "speed", "type": "float", "default": 0},
//                     {"name": "fight", "type": "bool"}, {"name": "ButtonClicked", "type": "trigger"} ],
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "Animations/Character/Idle"},
//                 {"name": "Run", "clip": "Animations/Character/Run", "speed": 1, "speedParameter": "speed"} ],
//     "transitions": [
//       {"from": "Idle", "to": "Run", "duration": 0.1,
//        "conditions": [ {"parameter": "speed", "mode": "greater", "threshold": 0.01} ]},
//       {"from": "Flip", "to": "Idle", "exitTime": 0.9, "duration": 0.1},
//       {"from": "Any", "to": "Hit", "conditions": [ {"parameter": "hit", "mode": "if"} ]} ] }
// Condition modes: "if" / "ifNot" (bool or trigger), "greater" / "less" (float or int),
// "equals" / "notEqual" (int). A transition with "exitTime" waits until the source state's
// normalized time reaches it; "duration" is the cross-fade in seconds.
#include "platform/anim/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Resources;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
  int parameter = -1;  // index into parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index or kAnyState
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;     // normalized time of the source state
  float durationSec = 0.0f;  // cross-fade
  bool canTransitionToSelf = false;  // Any-state transitions only
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // null: an empty one-second state
  float speed = 1.0f;
  int speedParameter = -1;        // float parameter multiplying the speed, -1 for none
  std::vector<int> partSlots;     // clip->parts[i] drives controller part partSlots[i]
  std::vector<int> transitions;   // indices of the transitions leaving this state, authored order
  bool exitTimed = false;         // one of them waits for an exit time
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;
  std::vector<std::string> parts;  // every part name any state animates
  std::vector<int> anyStateTransitions;  // indices of the "Any" transitions, authored order
  bool anyStateExitTimed = false;        // one of those waits for an exit time

  int findState(std::string_view stateName) const;
  int findParameter(std::string_view paramName) const;

  // True the first time a (kind, name) pair is reported for this controller, so a bad name
  // coming from game code is logged once, not once per frame or per crowd member.
  bool firstReport(std::string_view kind, std::string_view what) const;

  // One shared copy of a model's bind poses (one per part) for every animator of this
  // controller whose parts stand alike to the bit: a crowd from one template reads one copy
  // in its pass instead of a thousand. Past a few distinct sets each gets its own copy.
  std::shared_ptr<const BindPoses> shareBindPoses(BindPoses poses) const;

private:
  static constexpr size_t kSharedBindSets = 8;
  mutable std::mutex reportMutex_;
  mutable std::set<std::string, std::less<>> reported_;
  mutable std::vector<std::shared_ptr<const BindPoses>> bindSets_;  // under reportMutex_
};

// Builds a controller from its document, loading each state's clip from resources (a missing
// clip leaves that state empty, with a log line). nullptr with *error when malformed.
std::unique_ptr<AnimatorController> parseAnimatorController(const nlohmann::json& doc, Resources& resources,
                                                            std::string* error);

// Cached loads through the resources' JSON documents. A missing or malformed asset gives
// nullptr and one log line naming the file and field.
std::shared_ptr<const AnimationClip> loadAnimationClip(Resources& resources, std::string_view path);
std::shared_ptr<const AnimatorController> loadAnimatorController(Resources& resources, std::string_view path);
// Drops the parsed caches (after the resources root changed, in tests).
void clearAnimationCache();

}  // namespace pf
