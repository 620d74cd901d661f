// Rigid bodies: gravity and solid contacts, the kinematic/dynamic switch of a
// ragdoll, forces and constraints, explosions, and the world's queries.
#include "PhysicsTestSupport.h"
#include "platform/physics/WorldImpl.h"

#include <glm/geometric.hpp>

#include <string>
#include <vector>

using namespace physics_test;

namespace {

class PhysicsBodyTest : public PhysicsScene {
protected:
  pf::GameObject &ground() {
    pf::GameObject &g = scene.createObject("ground");
    g.addComponent<pf::BoxCollider>().size = {20, 1, 20}; // top face at y = 0.5
    return g;
  }
  pf::GameObject &ball(const std::string &name, glm::vec3 pos,
                       float radius = 0.5f) {
    pf::GameObject &g = scene.createObject(name);
    g.transform().localPosition = pos;
    g.addComponent<pf::Rigidbody>();
    g.addComponent<pf::SphereCollider>().radius = radius;
    return g;
  }
};

TEST_F(PhysicsBodyTest, BodyFallsUnderGravityAndReportsContactWithTheGround) {
  pf::GameObject &floor = ground();
  auto &floorLog = floor.addComponent<Recorder>();
  pf::GameObject &b = ball("ball", {0, 3, 0});
  auto &log = b.addComponent<Recorder>();

  steps(10); // 0.2 s of free fall: about 0.2 m down
  EXPECT_NEAR(b.transform().position().y, 3.0f - 0.5f * 9.81f * 0.2f * 0.2f,
              0.05f);
  EXPECT_LT(b.getComponent<pf::Rigidbody>()->velocity().y, -1.5f);
  EXPECT_EQ(log.count("cEnter"), 0);

  steps(100);
  EXPECT_NEAR(b.transform().position().y, 1.0f,
              0.05f); // resting on the top face
  ASSERT_EQ(log.count("cEnter"), 1);
  EXPECT_GT(log.count("cStay"), 10);
  const pf::Collision &hit = log.collisions.front();
  EXPECT_EQ(hit.otherObject, &floor);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts.front().point.y, 0.5f, 0.05f);
  EXPECT_NEAR(hit.contacts.front().normal.y, 1.0f,
              1e-3f);                      // from the ground to the ball
  EXPECT_GT(hit.relativeVelocity.y, 3.0f); // the ground "rises" at the ball
  ASSERT_EQ(floorLog.count("cEnter"), 1);
  EXPECT_NEAR(floorLog.collisions.front().contacts.front().normal.y, -1.0f,
              1e-3f);

  b.transform().localPosition = {0, 5, 0}; // code lifts it: the contact ends
  steps(1);
  EXPECT_EQ(log.count("cExit"), 1);
  EXPECT_EQ(floorLog.count("cExit"), 1);
}

// A fighter that grows (the fused giant) or a collider resized by code: the
// body's shape in the simulation follows, on a dynamic body and on a kinematic
// one that dynamic bodies meet.
TEST_F(PhysicsBodyTest, ResizedColliderOnABodyReshapesItInTheSimulation) {
  ground();
  pf::GameObject &b = ball("ball", {0, 1, 0});
  steps(30);
  ASSERT_NEAR(b.transform().position().y, 1.0f, 0.05f);
  b.transform().localScale = glm::vec3(3.0f); // radius 1.5 now
  steps(60);
  EXPECT_NEAR(b.transform().position().y, 2.0f, 0.05f); // pushed up to rest

  b.getComponent<pf::SphereCollider>()->radius = 0.25f; // 0.75 at this scale
  steps(60);
  EXPECT_NEAR(b.transform().position().y, 1.25f, 0.05f); // settles lower

  // A kinematic plank with a ball resting on it, thickened by code.
  pf::GameObject &plank = scene.createObject("plank");
  plank.transform().localPosition = {10, 3, 10};
  plank.addComponent<pf::Rigidbody>().setKinematic(true);
  auto &box = plank.addComponent<pf::BoxCollider>();
  box.size = {2, 0.2f, 2}; // top face at y = 3.1
  pf::GameObject &resting = ball("resting", {10, 3.5f, 10}, 0.2f);
  steps(60);
  ASSERT_NEAR(resting.transform().position().y, 3.3f, 0.05f);
  box.size = {2, 1, 2}; // top face at y = 3.5
  steps(60);
  EXPECT_NEAR(resting.transform().position().y, 3.7f, 0.05f);
}

// A solid on a child of a kinematic body, moved on it by code or animation
// (a fighter's fist): what touches it meets it where it is now.
TEST_F(PhysicsBodyTest, SolidMovedOnItsBodyIsMetWhereItIsNow) {
  pf::GameObject &lift = scene.createObject("lift");
  lift.transform().localPosition = {0, 3, 0};
  lift.addComponent<pf::Rigidbody>().setKinematic(true);
  pf::GameObject &board = scene.createObject("board", &lift);
  board.addComponent<pf::BoxCollider>().size = {2, 0.2f, 2}; // top at 3.1
  pf::GameObject &resting = ball("resting", {0, 3.5f, 0}, 0.2f);
  steps(60);
  ASSERT_NEAR(resting.transform().position().y, 3.3f, 0.05f);
  for (int i = 0; i < 10; ++i) { // rises 0.5 on the lift, which stays
    board.transform().localPosition.y += 0.05f;
    steps(1);
  }
  steps(30);
  EXPECT_NEAR(resting.transform().position().y, 3.8f, 0.05f);
}

