#pragma once
// An animation clip as data: length, looping, events that name methods, and per-part
// keyframes (local position offset, Euler rotation in degrees, scale factor) that are
// interpolated linearly. Parts are child objects of the animated model found by name
// ("Body", "ArmL", ...); offsets are applied on top of each part's authored (bind) pose.
//
// File form (JSON, resource path "Animations/..."):
//   { "name": "Run", "length": 0.6, "loop": true, "speed": 1,
//     "events": [ {"time": 0.15, "method": "OnMove"}, {"time": 0.3, "method": "Hit", "int": 1} ],
//     "parts": { "LegL": { "rotation": [[0, 30,0,0], [0.3, -30,0,0], [0.6, 30,0,0]] } } }
// Each key is [time, x, y, z]; keys are sorted by time when read.
#include <nlohmann/json.hpp>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct AnimationEvent {
  float timeSec = 0.0f;  // clip time, 0..length
  std::string method;    // "Hit", "LastHit", "DoSlow", ...
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
};

struct Vec3Key {
  float timeSec = 0.0f;
  glm::vec3 value{0.0f};
};

// One track of keys. An empty track leaves that channel at its neutral value.
struct Vec3Curve {
  std::vector<Vec3Key> keys;
  bool empty() const { return keys.empty(); }
  // Linear between keys, held flat before the first and after the last.
  glm::vec3 sample(float timeSec, glm::vec3 neutral) const;
};

struct PartCurves {
  std::string part;
  Vec3Curve position;  // offset added to the bind position
  Vec3Curve rotation;  // Euler degrees applied after the bind rotation
  Vec3Curve scale;     // factor on the bind scale
};

// A part's offset from its bind pose.
struct PartPose {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 scale{1.0f};
};

PartPose lerpPose(const PartPose& a, const PartPose& b, float t);

// A part's local pose: its authored (bind) pose, and what an animator writes on top of it.
struct PartLocal {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};
using BindPoses = std::vector<PartLocal>;

// The local pose of a part at offset pose from bind, its rotation already a quaternion.
inline PartLocal composeLocal(const PartLocal& bind, const PartPose& pose, const glm::quat& rotation) {
  return {bind.position + pose.position, bind.rotation * rotation, bind.scale * pose.scale};
}

struct AnimationClip {
  std::string name;
  float lengthSec = 1.0f;
  bool loop = false;
  float speed = 1.0f;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<PartCurves> parts;

  const PartCurves* findPart(std::string_view part) const;
  PartPose samplePart(const PartCurves& curves, float timeSec) const;
};

// Reads a clip document; nullopt with *error naming the field when it is malformed.
std::optional<AnimationClip> parseAnimationClip(const nlohmann::json& doc, std::string* error);

}  // namespace pf
