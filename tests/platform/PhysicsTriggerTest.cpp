// Trigger events: sequence and step counts, who receives them, the pair rules,
// layers, moving triggers, and colliders that leave while overlapping.
#include "PhysicsTestSupport.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <ostream>

using namespace physics_test;

namespace {

class PhysicsTriggerTest : public PhysicsScene {};

TEST_F(PhysicsTriggerTest,
       CrossingGivesOneEnterAStayPerOverlappingStepAndOneExit) {
  // Box spans z 4.75..5.25; the capsule (z extent 0.25) overlaps for centre z
  // in [4.5, 5.5].
  pf::GameObject &gate = triggerBox("gate", {0, 0.5f, 5}, {2, 2, 0.5f});
  auto &gateLog = gate.addComponent<Recorder>();
  // The collider sits on a child of the body, as a crowd member's standard
  // collider does.
  pf::GameObject &root = scene.createObject("member");
  root.addComponent<pf::Rigidbody>().setKinematic(true);
  auto &rootLog = root.addComponent<Recorder>();
  pf::GameObject &col = scene.createObject("standard", &root);
  auto &cap = col.addComponent<pf::CapsuleCollider>();
  cap.radius = 0.25f;
  cap.height = 1.0f;
  auto &colLog = col.addComponent<Recorder>();

  for (int k = 1; k <= 30; ++k) {
    root.transform().localPosition = {0, 0.5f,
                                      0.1f + 0.25f * static_cast<float>(k)};
    steps(1);
  }
  // Frame k has the centre at 0.1 + 0.25 k: inside for k = 18..21.
  EXPECT_EQ(gateLog.frames("enter"), (std::vector<int64_t>{18}));
  EXPECT_EQ(gateLog.frames("stay"), (std::vector<int64_t>{18, 19, 20, 21}));
  EXPECT_EQ(gateLog.frames("exit"), (std::vector<int64_t>{22}));
  for (const Recorder *r : {&colLog, &rootLog}) {
    EXPECT_EQ(r->frames("enter"), (std::vector<int64_t>{18}));
    EXPECT_EQ(r->count("stay"), 4);
    EXPECT_EQ(r->frames("exit"), (std::vector<int64_t>{22}));
    ASSERT_FALSE(r->events.empty());
    EXPECT_EQ(r->events.front().other, "gate");
  }
  EXPECT_EQ(gateLog.events.front().other, "standard");
}

// A step's trigger events reach a receiver grouped by kind: every exit, then
// every enter, then every stay, whichever pairs they belong to. A handler that
// reacts to leaving one volume (a pad's effect ending) thus runs before the
// next volume's enter sets it up again.
TEST_F(PhysicsTriggerTest, OneStepDeliversExitsThenEntersThenStays) {
  triggerBox("left", {0, 0.5f, 0}, {1, 2, 1});
  triggerBox("right", {5, 0.5f, 0}, {1, 2, 1});
  triggerBox("floor", {2.5f, 0.5f, 0}, {10, 2, 1}); // under both places
  pf::GameObject &m = member("member", {0, 0.5f, 0});
  auto &log = m.addComponent<Recorder>();
  steps(1);
  log.events.clear();
  m.transform().localPosition = {
      5, 0.5f, 0}; // leaves "left", enters "right" in one step
  steps(1);
  std::vector<std::string> seen;
  for (const Event &e : log.events)
    seen.push_back(e.kind + " " + e.other);
  ASSERT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0], "exit left");
  EXPECT_EQ(seen[1], "enter right");
  // Both stays come last; their order between themselves is not promised.
  std::sort(seen.begin() + 2, seen.end());
  EXPECT_EQ(seen[2], "stay floor");
  EXPECT_EQ(seen[3], "stay right");
}

struct PairRuleCase {
  const char *name;
  bool aTrigger, aBody, bTrigger, bBody;
  bool sameBody;
  bool expectEvents;
};

// Printed by name in failure messages rather than as raw bytes.
void PrintTo(const PairRuleCase &c, std::ostream *os) { *os << c.name; }