TEST_F(PhysicsBodyTest, RagdollBonesSwitchFromKinematicToDynamicAtRunTime) {
  pf::GameObject &root = scene.createObject("boss");
  root.transform().localPosition = {0, 5, 0};
  pf::GameObject &hips = scene.createObject("hips", &root);
  pf::GameObject &head = scene.createObject("head", &hips);
  head.transform().localPosition = {0, 1, 0};
  std::vector<pf::Rigidbody *> bones;
  for (pf::GameObject *bone : {&hips, &head}) {
    auto &rb = bone->addComponent<pf::Rigidbody>();
    rb.setKinematic(true); // what the character does on its first frame
    rb.collisionGroup = 1; // the bones overlap at the joint
    bone->addComponent<pf::CapsuleCollider>().radius = 0.3f;
    bones.push_back(&rb);
  }
  steps(20);
  EXPECT_FLOAT_EQ(hips.transform().position().y, 5.0f);
  root.transform().localPosition.z =
      2.0f; // kinematic bones follow their animated parents
  steps(1);
  EXPECT_FLOAT_EQ(head.transform().position().z, 2.0f);

  for (pf::Rigidbody *rb : bones) {
    rb->setKinematic(false);
    rb->setVelocity({0, 10, -20}); // thrown, as a beaten fighter is
  }
  steps(10);
  EXPECT_LT(hips.transform().position().z, 2.0f - 3.0f);
  EXPECT_GT(hips.transform().position().y, 5.0f);
  EXPECT_NEAR(head.transform().position().z, hips.transform().position().z,
              0.2f);                        // no blow-apart
  EXPECT_LT(bones[0]->velocity().y, 10.0f); // gravity works on it now
}

TEST_F(PhysicsBodyTest, ForcesRespectModesConstraintsAndUseGravity) {
  struct Case {
    pf::ForceMode mode;
    float expectedVelocityX; // after one step of (10, 0, 0) on a 2 kg body
  };
  const Case cases[] = {{pf::ForceMode::Force, 10.0f / 2.0f * kStep},
                        {pf::ForceMode::Acceleration, 10.0f * kStep},
                        {pf::ForceMode::Impulse, 10.0f / 2.0f},
                        {pf::ForceMode::VelocityChange, 10.0f}};
  int i = 0;
  for (const Case &c : cases) {
    pf::GameObject &g =
        ball("b" + std::to_string(i), {10.0f * static_cast<float>(i), 0, 0});
    ++i;
    auto &rb = *g.getComponent<pf::Rigidbody>();
    rb.mass = 2.0f;
    rb.useGravity = false;
    rb.addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedVelocityX, 1e-3f)
        << static_cast<int>(c.mode);
    EXPECT_FLOAT_EQ(rb.velocity().y, 0.0f);
  }

  pf::GameObject &frozen = ball("frozen", {0, 10, 50});
  auto &rb = *frozen.getComponent<pf::Rigidbody>();
  rb.setConstraints(pf::FreezePositionX | pf::FreezePositionY |
                    pf::FreezeRotation);
  rb.addForce({5, 5, 5}, pf::ForceMode::VelocityChange);
  steps(10);
  EXPECT_FLOAT_EQ(frozen.transform().position().x, 0.0f);
  EXPECT_FLOAT_EQ(frozen.transform().position().y,
                  10.0f); // gravity frozen out too
  EXPECT_GT(frozen.transform().position().z, 50.5f);

  rb.setConstraints(pf::FreezeNone); // a fragile obstacle knocked loose
  rb.addForce({0, 1, 5}, pf::ForceMode::Impulse);
  steps(1);
  EXPECT_GT(frozen.transform().position().y, 10.0f);
}

TEST_F(PhysicsBodyTest, KinematicBodyIgnoresForces) {
  pf::GameObject &g = ball("k", {0, 2, 0});
  auto &rb = *g.getComponent<pf::Rigidbody>();
  rb.setKinematic(true);
  rb.addForce({0, 100, 0}, pf::ForceMode::VelocityChange);
  rb.addExplosionForce(1000, {0, 0, 0}, 10);
  steps(5);
  EXPECT_FLOAT_EQ(g.transform().position().y, 2.0f);
}

