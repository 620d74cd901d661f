/*
 * Lets a test place colliders, advance the scene by a number of frames and then ask which
 * callbacks arrived and when. A Recorder added to an object appends an Event per trigger or
 * collision callback, and count and frames filter that log by kind. PhysicsScene attaches its
 * world to its scene in the constructor, so objects made in a test body take part from the next
 * steps call on.
 */
#pragma once
// A scene with a physics world stepping at 50 Hz, and a component that records
// the callbacks its object receives.
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_test {

struct Event {
  std::string kind; // "enter", "stay", "exit", "cEnter", "cStay", "cExit"
  std::string other;
  int64_t frame;
};

struct Recorder : pf::Component {
  std::vector<Event> events;
  // Filled on enter only; stays and exits of a collision show up in events alone.
  std::vector<pf::Collision> collisions;
  void add(const char *k, const pf::GameObject &o) {
    events.push_back({k, o.name, scene().time().frameCount});
  }
  void onTriggerEnter(pf::Collider &o) override {
    add("enter", o.gameObject());
  }
  void onTriggerStay(pf::Collider &o) override { add("stay", o.gameObject()); }
  void onTriggerExit(pf::Collider &o) override { add("exit", o.gameObject()); }
  void onCollisionEnter(const pf::Collision &c) override {
    add("cEnter", *c.otherObject);
    collisions.push_back(c);
  }
  void onCollisionStay(const pf::Collision &c) override {
    add("cStay", *c.otherObject);
  }
  void onCollisionExit(const pf::Collision &c) override {
    add("cExit", *c.otherObject);
  }
  int count(const std::string &kind) const {
    int n = 0;
    for (auto &e : events)
      n += e.kind == kind;
    return n;
  }
  std::vector<int64_t> frames(const std::string &kind) const {
    std::vector<int64_t> out;
    for (auto &e : events)
      if (e.kind == kind)
        out.push_back(e.frame);
    return out;
  }
};

class PhysicsScene : public ::testing::Test {
protected:
  PhysicsScene() {
    // steps passes the same kStep to scene.frame, which keeps one frame at one fixed step;
    // changing just one of the two would shift the frame numbers the tests compare.
    scene.time().fixedDeltaTime = kStep;
    world.attach(scene);
  }
  // One frame of one fixed step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i)
      scene.frame(kStep);
  }
  // No Rigidbody is added, so the box gets events only from colliders that belong to a body, such
  // as those made by member.
  pf::GameObject &triggerBox(const std::string &name, glm::vec3 pos,
                             glm::vec3 size) {
    pf::GameObject &g = scene.createObject(name);
    g.transform().localPosition = pos;
    auto &box = g.addComponent<pf::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return g;
  }
  // A crowd member: a kinematic body with an upright capsule (radius 0.25,
  // height 1).
  pf::GameObject &member(const std::string &name, glm::vec3 pos) {
    pf::GameObject &g = scene.createObject(name);
    g.transform().localPosition = pos;
    g.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &cap = g.addComponent<pf::CapsuleCollider>();
    cap.radius = 0.25f;
    cap.height = 1.0f;
    return g;
  }

  static constexpr float kStep = 0.02f;
  pf::Scene scene;
  // Declared after scene so that it is destroyed first, while the scene it is attached to still
  // exists.
  pf::PhysicsWorld world;
};

} // namespace physics_test
