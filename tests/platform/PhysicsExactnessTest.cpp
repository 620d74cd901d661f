// The trigger pass against a brute-force reference on small random scenes:
// moving capsules and spheres (on kinematic bodies, some tilted) against boxes,
// spheres and capsules (some rotated, some moving), first as solid members,
// then as trigger members on layers, as the crowd is. The reference minimises
// the true distance by ternary search, which shares no code with the world's
// closed-form tests; pairs within a hair of touching are not judged.
#include "PhysicsTestSupport.h"
#include "platform/core/Random.h"
#include "platform/physics/ShapeQueries.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <map>
#include <set>

using namespace physics_test;

namespace {

struct PairLog : pf::Component {
  std::set<std::pair<std::string, std::string>> *inside = nullptr;
  std::set<std::pair<std::string, std::string>> *staysThisStep = nullptr;
  int *badEvents = nullptr;
  void onTriggerEnter(pf::Collider &o) override {
    if (!inside->insert({gameObject().name, o.gameObject().name}).second)
      ++*badEvents;
  }
  void onTriggerStay(pf::Collider &o) override {
    staysThisStep->insert({gameObject().name, o.gameObject().name});
  }
  void onTriggerExit(pf::Collider &o) override {
    if (inside->erase({gameObject().name, o.gameObject().name}) != 1)
      ++*badEvents;
  }
};

glm::vec3 pointOnSegment(glm::vec3 a, glm::vec3 b, float t) {
  return a + (b - a) * t;
}

float pointSegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float l2 = glm::dot(ab, ab);
  const float t =
      l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

float pointBoxDistance(glm::vec3 p, const pf::WorldShape &box) {
  const glm::vec3 local = glm::transpose(box.axes) * (p - box.p0);
  const glm::vec3 out =
      glm::max(glm::abs(local) - box.halfExtents, glm::vec3(0.0f));
  return glm::length(out);
}

// Distance between the mover's segment and the other solid, minus both radii.
double referenceGap(const pf::WorldShape &mover, const pf::WorldShape &other) {
  auto f = [&](double s) {
    const glm::vec3 p =
        pointOnSegment(mover.p0, mover.p1, static_cast<float>(s));
    return other.isBox()
               ? pointBoxDistance(p, other)
               : pointSegmentDistance(p, other.p0, other.p1) - other.radius;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) { // convex in s
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (f(m1) < f(m2))
      hi = m2;
    else
      lo = m1;
  }
  return std::min({f(0.5 * (lo + hi)), f(0), f(1)}) - mover.radius;
}

class PhysicsExactnessTest : public PhysicsScene {};

TEST_F(PhysicsExactnessTest, EventsMatchBruteForceOverlapAtEveryStep) {
  pf::Rng rng(1234);
  auto randomRotation = [&] {
    const glm::vec3 axis =
        glm::normalize(glm::vec3(rng.rangeFloat(-1, 1), rng.rangeFloat(-1, 1),
                                 rng.rangeFloat(-1, 1)) +
                       glm::vec3(0, 0, 1e-3f));
    return glm::angleAxis(rng.rangeFloat(0, 6.28f), axis);
  };
  std::set<std::pair<std::string, std::string>> inside, stays;
  int badEvents = 0;

  struct Mover {
    pf::GameObject *obj;
    glm::vec3 velocity;
  };
  std::vector<Mover> movers;
  std::vector<pf::GameObject *> triggers;
  for (int i = 0; i < 14; ++i) {
    pf::GameObject &g = scene.createObject("t" + std::to_string(i));
    g.transform().localPosition = {rng.rangeFloat(-4, 4), rng.rangeFloat(-1, 1),
                                   rng.rangeFloat(-4, 4)};
    g.transform().localRotation = randomRotation();
    pf::Collider *c;
    switch (i % 3) {
    case 0: {
      auto &b = g.addComponent<pf::BoxCollider>();
      b.size = {rng.rangeFloat(0.3f, 2.5f), rng.rangeFloat(0.3f, 2.5f),
                rng.rangeFloat(0.2f, 1.0f)};
      c = &b;
      break;
    }
    case 1: {
      auto &s = g.addComponent<pf::SphereCollider>();
      s.radius = rng.rangeFloat(0.2f, 1.0f);
      c = &s;
      break;
    }
    default: {
      auto &cap = g.addComponent<pf::CapsuleCollider>();
      cap.radius = rng.rangeFloat(0.2f, 0.6f);
      cap.height = rng.rangeFloat(0.5f, 3.0f);
      cap.direction = rng.rangeInt(0, 3);
      c = &cap;
      break;
    }
    }
    c->isTrigger = true;
    c->center = {rng.rangeFloat(-0.3f, 0.3f), 0, 0};
    auto &log = g.addComponent<PairLog>();
    log.inside = &inside;
    log.staysThisStep = &stays;
    log.badEvents = &badEvents;
    triggers.push_back(&g);
  }
  for (int i = 0; i < 10; ++i) {
    pf::GameObject &g = scene.createObject("m" + std::to_string(i));
    g.transform().localPosition = {rng.rangeFloat(-5, 5), rng.rangeFloat(-1, 1),
                                   rng.rangeFloat(-5, 5)};
    if (i % 2)
      g.transform().localRotation = randomRotation();
    g.addComponent<pf::Rigidbody>().setKinematic(true);
    if (i % 3 == 0) {
      g.addComponent<pf::SphereCollider>().radius = rng.rangeFloat(0.2f, 0.7f);
    } else {
      auto &cap = g.addComponent<pf::CapsuleCollider>();
      cap.radius = rng.rangeFloat(0.15f, 0.4f);
      cap.height = rng.rangeFloat(0.5f, 2.0f);
    }
    movers.push_back({&g,
                      {rng.rangeFloat(-6, 6), rng.rangeFloat(-1, 1),
                       rng.rangeFloat(-6, 6)}});
  }

  int judged = 0, overlapping = 0;
  for (int step = 0; step < 300; ++step) {
    for (Mover &m : movers) {
      glm::vec3 &p = m.obj->transform().localPosition;
      p += m.velocity * kStep;
      for (int a = 0; a < 3; ++a) // bounce inside the box of triggers
        if (std::abs(p[a]) > (a == 1 ? 1.5f : 5.5f))
          m.velocity[a] = -m.velocity[a];
    }
    // Now and then a mover jumps somewhere else and heads a new way, so the
    // cached candidates it gathered along its old heading must not be trusted.
    if (step % 23 == 11) {
      Mover &m = movers[static_cast<size_t>(step / 23) % movers.size()];
      m.obj->transform().localPosition = {rng.rangeFloat(-5, 5),
                                          rng.rangeFloat(-1, 1),
                                          rng.rangeFloat(-5, 5)};
      m.velocity = {rng.rangeFloat(-6, 6), rng.rangeFloat(-1, 1),
                    rng.rangeFloat(-6, 6)};
    }
    // Some triggers move too, by code.
    for (size_t i = 0; i < triggers.size(); i += 4)
      triggers[i]->transform().localPosition.x =
          3.0f * std::sin(0.05f * static_cast<float>(step + i));
    stays.clear();
    steps(1);

    for (const Mover &m : movers) {
      const pf::WorldShape ms =
          m.obj->getComponent<pf::Collider>()->worldShape();
      for (pf::GameObject *t : triggers) {
        const pf::WorldShape ts = t->getComponent<pf::Collider>()->worldShape();
        const double gap = referenceGap(ms, ts);
        if (std::abs(gap) < 1e-3)
          continue;
        ++judged;
        const bool want = gap < 0;
        overlapping += want;
        const std::pair<std::string, std::string> key{t->name, m.obj->name};
        ASSERT_EQ(inside.count(key) == 1, want)
            << "step " << step << " " << key.first << " / " << key.second
            << " gap " << gap;
        ASSERT_EQ(stays.count(key) == 1, want)
            << "step " << step << " " << key.first << " / " << key.second;
      }
    }
  }
  EXPECT_EQ(badEvents, 0);
  EXPECT_GT(overlapping, 200); // the scene really exercises overlaps
  EXPECT_GT(judged, 35000);
}

// Every pair of colliders against the engine's rule (a trigger on one side, a
// body on one side, layers that collide) and the reference overlap. Members
// are triggers on kinematic bodies, mostly on a layer that ignores itself;
// some are on a second layer and a few are solid. Triggers without a body move
// for a while and then keep still (so they leave and re-enter the trigger
// tree), a member and a trigger change layer, and the matrix switches a pair
// off and another on midway.
TEST_F(PhysicsExactnessTest, TriggerMembersOnLayersMatchBruteForce) {
  pf::Rng rng(987);
  const int ally = pf::PhysicsLayers::layerFromName("Ally Character");
  const int neutral = pf::PhysicsLayers::layerFromName("Neutral Character");
  const int enemy = pf::PhysicsLayers::layerFromName("Enemy");
  world.layers().setCollision(ally, ally, false);
  world.layers().setCollision(neutral, neutral, false);
  world.layers().setCollision(enemy, neutral, false);

  std::set<std::pair<std::string, std::string>> inside, stays;
  int badEvents = 0;
  struct Item {
    pf::GameObject *obj;
    pf::Collider *col;
    bool body;
    glm::vec3 velocity{0.0f};
  };
  std::vector<Item> items;
  auto logOn = [&](pf::GameObject &g) {
    auto &log = g.addComponent<PairLog>();
    log.inside = &inside;
    log.staysThisStep = &stays;
    log.badEvents = &badEvents;
  };
  auto place = [&](pf::GameObject &g, float spread) {
    g.transform().localPosition = {rng.rangeFloat(-spread, spread),
                                   rng.rangeFloat(-1, 1),
                                   rng.rangeFloat(-spread, spread)};
  };
  // Free triggers and a few static solids: boxes, spheres, capsules.
  for (int i = 0; i < 16; ++i) {
    pf::GameObject &g = scene.createObject("t" + std::to_string(i));
    place(g, 4.0f);
    g.transform().localRotation =
        glm::angleAxis(rng.rangeFloat(0, 6.28f),
                       glm::normalize(glm::vec3(rng.rangeFloat(-1, 1), 1.0f,
                                                rng.rangeFloat(-1, 1))));
    g.layer = i % 5 == 1 ? enemy : (i % 5 == 2 ? neutral : 0);
    pf::Collider *c;
    if (i % 3 == 0) {
      auto &b = g.addComponent<pf::BoxCollider>();
      b.size = {rng.rangeFloat(0.3f, 2.5f), rng.rangeFloat(0.3f, 2.5f),
                rng.rangeFloat(0.2f, 1.0f)};
      c = &b;
    } else if (i % 3 == 1) {
      auto &sp = g.addComponent<pf::SphereCollider>();
      sp.radius = rng.rangeFloat(0.2f, 1.0f);
      c = &sp;
    } else {
      auto &cap = g.addComponent<pf::CapsuleCollider>();
      cap.radius = rng.rangeFloat(0.2f, 0.6f);
      cap.height = rng.rangeFloat(0.5f, 3.0f);
      cap.direction = rng.rangeInt(0, 3);
      c = &cap;
    }
    c->isTrigger = i % 6 != 4; // t4 (moving) and t10 are static solids
    logOn(g);
    items.push_back({&g, c, false});
  }
  // Members: trigger capsules and spheres on kinematic bodies.
  for (int i = 0; i < 24; ++i) {
    pf::GameObject &g = scene.createObject("m" + std::to_string(i));
    place(g, 5.0f);
    if (i % 2)
      g.transform().localRotation =
          glm::angleAxis(rng.rangeFloat(0, 6.28f), glm::vec3(0, 0, 1));
    g.layer = i % 6 == 0 ? neutral : ally;
    g.addComponent<pf::Rigidbody>().setKinematic(true);
    pf::Collider *c;
    if (i % 4 == 0) {
      auto &sp = g.addComponent<pf::SphereCollider>();
      sp.radius = rng.rangeFloat(0.2f, 0.7f);
      c = &sp;
    } else {
      auto &cap = g.addComponent<pf::CapsuleCollider>();
      cap.radius = rng.rangeFloat(0.15f, 0.4f);
      cap.height = rng.rangeFloat(0.5f, 2.0f);
      c = &cap;
    }
    c->isTrigger = i % 8 != 5; // m5, m13 and m21 are solid members
    if (!c->isTrigger)
      g.layer = 0;
    logOn(g);
    items.push_back({&g,
                     c,
                     true,
                     {rng.rangeFloat(-6, 6), rng.rangeFloat(-1, 1),
                      rng.rangeFloat(-6, 6)}});
  }

  // Two neutral members standing on neutral triggers, which they ignore until
  // the trigger changes layer (t2) or the matrix lets the pair meet (t7):
  // standing still, they never query the trees again on their own.
  for (size_t t : {size_t{2}, size_t{7}}) {
    pf::GameObject &g = scene.createObject("s" + std::to_string(t));
    g.transform().localPosition = items[t].obj->transform().localPosition;
    g.layer = neutral;
    g.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &sp = g.addComponent<pf::SphereCollider>();
    sp.radius = 0.3f;
    sp.isTrigger = true;
    logOn(g);
    items.push_back({&g, &sp, true});
  }

  int judged = 0, overlapping = 0, memberPairs = 0;
  for (int step = 0; step < 300; ++step) {
    for (Item &m : items) {
      if (!m.body)
        continue;
      glm::vec3 &p = m.obj->transform().localPosition;
      p += m.velocity * kStep;
      for (int a = 0; a < 3; ++a)
        if (std::abs(p[a]) > (a == 1 ? 1.5f : 5.5f))
          m.velocity[a] = -m.velocity[a];
    }
    // Every fourth free trigger moves by code, except in a still spell.
    if (step < 100 || step >= 200)
      for (size_t i = 0; i < 16; i += 4)
        items[i].obj->transform().localPosition.x =
            3.0f * std::sin(0.05f * static_cast<float>(step + i));
    if (step == 150) {
      items[16].obj->layer = ally; // a neutral joins the crowd
      items[2].obj->layer = 0;     // neutral members notice it now
    }
    if (step == 120)
      world.layers().setCollision(ally, enemy, false);
    if (step == 220)
      world.layers().setCollision(neutral, neutral, true);
    stays.clear();
    steps(1);

    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Item &a = items[i], &b = items[j];
        const bool allowed =
            (a.col->isTrigger || b.col->isTrigger) && (a.body || b.body) &&
            world.layers().collides(a.obj->layer, b.obj->layer);
        const pf::WorldShape sa = a.col->worldShape(), sb = b.col->worldShape();
        bool want = false;
        pf::Aabb ba = pf::boundsOf(sa);
        ba.min -= glm::vec3(0.01f);
        ba.max += glm::vec3(0.01f);
        if (allowed && ba.overlaps(pf::boundsOf(sb))) {
          ASSERT_FALSE(sa.isBox() && sb.isBox()); // no reference for two boxes
          const double gap =
              sa.isBox() ? referenceGap(sb, sa) : referenceGap(sa, sb);
          if (std::abs(gap) < 1e-3)
            continue;
          ++judged;
          want = gap < 0;
          overlapping += want;
          memberPairs += want && a.body && b.body;
        }
        for (const auto &key : {std::pair{a.obj->name, b.obj->name},
                                std::pair{b.obj->name, a.obj->name}}) {
          ASSERT_EQ(inside.count(key) == 1, want)
              << "step " << step << " " << key.first << " / " << key.second;
          ASSERT_EQ(stays.count(key) == 1, want)
              << "step " << step << " " << key.first << " / " << key.second;
        }
      }
    }
  }
  EXPECT_EQ(badEvents, 0);
  EXPECT_GT(overlapping, 300);
  EXPECT_GT(memberPairs, 20); // members on different layers really meet
  EXPECT_GT(judged, 2000);
}

TEST(ShapeQueriesTest, SegmentBoxDistanceCases) {
  struct Case {
    glm::vec3 a, b;
    float
        expected; // squared distance to the unit-half-extent box at the origin
  };
  const Case cases[] = {
      {{2, 0, 0}, {3, 0, 0}, 1.0f},    // beyond a face
      {{2, 2, 0}, {3, 3, 0}, 2.0f},    // beyond an edge
      {{-3, 2, 0}, {3, 2, 0}, 1.0f},   // passes over a face
      {{-3, 3, 0}, {3, -3, 0}, 0.0f},  // cuts through a corner region
      {{2, 2, 2}, {2, 2, 2}, 3.0f},    // a point off a corner
      {{0, 0, 0}, {0.5f, 0, 0}, 0.0f}, // inside
      {{1.5f, 3, 0},
       {3, 1.5f, 0},
       3.125f}, // closest to the corner edge at the middle
  };
  for (const Case &c : cases)
    EXPECT_NEAR(pf::segmentBoxDistanceSq(c.a, c.b, glm::vec3(1.0f)), c.expected,
                1e-5f)
        << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
}

} // namespace