TEST_F(PhysicsBodyTest, ExplosionPushesBodiesAwayWithFalloffAndLift) {
  const glm::vec3 center{0, 0, 0};
  pf::GameObject &nearBall =
      ball("near", {2, 0, 0}, 0.5f); // closest point 1.5 from the centre
  pf::GameObject &farBall =
      ball("far", {-4, 0, 0}, 0.5f); // closest point 3.5 away
  pf::GameObject &outside =
      ball("outside", {0, 0, 6}, 0.5f); // beyond the radius
  for (pf::GameObject *g : {&nearBall, &farBall, &outside}) {
    auto &rb = *g->getComponent<pf::Rigidbody>();
    rb.useGravity = false;
    rb.addExplosionForce(1000, center, 5, 0, pf::ForceMode::Impulse);
  }
  steps(1);
  const glm::vec3 vNear = nearBall.getComponent<pf::Rigidbody>()->velocity();
  const glm::vec3 vFar = farBall.getComponent<pf::Rigidbody>()->velocity();
  EXPECT_NEAR(vNear.x, 1000.0f * (1.0f - 1.5f / 5.0f), 1.0f);
  EXPECT_NEAR(vFar.x, -1000.0f * (1.0f - 3.5f / 5.0f), 1.0f);
  EXPECT_NEAR(vNear.y, 0.0f, 1e-3f);
  EXPECT_EQ(outside.getComponent<pf::Rigidbody>()->velocity(), glm::vec3(0.0f));

  // The chest's burst: the upwards modifier lowers the apparent centre,
  // throwing things up.
  pf::GameObject &coin = ball("coin", {1, 0, 0}, 0.1f);
  auto &coinRb = *coin.getComponent<pf::Rigidbody>();
  coinRb.useGravity = false;
  coinRb.addExplosionForce(1200, {0, -1, 0}, 5, 20);
  steps(1);
  const glm::vec3 v = coinRb.velocity();
  EXPECT_GT(v.y, 0.0f);
  EXPECT_GT(v.y, 10.0f * std::abs(v.x));
}

TEST_F(PhysicsBodyTest, OverlapSphereFindsEveryKindOfColliderInRange) {
  ground(); // static solid, top at 0.5
  pf::GameObject &gate = scene.createObject("gate");
  gate.transform().localPosition = {2, 1, 0};
  auto &gateBox = gate.addComponent<pf::BoxCollider>();
  gateBox.isTrigger = true;
  pf::GameObject &m = member("m", {0, 1.5f, 2});
  m.layer = pf::PhysicsLayers::layerFromName("Ally Character");
  ball("faraway", {0, 30, 0});
  steps(1);

  auto names = [](const std::vector<pf::Collider *> &cs) {
    std::vector<std::string> out;
    for (auto *c : cs)
      out.push_back(c->gameObject().name);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(world.overlapSphere({0, 1.5f, 0}, 4)),
            (std::vector<std::string>{"gate", "ground", "m"}));
  EXPECT_EQ(names(world.overlapSphere({0, 1.5f, 0}, 4, ~0u, false)),
            (std::vector<std::string>{"ground", "m"}));
  EXPECT_EQ(names(world.overlapSphere(
                {0, 1.5f, 0}, 4, pf::PhysicsLayers::mask({"Ally Character"}))),
            (std::vector<std::string>{"m"}));
  EXPECT_EQ(names(world.overlapSphere({0, 1.5f, 0}, 0.5f)),
            (std::vector<std::string>{}));

  pf::RaycastHit hit;
  ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "ground");
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 1, 0}, 100, hit) &&
               hit.collider->gameObject().name == "ground");
}

TEST_F(PhysicsBodyTest, DestroyingATouchingBodyDropsTheContact) {
  pf::GameObject &floor = ground();
  auto &floorLog = floor.addComponent<Recorder>();
  pf::GameObject &b = ball("ball", {0, 1.0f, 0});
  steps(5);
  ASSERT_EQ(floorLog.count("cEnter"), 1);
  scene.destroy(b);
  steps(5);
  EXPECT_EQ(floorLog.count("cExit"), 0);
  EXPECT_EQ(world.stats().contactPairs, 0u);
}

// Bullet keeps a small pool of contact manifolds; a pile-up past it must still
// report every contact (the rest come from the heap).
TEST_F(PhysicsBodyTest, MoreRestingBodiesThanThePooledManifoldsAllReportTheirContact) {
  constexpr int kSide = 18; // 324 balls
  static_assert(kSide * kSide > pf::kManifoldPoolSize);
  ground();
  std::vector<Recorder *> logs;
  for (int x = 0; x < kSide; ++x)
    for (int z = 0; z < kSide; ++z) {
      pf::GameObject &b =
          ball("ball" + std::to_string(x) + "_" + std::to_string(z),
               {x - kSide / 2 + 0.5f, 0.8f, z - kSide / 2 + 0.5f}, 0.3f);
      logs.push_back(&b.addComponent<Recorder>());
    }
  steps(20);
  int touching = 0;
  for (const Recorder *log : logs)
    touching += log->count("cEnter") == 1 && log->count("cExit") == 0;
  EXPECT_EQ(touching, kSide * kSide);
  EXPECT_EQ(world.stats().contactPairs, size_t(kSide * kSide));
}

} // namespace