class PairRuleTest : public PhysicsScene,
                     public ::testing::WithParamInterface<PairRuleCase> {};

TEST_P(PairRuleTest, FollowsTheEngineRules) {
  const PairRuleCase &c = GetParam();
  auto make = [&](const char *name, bool trigger, bool body,
                  pf::GameObject *parent) -> pf::GameObject & {
    pf::GameObject &g = scene.createObject(name, parent);
    if (body)
      g.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &s = g.addComponent<pf::SphereCollider>();
    s.isTrigger = trigger;
    return g;
  };
  pf::GameObject &a = make("a", c.aTrigger, c.aBody || c.sameBody, nullptr);
  pf::GameObject &b =
      make("b", c.bTrigger, c.bBody && !c.sameBody, c.sameBody ? &a : nullptr);
  b.transform().localPosition = {0.3f, 0, 0};
  auto &log = b.addComponent<Recorder>();
  steps(3);
  EXPECT_EQ(log.count("enter"), c.expectEvents ? 1 : 0) << c.name;
  EXPECT_EQ(log.count("stay"), c.expectEvents ? 3 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairRuleTest,
    ::testing::Values(
        PairRuleCase{"trigger vs body solid", true, false, false, true, false,
                     true},
        PairRuleCase{"body trigger vs static solid", true, true, false, false,
                     false, true},
        PairRuleCase{"body trigger vs trigger", true, true, true, false, false,
                     true},
        PairRuleCase{"two body triggers", true, true, true, true, false, true},
        PairRuleCase{"trigger vs static solid", true, false, false, false,
                     false, false},
        PairRuleCase{"two static triggers", true, false, true, false, false,
                     false},
        PairRuleCase{"two body solids", false, true, false, true, false, false},
        PairRuleCase{"trigger and solid of one body", true, false, false, false,
                     true, false}),
    [](const auto &info) {
      std::string s = info.param.name;
      for (char &ch : s)
        if (ch == ' ')
          ch = '_';
      return s;
    });

TEST_F(PhysicsTriggerTest,
       LayerMatrixFiltersPairsAndFollowsRuntimeLayerChanges) {
  const int neutral = pf::PhysicsLayers::layerFromName("Neutral Character");
  const int ally = pf::PhysicsLayers::layerFromName("Ally Character");
  const int defaultLayer = pf::PhysicsLayers::layerFromName("Default");
  ASSERT_GE(neutral, 0);
  ASSERT_GE(ally, 0);
  EXPECT_EQ(defaultLayer, 0);
  EXPECT_EQ(pf::PhysicsLayers::layerFromName("ally character"),
            -1); // exact names only

  world.layers().setCollision("Neutral Character", "Default", false);
  pf::GameObject &gate = triggerBox("gate", {0, 0, 0}, {2, 2, 2});
  auto &log = gate.addComponent<Recorder>();
  pf::GameObject &m = member("m", {0, 0, 0});
  m.layer = neutral;
  steps(3);
  EXPECT_TRUE(log.events.empty());

  m.layer = ally; // what a gatherer does when a character joins
  steps(1);
  EXPECT_EQ(log.count("enter"), 1);

  world.layers().setCollision(ally, defaultLayer, false);
  steps(1);
  EXPECT_EQ(log.count("exit"), 1);
  EXPECT_FALSE(world.layers().collides(defaultLayer, ally));
  EXPECT_TRUE(world.layers().collides(neutral, neutral));
}

TEST_F(PhysicsTriggerTest, TriggerMovedByCodeOrByItsParentCarriesItsVolume) {
  pf::GameObject &m = member("m", {0, 0.5f, 0});
  auto &log = m.addComponent<Recorder>();
  pf::GameObject &rig = scene.createObject("rig");
  rig.transform().localPosition = {10, 0, 0};
  pf::GameObject &blade = triggerBox("blade", {0, 0.5f, 0}, {1, 1, 1});
  blade.transform().setParent(&rig.transform(), false);
  steps(2);
  EXPECT_TRUE(log.events.empty());

  rig.transform().localPosition = {0.5f, 0, 0}; // a tween moves the parent
  steps(1);
  EXPECT_EQ(log.count("enter"), 1);

  blade.transform().localPosition = {0, 5,
                                     0}; // and code moves the trigger itself
  steps(1);
  EXPECT_EQ(log.count("exit"), 1);

  blade.transform().localPosition = {-0.5f, 0.5f, 0};
  rig.transform().localScale = {1, 1, 1};
  steps(1);
  EXPECT_EQ(log.count("enter"), 2);
}

TEST_F(PhysicsTriggerTest, ScaledTriggerGrowsWithItsObject) {
  pf::GameObject &m = member("m", {0, 0.5f, 1.5f});
  auto &log = m.addComponent<Recorder>();
  pf::GameObject &ball = scene.createObject("ball");
  ball.transform().localPosition = {0, 0.5f, 0};
  auto &s = ball.addComponent<pf::SphereCollider>();
  s.isTrigger = true;
  s.radius = 0.5f;
  steps(1);
  EXPECT_EQ(log.count("enter"), 0);
  ball.transform().localScale = {2.5f, 1,
                                 1}; // the largest axis scales a sphere
  steps(1);
  EXPECT_EQ(log.count("enter"), 1);
}

// The crowd's shape: crowd object -> member -> collider child. Whatever the
// crowd's pose, the capsule sits where the whole chain puts it: only the gate
// at that spot reports, never the one where the member's own offsets alone
// would put it.
TEST_F(PhysicsTriggerTest, CrowdMemberColliderFollowsTheWholeChain) {
  struct Case {
    const char *name;
    glm::vec3 crowdPos;
    glm::quat crowdRot;
    glm::vec3 crowdScale;
    glm::quat memberRot;
    glm::vec3 expected; // the capsule's world centre
  };
  const glm::quat none{1, 0, 0, 0};
  const glm::quat quarterY =
      glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // Member at (2, 0, 0) in the crowd, its collider child 0.5 up.
  const Case cases[] = {
      {"moved", {0, 0, 10}, none, glm::vec3(1), none, {2, 0.5f, 10}},
      {"turned", {0, 0, 0}, quarterY, glm::vec3(1), none, {0, 0.5f, -2}},
      {"scaled", {0, 0, 0}, none, glm::vec3(2), none, {4, 1.0f, 0}},
      {"member turned",
       {0, 0, 0},
       none,
       glm::vec3(1),
       glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1)),
       {2, -0.5f, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pf::Scene local;
    local.time().fixedDeltaTime = kStep;
    pf::PhysicsWorld w;
    w.attach(local);
    pf::GameObject &crowd = local.createObject("crowd");
    crowd.transform().localPosition = c.crowdPos;
    crowd.transform().localRotation = c.crowdRot;
    crowd.transform().localScale = c.crowdScale;
    pf::GameObject &m = local.createObject("member", &crowd);
    m.transform().localPosition = {2, 0, 0};
    m.transform().localRotation = c.memberRot;
    pf::GameObject &standard = local.createObject("standard", &m);
    standard.transform().localPosition = {0, 0.5f, 0};
    standard.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &cap = standard.addComponent<pf::CapsuleCollider>();
    cap.radius = 0.1f;
    cap.height = 0.2f;
    auto &log = standard.addComponent<Recorder>();
    auto gate = [&](const char *name, glm::vec3 at) {
      pf::GameObject &g = local.createObject(name);
      g.transform().localPosition = at;
      auto &box = g.addComponent<pf::BoxCollider>();
      box.size = glm::vec3(0.3f);
      box.isTrigger = true;
    };
    gate("right", c.expected);
    gate("naive", {2, 0.5f, 0}); // the member's offsets without the crowd
    for (int i = 0; i < 2; ++i)
      local.frame(kStep);
    ASSERT_EQ(log.count("enter"), 1);
    EXPECT_EQ(log.events.front().other, "right");
  }
}

// Members under a shared crowd object are placed from the crowd's pose of this
// step without entries of their own. Whatever moves between two steps (the
// crowd alone, one member alone, nothing though a pose was written, a member
// or a collider under a new parent), every collider the world holds sits where
// its transform chain puts it now, and no longer where it was.
TEST_F(PhysicsTriggerTest, MemberCollidersFollowEveryChangeInTheirChain) {
  const glm::quat none{1, 0, 0, 0};
  const glm::quat quarterY =
      glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  pf::GameObject &crowdA = scene.createObject("crowdA");
  pf::GameObject &crowdB = scene.createObject("crowdB");
  crowdB.transform().localPosition = {20, 0, 0};
  std::vector<pf::GameObject *> members;
  std::vector<pf::CapsuleCollider *> colliders;
  for (int i = 0; i < 4; ++i) {
    pf::GameObject &m =
        scene.createObject("m" + std::to_string(i), &crowdA);
    m.transform().localPosition = {1.5f * static_cast<float>(i), 0, 0};
    if (i % 2 == 1)
      m.transform().localRotation = quarterY; // running at an angle
    scene.createObject("model", &m);
    pf::GameObject &standard = scene.createObject("standard", &m);
    scene.createObject("fx", &m);
    standard.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &cap = standard.addComponent<pf::CapsuleCollider>();
    // One turned member holds its collider object at its origin (the game's
    // way), the others half a unit up.
    if (i == 1)
      cap.center = {0, 0.5f, 0};
    else
      standard.transform().localPosition = {0, 0.5f, 0};
    cap.radius = 0.25f;
    cap.height = 1.0f;
    cap.isTrigger = i < 2;
    members.push_back(&m);
    colliders.push_back(&cap);
  }
  auto centre = [](const pf::Collider &c) {
    const pf::WorldShape s = c.worldShape(); // from the chain, no cache
    return 0.5f * (s.p0 + s.p1);
  };
  auto holds = [&](glm::vec3 at, const pf::Collider *c) {
    const auto found = world.overlapSphere(at, 0.01f);
    return std::find(found.begin(), found.end(), c) != found.end();
  };
  struct Edit {
    const char *name;
    std::function<void()> apply;
  };
  const Edit edits[] = {
      {"crowd moved, members not",
       [&] { crowdA.transform().localPosition.z += 3.0f; }},
      {"crowd turned", [&] { crowdA.transform().localRotation = quarterY; }},
      {"one member moved, its neighbours not",
       [&] { members[1]->transform().localPosition.x += 2.0f; }},
      {"a member given the pose it has",
       [&] {
         pf::Transform &t = members[2]->transform();
         t.localPosition = glm::vec3(t.localPosition);
         t.localRotation = glm::quat(t.localRotation);
       }},
      {"crowd turned back", [&] { crowdA.transform().localRotation = none; }},
      {"a member moved to the other crowd",
       [&] { members[1]->transform().setParent(&crowdB.transform(), false); }},
      {"a collider moved to another member",
       [&] {
         colliders[0]->transform().setParent(&members[3]->transform(), false);
       }},
      {"crowd scaled", [&] { crowdA.transform().localScale = glm::vec3(2); }},
      {"the other crowd moved",
       [&] { crowdB.transform().localPosition.x -= 5.0f; }},
  };
  steps(1);
  for (const Edit &e : edits) {
    SCOPED_TRACE(e.name);
    std::vector<glm::vec3> before;
    for (const auto *c : colliders)
      before.push_back(centre(*c));
    e.apply();
    for (int again = 0; again < 2; ++again) { // the step after it reuses
      steps(1);
      for (size_t i = 0; i < colliders.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 now = centre(*colliders[i]);
        EXPECT_TRUE(holds(now, colliders[i]));
        if (glm::distance(now, before[i]) > 0.6f) {
          EXPECT_FALSE(holds(before[i], colliders[i]));
        }
      }
    }
  }
}

// A member running takes a shortcut to its new shape: straight (unrotated,
// unscaled all the way up) it is rebuilt from its position alone, at an angle
// its turned shape is moved. Whatever changes on it after a few such steps,
// its designer values or its pose turning or scaling and back, it must meet
// the gate exactly when its true shape does, as a root and inside a crowd.
TEST_F(PhysicsTriggerTest, RunningMemberFollowsEveryChangeOfItsShape) {
  using Edit = void (*)(pf::CapsuleCollider &, glm::quat heading);
  struct Change {
    const char *name;
    glm::vec3 gate; // a long gate along z, 0.4 wide
    Edit apply;     // takes the capsule into the gate
    Edit undo;
  };
  const Change changes[] = {
      {"radius",
       {1.0f, 0, 0},
       [](pf::CapsuleCollider &c, glm::quat) { c.radius = 0.9f; },
       [](pf::CapsuleCollider &c, glm::quat) { c.radius = 0.25f; }},
      {"height",
       {0, 1.5f, 0},
       [](pf::CapsuleCollider &c, glm::quat) { c.height = 3.0f; },
       [](pf::CapsuleCollider &c, glm::quat) { c.height = 1.0f; }},
      {"direction",
       {1.0f, 0, 0},
       [](pf::CapsuleCollider &c, glm::quat) {
         c.direction = 0;
         c.height = 2.4f;
       },
       [](pf::CapsuleCollider &c, glm::quat) {
         c.direction = 1;
         c.height = 1.0f;
       }},
      {"centre",
       {1.0f, 0, 0},
       [](pf::CapsuleCollider &c, glm::quat) {
         c.center = {0.8f, 0, 0};
       },
       [](pf::CapsuleCollider &c, glm::quat) { c.center = glm::vec3(0.0f); }},
      {"turned",
       {0.6f, 0, 0},
       [](pf::CapsuleCollider &c, glm::quat) {
         c.transform().localRotation =
             glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
       },
       [](pf::CapsuleCollider &c, glm::quat heading) {
         c.transform().localRotation = heading;
       }},
      {"scaled",
       {1.0f, 0, 0},
       [](pf::CapsuleCollider &c, glm::quat) {
         c.transform().localScale = {4, 1, 1};
       },
       [](pf::CapsuleCollider &c, glm::quat) {
         c.transform().localScale = glm::vec3(1);
       }},
  };
  const glm::quat straight{1, 0, 0, 0};
  const glm::quat angled =
      glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  for (const bool inCrowd : {false, true}) {
    for (const glm::quat heading : {straight, angled})
      for (const Change &change : changes) {
        SCOPED_TRACE(std::string(change.name) + (inCrowd ? " in a crowd" : "") +
                     (heading == straight ? ", straight" : ", at an angle"));
        pf::Scene local;
        local.time().fixedDeltaTime = kStep;
        pf::PhysicsWorld w;
        w.attach(local);
        // In a crowd: crowd -> member -> collider object, the member holding
        // only that child.
        pf::GameObject *parent = nullptr;
        if (inCrowd) {
          pf::GameObject &crowd = local.createObject("crowd");
          crowd.transform().localPosition = {0, 0, -1};
          parent = &local.createObject("member", &crowd);
          parent->transform().localPosition = {0, 0, 1};
        }
        pf::GameObject &m = local.createObject("standard", parent);
        m.addComponent<pf::Rigidbody>().setKinematic(true);
        m.transform().localRotation = heading;
        auto &cap = m.addComponent<pf::CapsuleCollider>();
        cap.radius = 0.25f;
        cap.height = 1.0f;
        cap.isTrigger = true;
        auto &log = m.addComponent<Recorder>();
        pf::GameObject &gate = local.createObject("gate");
        gate.transform().localPosition = change.gate;
        auto &box = gate.addComponent<pf::BoxCollider>();
        box.size = {0.4f, 0.4f, 100.0f};
        box.isTrigger = true;
        auto run = [&](int n) {
          for (int i = 0; i < n; ++i) {
            m.transform().localPosition.z += 0.05f;
            local.frame(kStep);
          }
        };
        // Each change lands on a step where the member stands still, so only
        // the change itself can move its shape.
        auto still = [&] { local.frame(kStep); };
        run(3);
        still();
        ASSERT_EQ(log.count("enter"), 0);
        change.apply(cap, heading);
        still();
        EXPECT_EQ(log.count("enter"), 1);
        run(2);
        EXPECT_EQ(log.count("exit"), 0);
        change.undo(cap, heading);
        still();
        EXPECT_EQ(log.count("exit"), 1);
        run(2);
        change.apply(cap, heading); // and again, after running straight
        still();
        EXPECT_EQ(log.count("enter"), 2);
      }
  }
}

TEST_F(PhysicsTriggerTest, DisabledOrDestroyedColliderDropsThePairWithoutExit) {
  pf::GameObject &gate = triggerBox("gate", {0, 0, 0}, {2, 2, 2});
  auto &gateLog = gate.addComponent<Recorder>();
  pf::GameObject &a = member("a", {0, 0, 0});
  pf::GameObject &b = member("b", {0.2f, 0, 0});
  steps(2);
  ASSERT_EQ(gateLog.count("enter"), 2);

  a.getComponent<pf::CapsuleCollider>()->setEnabled(false);
  steps(2);
  EXPECT_EQ(gateLog.count("exit"), 0);
  a.getComponent<pf::CapsuleCollider>()->setEnabled(true);
  steps(1);
  EXPECT_EQ(gateLog.count("enter"), 3); // back in: a fresh entry

  // Destroyed from inside its own callback: the object lives to the end of the
  // frame.
  struct SelfDestruct : pf::Component {
    void onTriggerStay(pf::Collider &) override {
      scene().destroy(gameObject());
    }
  };
  b.addComponent<SelfDestruct>();
  steps(1);
  EXPECT_EQ(scene.findObject("b"), nullptr);
  const int staysBefore = gateLog.count("stay");
  steps(3);
  EXPECT_EQ(gateLog.count("exit"), 0);
  EXPECT_EQ(gateLog.count("stay"), staysBefore + 3); // only a is left inside
  EXPECT_EQ(world.stats().triggerPairs, 1u);
}

TEST_F(PhysicsTriggerTest, ObjectDeactivatedInsideDeliveryGetsNoFurtherEvents) {
  // Two members inside one gatherer: the first contact deactivates it (a
  // character joins once), so the second member's enter of the same step is not
  // delivered to it.
  pf::GameObject &gatherer = triggerBox("gatherer", {0, 0, 0}, {2, 2, 2});
  struct JoinOnce : pf::Component {
    int joins = 0;
    void onTriggerEnter(pf::Collider &) override {
      ++joins;
      gameObject().setActive(false);
    }
  };
  auto &join = gatherer.addComponent<JoinOnce>();
  member("a", {0, 0, 0});
  member("b", {0.1f, 0, 0});
  steps(3);
  EXPECT_EQ(join.joins, 1);
}

TEST_F(PhysicsTriggerTest, WorldAttachedLaterTakesInExistingColliders) {
  pf::Scene other;
  pf::GameObject &g = other.createObject("gate");
  auto &box = g.addComponent<pf::BoxCollider>();
  box.isTrigger = true;
  auto &log = g.addComponent<Recorder>();
  pf::GameObject &m = other.createObject("m");
  m.addComponent<pf::Rigidbody>().setKinematic(true);
  m.addComponent<pf::SphereCollider>();
  {
    pf::PhysicsWorld late;
    late.attach(other);
    EXPECT_EQ(pf::PhysicsWorld::find(other), &late);
    other.frame(0.02f);
    EXPECT_EQ(log.count("enter"), 1);
  }
  EXPECT_EQ(pf::PhysicsWorld::find(other), nullptr);
  other.frame(
      0.02f); // the world is gone: nothing registered, nothing delivered
  EXPECT_EQ(log.count("stay"), 1);
}

} // namespace
