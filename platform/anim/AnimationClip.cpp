/*
 * Reads animation clips from JSON and samples their curves. Parsing checks each field, stops at
 * the first bad one with a message naming it, and sorts keys and events by time. Sampling depends
 * on that order, so curves built by other means must be sorted too.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace pf {

glm::vec3 Vec3Curve::sample(float t, glm::vec3 neutral) const {
  if (keys.empty()) return neutral;
  if (t <= keys.front().timeSec) return keys.front().value;
  if (t >= keys.back().timeSec) return keys.back().value;
  // Finds the first key later than t; the checks above guarantee that it and a key before it
  // exist. With x keys 30 at 0, -30 at 0.3 and 30 at 0.6, t = 0.45 lies between the last two, u is
  // 0.5 and x is 0. Of several keys at exactly t, the last one counts.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const Vec3Key& k) { return time < k.timeSec; });
  auto lo = hi - 1;
  float span = hi->timeSec - lo->timeSec;
  float u = span > 0.0f ? (t - lo->timeSec) / span : 1.0f;
  return lo->value + (hi->value - lo->value) * u;
}

// Angles blend component by component, not along the shortest arc: halfway from 350 to 10 degrees
// is 180. t is not clamped here.
PartPose lerpPose(const PartPose& a, const PartPose& b, float t) {
  return {a.position + (b.position - a.position) * t, a.rotation + (b.rotation - a.rotation) * t,
          a.scale + (b.scale - a.scale) * t};
}

const PartCurves* AnimationClip::findPart(std::string_view part) const {
  for (auto& p : parts)
    if (p.part == part) return &p;
  return nullptr;
}

// The neutral values are zero offset and rotation and a factor of 1, so a channel without keys
// leaves the bind pose as it is.
PartPose AnimationClip::samplePart(const PartCurves& c, float t) const {
  return {c.position.sample(t, glm::vec3(0.0f)), c.rotation.sample(t, glm::vec3(0.0f)),
          c.scale.sample(t, glm::vec3(1.0f))};
}

namespace {

bool readNumber(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  // Rejects values that are not finite as a float, which would otherwise spread through
  // interpolation into the pose.
  return std::isfinite(out);
}

bool readCurve(const nlohmann::json& v, Vec3Curve& out, std::string& error) {
  if (!v.is_array()) {
    error = "expected an array of [time, x, y, z] keys";
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    const auto& k = v[i];
    Vec3Key key;
    if (!k.is_array() || k.size() != 4 || !readNumber(k[0], key.timeSec) || !readNumber(k[1], key.value.x) ||
        !readNumber(k[2], key.value.y) || !readNumber(k[3], key.value.z)) {
      error = "[" + std::to_string(i) + "]: expected [time, x, y, z]";
      return false;
    }
    out.keys.push_back(key);
  }
  // Stable, so keys sharing a time keep their file order; that makes an instant jump possible by
  // giving two keys the same time.
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const Vec3Key& a, const Vec3Key& b) { return a.timeSec < b.timeSec; });
  return true;
}

}  // namespace

std::optional<AnimationClip> parseAnimationClip(const nlohmann::json& doc, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<AnimationClip> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!doc.is_object()) return fail("expected an object");
  AnimationClip clip;
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) return fail("name: expected a string");
    clip.name = it->get<std::string>();
  }
  if (auto it = doc.find("length"); it != doc.end()) {
    // Zero is refused because playback divides by the length. This must be read before the events,
    // whose times are checked against it; without the field the default of 1 second applies.
    if (!readNumber(*it, clip.lengthSec) || clip.lengthSec <= 0.0f) return fail("length: expected a positive number");
  }
  if (auto it = doc.find("loop"); it != doc.end()) {
    if (!it->is_boolean()) return fail("loop: expected true or false");
    clip.loop = it->get<bool>();
  }
  if (auto it = doc.find("speed"); it != doc.end()) {
    if (!readNumber(*it, clip.speed)) return fail("speed: expected a number");
  }
  if (auto it = doc.find("events"); it != doc.end()) {
    if (!it->is_array()) return fail("events: expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& e = (*it)[i];
      std::string where = "events[" + std::to_string(i) + "]";
      AnimationEvent ev;
      if (!e.is_object() || !e.contains("time") || !readNumber(e["time"], ev.timeSec))
        return fail(where + ".time: expected a number");
      if (ev.timeSec < 0.0f || ev.timeSec > clip.lengthSec) return fail(where + ".time: outside the clip");
      if (!e.contains("method") || !e["method"].is_string() || e["method"].get<std::string>().empty())
        return fail(where + ".method: expected a method name");
      ev.method = e["method"].get<std::string>();
      if (e.contains("string")) {
        if (!e["string"].is_string()) return fail(where + ".string: expected a string");
        ev.stringParameter = e["string"].get<std::string>();
      }
      if (e.contains("float") && !readNumber(e["float"], ev.floatParameter)) return fail(where + ".float: expected a number");
      if (e.contains("int")) {
        if (!e["int"].is_number_integer()) return fail(where + ".int: expected an integer");
        ev.intParameter = e["int"].get<int>();
      }
      clip.events.push_back(std::move(ev));
    }
    // Events at the same time stay in file order, which is the order they are collected in for
    // firing.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.timeSec < b.timeSec; });
  }
  if (auto it = doc.find("parts"); it != doc.end()) {
    if (!it->is_object()) return fail("parts: expected an object of part names");
    for (auto& [name, channels] : it->items()) {
      if (!channels.is_object()) return fail("parts." + name + ": expected an object");
      PartCurves curves;
      curves.part = name;
      std::string why;
      for (auto& [channel, keys] : channels.items()) {
        Vec3Curve* target = channel == "position" ? &curves.position
                            : channel == "rotation" ? &curves.rotation
                            : channel == "scale"    ? &curves.scale
                                                    : nullptr;
        // An unknown channel fails the whole clip, so a misspelt name is reported instead of
        // silently not animating.
        if (!target) return fail("parts." + name + "." + channel + ": expected position, rotation or scale");
        if (!readCurve(keys, *target, why)) return fail("parts." + name + "." + channel + ": " + why);
      }
      clip.parts.push_back(std::move(curves));
    }
  }
  return clip;
}

}  // namespace pf
