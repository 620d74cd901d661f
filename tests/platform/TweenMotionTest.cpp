// What tweens do to their objects: spaces, axis masks, rotation modes, jumps and paths.
#include "TweenTestSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using tweentest::TweenFixture;

struct TweenMotion : TweenFixture {
  // Runs a tween of `seconds` in fine steps and collects the positions seen.
  std::vector<glm::vec3> trace(float seconds, float dt = 1.0f / 240.0f) {
    std::vector<glm::vec3> out;
    const int n = static_cast<int>(std::ceil(seconds / dt)) + 2;
    for (int i = 0; i < n; ++i) {
      scene.frame(dt);
      out.push_back(obj.transform().position());
    }
    return out;
  }
  static float closest(const std::vector<glm::vec3>& pts, glm::vec3 p) {
    float best = std::numeric_limits<float>::max();
    for (auto& q : pts) best = std::min(best, glm::length(q - p));
    return best;
  }
};

TEST_F(TweenMotion, LocalAndWorldMovesUnderAMovedParent) {
  auto& parent = scene.createObject("parent");
  parent.transform().localPosition = {10, 0, 0};
  obj.transform().setParent(&parent.transform(), false);
  auto& second = scene.createObject("second", &parent);
  tweens.move(obj, {.to = {0, 0, 5}, .space = pf::Space::Local, .durationSec = 0.1f});
  tweens.move(second, {.to = {0, 0, 5}, .space = pf::Space::World, .durationSec = 0.1f});
  run(10);
  EXPECT_EQ(obj.transform().position(), glm::vec3(10, 0, 5));
  EXPECT_EQ(second.transform().position(), glm::vec3(0, 0, 5));
}

TEST_F(TweenMotion, AxisMaskLeavesTheOtherAxesToOthers) {
  tweens.move(obj, {.to = {4, 99, 99}, .axes = pf::AxisX, .durationSec = 0.5f});
  for (int i = 0; i < 40; ++i) {
    obj.transform().localPosition.z += 0.1f;  // the crowd or a parent moves it along the track
    run(1);
  }
  EXPECT_EQ(obj.transform().position().x, 4.0f);
  EXPECT_EQ(obj.transform().position().y, 0.0f);
  EXPECT_NEAR(obj.transform().position().z, 4.0f, 1e-4f);
  tweens.scale(obj, {.to = {1.5f, 0, 0}, .axes = pf::AxisX, .durationSec = 0.1f});
  run(10);
  EXPECT_EQ(obj.transform().localScale, glm::vec3(1.5f, 1, 1));
}

