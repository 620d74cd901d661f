/*
 * Builds controllers from JSON and caches the parsed results for the whole process.
 * loadAnimatorController answers from the cache or calls parseAnimatorController, which in turn
 * loads each state's clip through loadAnimationClip and the same cache. Parsing runs in dependency
 * order: parameters, then states, then transitions, because later sections turn names into indices
 * of earlier ones. Once all are known, it derives the per-state transition lists and part slots. A
 * finished controller is shared as const; firstReport and shareBindPoses still change mutable
 * members, under reportMutex_.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"

#include <cmath>
#include <cstring>
#include <map>

namespace pf {

// Scans in order and returns the first match, or -1. Index 0 is a valid state, so callers must
// test for a negative result, not for zero.
int AnimatorController::findState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

// The insert itself is the test: it reports true just when the joined "kind:what" key was not in
// the set yet. Lookup and insertion under one lock mean two threads with the same pair cannot both
// get true.
bool AnimatorController::firstReport(std::string_view kind, std::string_view what) const {
  std::string key;
  key.append(kind).append(":").append(what);
  std::lock_guard lock(reportMutex_);
  return reported_.insert(std::move(key)).second;
}

std::shared_ptr<const BindPoses> AnimatorController::shareBindPoses(BindPoses poses) const {
  // Alike to the bit (a -0 is not a 0): the shared copy must give every animator the very
  // numbers its own would.
  auto same = [&poses](const BindPoses& other) {
    // Sizes must match before the bytes are compared, since memcmp reads poses.size() elements
    // from both. Empty sets skip memcmp because data() may then be null.
    return other.size() == poses.size() &&
           (poses.empty() || std::memcmp(other.data(), poses.data(), poses.size() * sizeof(PartLocal)) == 0);
  };
  // Held from the search to the push, so two callers with equal poses cannot both miss and store
  // the set twice.
  std::lock_guard lock(reportMutex_);
  for (const auto& set : bindSets_)
    if (same(*set)) return set;
  auto set = std::make_shared<const BindPoses>(std::move(poses));
  // The list stops at kSharedBindSets. With eight sets stored, a ninth distinct one is still
  // returned but not kept, so asking for it again makes another copy. Stored sets live as long as
  // the controller.
  if (bindSets_.size() < kSharedBindSets) bindSets_.push_back(set);
  return set;
}

namespace {

bool parseType(const std::string& t, AnimatorParameterType& out) {
  if (t == "float") out = AnimatorParameterType::Float;
  else if (t == "int") out = AnimatorParameterType::Int;
  else if (t == "bool") out = AnimatorParameterType::Bool;
  else if (t == "trigger") out = AnimatorParameterType::Trigger;
  else return false;
  return true;
}

bool parseMode(const std::string& m, ConditionMode& out) {
  if (m == "if") out = ConditionMode::If;
  else if (m == "ifNot") out = ConditionMode::IfNot;
  else if (m == "greater") out = ConditionMode::Greater;
  else if (m == "less") out = ConditionMode::Less;
  else if (m == "equals") out = ConditionMode::Equals;
  else if (m == "notEqual") out = ConditionMode::NotEqual;
  else return false;
  return true;
}

// Decides which comparisons make sense for a parameter type. Equality is refused for floats, so
// "equals" passes on an int but fails the load on a float.
bool modeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Bool:
    case AnimatorParameterType::Trigger: return mode == ConditionMode::If || mode == ConditionMode::IfNot;
    case AnimatorParameterType::Float: return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    case AnimatorParameterType::Int: return mode != ConditionMode::If && mode != ConditionMode::IfNot;
  }
  return false;
}

bool finiteNumber(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  // Integers are accepted too. The check comes after narrowing to float, so a value such as 1e39,
  // fine as a double, turns infinite and is refused. By then out has been overwritten, so callers
  // must drop it on false.
  out = v.get<float>();
  return std::isfinite(out);
}

}  // namespace

std::unique_ptr<AnimatorController> parseAnimatorController(const nlohmann::json& doc, Resources& resources,
                                                            std::string* error) {
  // Every error path returns through here with a null pointer, and the partly filled controller is
  // destroyed with c. error may be null when the caller does not want the reason.
  auto fail = [&](std::string why) -> std::unique_ptr<AnimatorController> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!doc.is_object()) return fail("expected an object");
  auto c = std::make_unique<AnimatorController>();
  c->name = doc.value("name", std::string());

  if (auto it = doc.find("parameters"); it != doc.end()) {
    if (!it->is_array()) return fail("parameters: expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& p = (*it)[i];
      std::string where = "parameters[" + std::to_string(i) + "]";
      AnimatorParameter param;
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return fail(where + ".name: expected a string");
      param.name = p["name"].get<std::string>();
      // Lookups return the first match, so a second parameter of the same name could never be
      // reached by name.
      if (c->findParameter(param.name) >= 0) return fail(where + ".name: '" + param.name + "' declared twice");
      if (!p.contains("type") || !p["type"].is_string() || !parseType(p["type"].get<std::string>(), param.type))
        return fail(where + ".type: expected float, int, bool or trigger");
      if (p.contains("default")) {
        const auto& d = p["default"];
        bool ok = true;
        switch (param.type) {
          case AnimatorParameterType::Float: ok = finiteNumber(d, param.defaultFloat); break;
          case AnimatorParameterType::Int:
            // Wants a JSON integer: 1 passes, while 1.0 is stored as a floating-point number and
            // is refused.
            ok = d.is_number_integer();
            if (ok) param.defaultInt = d.get<int>();
            break;
          case AnimatorParameterType::Bool:
          case AnimatorParameterType::Trigger:
            ok = d.is_boolean();
            if (ok) param.defaultBool = d.get<bool>();
            break;
        }
        if (!ok) return fail(where + ".default: does not match the type");
      }
      c->parameters.push_back(std::move(param));
    }
  }

  auto statesIt = doc.find("states");
  // At least one state is required, which keeps the initial defaultState of 0 a valid index when
  // the document names none.
  if (statesIt == doc.end() || !statesIt->is_array() || statesIt->empty())
    return fail("states: expected a non-empty array");
  for (size_t i = 0; i < statesIt->size(); ++i) {
    const auto& s = (*statesIt)[i];
    std::string where = "states[" + std::to_string(i) + "]";
    AnimatorState state;
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail(where + ".name: expected a string");
    state.name = s["name"].get<std::string>();
    if (c->findState(state.name) >= 0) return fail(where + ".name: '" + state.name + "' declared twice");
    if (s.contains("clip")) {
      if (!s["clip"].is_string()) return fail(where + ".clip: expected a resource path");
      // A null clip does not stop the parse; the state is kept without one and gets no part slots
      // further down.
      state.clip = loadAnimationClip(resources, s["clip"].get<std::string>());  // logs when missing
    }
    if (s.contains("speed") && !finiteNumber(s["speed"], state.speed)) return fail(where + ".speed: expected a number");
    if (s.contains("speedParameter")) {
      if (!s["speedParameter"].is_string()) return fail(where + ".speedParameter: expected a parameter name");
      state.speedParameter = c->findParameter(s["speedParameter"].get<std::string>());
      // The negative test must come first, as it guards the index into parameters.
      if (state.speedParameter < 0 ||
          c->parameters[static_cast<size_t>(state.speedParameter)].type != AnimatorParameterType::Float)
        return fail(where + ".speedParameter: no float parameter of that name");
    }
    c->states.push_back(std::move(state));
  }

  if (auto it = doc.find("defaultState"); it != doc.end()) {
    if (!it->is_string() || (c->defaultState = c->findState(it->get<std::string>())) < 0)
      return fail("defaultState: no state of that name");
  }

  if (auto it = doc.find("transitions"); it != doc.end()) {
    if (!it->is_array()) return fail("transitions: expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& t = (*it)[i];
      std::string where = "transitions[" + std::to_string(i) + "]";
      AnimatorTransition tr;
      if (!t.is_object() || !t.contains("from") || !t["from"].is_string()) return fail(where + ".from: expected a state name");
      std::string from = t["from"].get<std::string>();
      // Tested before the state lookup, so "Any" as a source means the wildcard even if a state
      // has that name. kAnyState is -1, the same value findState gives for a miss, so the two
      // cases have to be told apart here.
      if (from == "Any") tr.from = AnimatorTransition::kAnyState;
      else if ((tr.from = c->findState(from)) < 0) return fail(where + ".from: no state '" + from + "'");
      if (!t.contains("to") || !t["to"].is_string() || (tr.to = c->findState(t["to"].get<std::string>())) < 0)
        return fail(where + ".to: no state of that name");
      if (t.contains("exitTime")) {
        tr.hasExitTime = true;
        // No upper limit: an exit time of 2.5 is accepted.
        if (!finiteNumber(t["exitTime"], tr.exitTime) || tr.exitTime < 0.0f) return fail(where + ".exitTime: expected a number >= 0");
      }
      if (t.contains("duration") && (!finiteNumber(t["duration"], tr.durationSec) || tr.durationSec < 0.0f))
        return fail(where + ".duration: expected seconds >= 0");
      if (t.contains("canTransitionToSelf")) {
        if (!t["canTransitionToSelf"].is_boolean()) return fail(where + ".canTransitionToSelf: expected true or false");
        tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
      }
      if (t.contains("conditions")) {
        const auto& conds = t["conditions"];
        if (!conds.is_array()) return fail(where + ".conditions: expected an array");
        for (size_t k = 0; k < conds.size(); ++k) {
          const auto& cd = conds[k];
          std::string cw = where + ".conditions[" + std::to_string(k) + "]";
          TransitionCondition cond;
          if (!cd.is_object() || !cd.contains("parameter") || !cd["parameter"].is_string() ||
              (cond.parameter = c->findParameter(cd["parameter"].get<std::string>())) < 0)
            return fail(cw + ".parameter: no parameter of that name");
          const auto& param = c->parameters[static_cast<size_t>(cond.parameter)];
          // Without a mode the condition is an "if", which fits only bool and trigger parameters.
          // A float or int condition must therefore name its mode or the load fails.
          std::string mode = cd.value("mode", std::string("if"));
          if (!parseMode(mode, cond.mode) || !modeFits(cond.mode, param.type))
            return fail(cw + ".mode: '" + mode + "' does not fit the parameter's type");
          if (cd.contains("threshold") && !finiteNumber(cd["threshold"], cond.threshold))
            return fail(cw + ".threshold: expected a number");
          tr.conditions.push_back(cond);
        }
      }
      // With neither, nothing would hold the transition back.
      if (!tr.hasExitTime && tr.conditions.empty())
        return fail(where + ": needs an exitTime or at least one condition");
      c->transitions.push_back(std::move(tr));
    }
  }

  // Each state checks only its own transitions per frame, not the whole list.
  for (size_t i = 0; i < c->transitions.size(); ++i) {
    // Indices are appended in ascending order, which keeps the authored order within each list.
    // With Idle to Run, Any to Hit and Idle to Jump as transitions 0, 1 and 2, Idle gets {0, 2}
    // and the any-state list gets {1}.
    const AnimatorTransition& t = c->transitions[i];
    auto& list = t.from == AnimatorTransition::kAnyState ? c->anyStateTransitions
                                                          : c->states[static_cast<size_t>(t.from)].transitions;
    list.push_back(static_cast<int>(i));
    if (t.hasExitTime) {
      if (t.from == AnimatorTransition::kAnyState) c->anyStateExitTimed = true;
      else c->states[static_cast<size_t>(t.from)].exitTimed = true;
    }
  }

  // Part slots: one per distinct part name, so poses blend by index, not by name per frame.
  for (auto& state : c->states) {
    if (!state.clip) continue;
    // Slots are handed out in order of first appearance. If one clip animates Body and Arm and the
    // next Arm and Leg, parts becomes {Body, Arm, Leg} and the states get the slots {0, 1} and {1,
    // 2}.
    for (auto& curves : state.clip->parts) {
      int slot = -1;
      for (size_t p = 0; p < c->parts.size(); ++p)
        if (c->parts[p] == curves.part) slot = static_cast<int>(p);
      if (slot < 0) {
        slot = static_cast<int>(c->parts.size());
        c->parts.push_back(curves.part);
      }
      // Pushed once per clip part, known or new, so partSlots stays parallel to clip->parts.
      state.partSlots.push_back(slot);
    }
  }
  return c;
}

namespace {

// One mutex guards both maps. A null value is a remembered failure, not an absent entry.
struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::string cacheKey(const Resources& r, std::string_view path) {
  // The root is part of the key, so the same path under two roots gives two entries.
  return r.root().string() + "|" + std::string(path);
}

}  // namespace

std::shared_ptr<const AnimationClip> loadAnimationClip(Resources& resources, std::string_view path) {
  std::string key = cacheKey(resources, path);
  {
    std::lock_guard lock(cache().mutex);
    if (auto it = cache().clips.find(key); it != cache().clips.end()) return it->second;
  }
  std::shared_ptr<const AnimationClip> result;
  if (const nlohmann::json* doc = resources.loadJson(path)) {
    std::string why;
    if (auto clip = parseAnimationClip(*doc, &why)) {
      // Takes the last path segment: "Animations/Character/Run" becomes "Run". Without a slash
      // rfind gives npos, and npos + 1 wraps to 0, so the whole path is used.
      if (clip->name.empty()) clip->name = std::string(path.substr(path.rfind('/') + 1));
      result = std::make_shared<const AnimationClip>(std::move(*clip));
    } else {
      log::error("animation clip '{}.json': {}", path, why);
    }
  }  // a missing file was logged by the resources
  std::lock_guard lock(cache().mutex);
  // Stored even when null, so a failed asset is neither parsed nor logged again until
  // clearAnimationCache().
  cache().clips[key] = result;
  return result;
}

std::shared_ptr<const AnimatorController> loadAnimatorController(Resources& resources, std::string_view path) {
  std::string key = cacheKey(resources, path);
  {
    // The lock ends with this block and must not be held while parsing: parseAnimatorController
    // calls loadAnimationClip, which takes the same non-recursive mutex and would deadlock.
    std::lock_guard lock(cache().mutex);
    if (auto it = cache().controllers.find(key); it != cache().controllers.end()) return it->second;
  }
  std::shared_ptr<const AnimatorController> result;
  if (const nlohmann::json* doc = resources.loadJson(path)) {
    std::string why;
    if (auto c = parseAnimatorController(*doc, resources, &why)) {
      if (c->name.empty()) c->name = std::string(path);
      // Hands the object over instead of rebuilding it as the clip loader does; a controller
      // contains a mutex and can be neither copied nor moved.
      result = std::move(c);
    } else {
      log::error("animator controller '{}.json': {}", path, why);
    }
  }
  std::lock_guard lock(cache().mutex);
  cache().controllers[key] = result;
  return result;
}

// Only the cache's references go. Holders of a clip or controller keep theirs, while the next load
// of that path builds a new object.
void clearAnimationCache() {
  std::lock_guard lock(cache().mutex);
  cache().clips.clear();
  cache().controllers.clear();
}

}  // namespace pf