TEST_F(TweenMotion, RotationModes) {
  struct Case {
    const char* name;
    glm::vec3 startEuler;
    pf::RotateTween def;
    glm::vec3 halfwayForward;  // the object's +z half way through
    glm::vec3 endEuler;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      // 350 -> 10 the short way passes 0, not 180.
      {"fast short way", {0, 350, 0}, {.to = {0, 10, 0}, .mode = pf::RotateMode::Fast}, {0, 0, 1}, {0, 10, 0}},
      // +360 beyond 360 spins a full turn: half way faces backwards.
      {"beyond 360 spins", {0, 0, 0},
       {.to = {0, 360, 0}, .mode = pf::RotateMode::FastBeyond360, .relative = true}, {0, 0, -1}, {0, 0, 0}},
      {"world axis add", {0, 90, 0}, {.to = {0, 180, 0}, .mode = pf::RotateMode::WorldAxisAdd}, {0, 0, -1}, {0, 270, 0}},
      // About its own (yawed) x axis: a pitch down of 90 ends looking straight down.
      {"local axis add", {0, 90, 0}, {.to = {90, 0, 0}, .mode = pf::RotateMode::LocalAxisAdd}, {s, -s, 0}, {90, 90, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pf::GameObject& o = scene.createObject(c.name);
    o.transform().setEulerAngles(c.startEuler);
    pf::RotateTween def = c.def;
    def.durationSec = 1.0f;
    def.ease = pf::Ease::Linear;
    tweens.rotate(o, def);
    run(30);
    const glm::vec3 f = o.transform().forward();
    EXPECT_NEAR(glm::length(f - c.halfwayForward), 0.0f, 1e-3f);
    run(31);
    const glm::quat expected = pf::Transform::fromEulerDegrees(c.endEuler);
    EXPECT_NEAR(std::abs(glm::dot(o.transform().rotation(), expected)), 1.0f, 1e-5f);
  }
}

TEST_F(TweenMotion, JumpArcsReachThePowerAndLandOnTheTarget) {
  struct Case {
    int count;
    float power;
  };
  for (Case c : {Case{1, 4.0f}, Case{2, 1.5f}}) {
    SCOPED_TRACE(c.count);
    obj.transform().localPosition = {0, 0, 0};
    tweens.jump(obj, {.to = {2, 0, 10}, .power = c.power, .count = c.count, .durationSec = 1.0f,
                      .ease = pf::Ease::Linear});
    const auto pts = trace(1.0f);
    float peak = 0.0f;
    int peaks = 0;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
      peak = std::max(peak, pts[i].y);
      if (pts[i].y > pts[i - 1].y && pts[i].y >= pts[i + 1].y) ++peaks;
      // x and z move in a straight line while y arcs.
      ASSERT_NEAR(pts[i].x * 5.0f, pts[i].z, 1e-3f);
    }
    EXPECT_NEAR(peak, c.power, 0.01f);
    EXPECT_EQ(peaks, c.count);
    EXPECT_EQ(pts.back(), glm::vec3(2, 0, 10));
  }
}

TEST_F(TweenMotion, PathsPassThroughEveryPoint) {
  struct Case {
    pf::PathType type;
    std::vector<glm::vec3> points;
    std::vector<glm::vec3> mustPass;
  };
  const Case cases[] = {
      {pf::PathType::Linear, {{0, 0, 5}, {5, 0, 5}, {5, 2, 10}}, {{0, 0, 5}, {5, 0, 5}, {5, 2, 10}}},
      {pf::PathType::CatmullRom, {{0, 0, 5}, {5, 0, 5}, {5, 2, 10}}, {{0, 0, 5}, {5, 0, 5}, {5, 2, 10}}},
      // Control points (0, 0, 3), (4, 0, 3), then the segment's end (4, 0, 6), and so on.
      {pf::PathType::CubicBezier, {{0, 0, 3}, {4, 0, 3}, {4, 0, 6}, {4, 0, 9}, {0, 0, 9}, {0, 0, 12}},
       {{4, 0, 6}, {0, 0, 12}}},
      // A single marker: a straight run to it (a Bezier path needs three points a segment).
      {pf::PathType::CubicBezier, {{3, 0, 3}}, {{3, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    obj.transform().localPosition = {0, 0, 0};
    tweens.path(obj, {.points = c.points, .type = c.type, .resolution = 10, .durationSec = 1.0f,
                      .ease = pf::Ease::Linear});
    const auto pts = trace(1.0f);
    for (const glm::vec3& p : c.mustPass) EXPECT_LT(closest(pts, p), 0.15f) << p.x << "," << p.z;
    EXPECT_EQ(pts.back(), c.points.back());
  }
}

TEST_F(TweenMotion, PathSpeedIsEvenAlongItsLength) {
  // Two legs of length 2 and 8: at 20 % of the time the mover is at the corner.
  tweens.path(obj, {.points = {{0, 0, 2}, {8, 0, 2}}, .durationSec = 1.0f, .ease = pf::Ease::Linear});
  run(12);
  EXPECT_NEAR(glm::length(obj.transform().position() - glm::vec3(0, 0, 2)), 0.0f, 1e-3f);
}

}  // namespace
