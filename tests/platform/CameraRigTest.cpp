// The camera rig: virtual camera follow and damping, the brain, and the rendering camera's
// matrices and screen mapping.
#include "platform/camera/CameraRig.h"
#include "platform/scene/Scene.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The camera and its brain share one object, while the virtual camera has its own. On a scene
// frame the virtual camera follows the target and the brain copies the live one's position,
// rotation and field of view to the rendering camera.
struct CameraRig : ::testing::Test {
  pf::Scene scene;
  pf::GameObject& target = scene.createObject("target");
  pf::GameObject& camObj = scene.createObject("Main Camera");
  pf::Camera& camera = camObj.addComponent<pf::Camera>();
  pf::CameraBrain& brain = camObj.addComponent<pf::CameraBrain>();
  pf::VirtualCamera& vc = scene.createObject("vcam").addComponent<pf::VirtualCamera>();

  void SetUp() override {
    vc.follow = target.ref();
    vc.followOffset = {0, 5, -16};
  }
  void run(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) scene.frame(dt);
  }
};

TEST_F(CameraRig, ZeroDampingSnapsBehindAndAboveTheTarget) {
  vc.damping = {0, 0, 0};
  vc.fieldOfView = 60.0f;
  vc.transform().setLocalEulerAngles({10, 0, 0});
  run(1);
  target.transform().localPosition = {3, 0, 40};
  run(1);
  // Target plus offset: (3, 0, 40) + (0, 5, -16). The camera's own pitch of 10 degrees does not
  // turn the offset.
  EXPECT_EQ(vc.transform().position(), glm::vec3(3, 5, 24));
  EXPECT_EQ(camObj.transform().position(), glm::vec3(3, 5, 24));
  // A quaternion and its negative describe the same rotation, so the dot product is compared by
  // its absolute value.
  EXPECT_NEAR(std::abs(glm::dot(camObj.transform().rotation(), vc.transform().rotation())), 1.0f, 1e-6f);
  EXPECT_EQ(camera.fieldOfView, 60.0f);
}

TEST_F(CameraRig, DampedFollowClosesToOnePercentInDampingSeconds) {
  vc.damping = {1, 0.5f, 2};
  run(1);  // first frame snaps onto the target
  EXPECT_EQ(vc.transform().position(), glm::vec3(0, 5, -16));
  target.transform().localPosition = {10, 10, 10};
  // The jump is seen as a move over one frame; after that the target stands still.
  run(1);
  const glm::vec3 goal{10, 15, -6};
  const glm::vec3 afterOne = vc.transform().position();
  EXPECT_LT(afterOne.x, goal.x);
  EXPECT_GT(afterOne.x, 0.0f);
  // Damping is the time in which the remaining distance falls to 1 %. Of the 10 units on x about
  // 0.1 is left after 1 s; on z, with damping 2, about 10 % or 1 unit is left.
  run(60);  // 1 s of standing still: x (damping 1) is within 1 %, z (damping 2) is not
  const glm::vec3 p = vc.transform().position();
  EXPECT_NEAR(p.x, goal.x, 0.1f + 1e-3f);
  EXPECT_GT(std::abs(p.z - goal.z), 0.5f);
  run(240);
  EXPECT_NEAR(glm::length(vc.transform().position() - goal), 0.0f, 1e-3f);
}

// Both runs last 2 s, in 60 and in 240 steps, and each has its own scene so that nothing carries
// over. The target's place is computed from the step number, not summed up, so both runs sample
// the same path and end at the same point.
TEST_F(CameraRig, FollowIsIndependentOfTheFrameRate) {
  auto endPosition = [](float hz) {
    pf::Scene s;
    auto& t = s.createObject("target");
    auto& camObj = s.createObject("cam");
    camObj.addComponent<pf::Camera>();
    camObj.addComponent<pf::CameraBrain>();
    auto& v = s.createObject("vcam").addComponent<pf::VirtualCamera>();
    v.follow = t.ref();
    v.followOffset = {0, 5, -16};
    v.damping = {1, 1, 1};
    const int frames = static_cast<int>(hz * 2.0f);
    for (int i = 0; i < frames; ++i) {
      // The crowd runs at 15 units/s and steers sideways.
      const float time = static_cast<float>(i + 1) / hz;
      t.transform().localPosition = {std::sin(time * 2.0f) * 3.0f, 0, 15.0f * time};
      s.frame(1.0f / hz);
    }
    return camObj.transform().position();
  };
  const glm::vec3 a = endPosition(30.0f), b = endPosition(120.0f);
  EXPECT_LT(glm::length(a - b), 0.05f);
  // It trails a moving target: behind its goal, by about speed * damping / 4.6.
  EXPECT_NEAR(15.0f * 2.0f - 16.0f - b.z, 15.0f / 4.605f, 0.2f);
}

TEST_F(CameraRig, TheHighestPriorityLiveCameraIsShownAndDisablingFallsBack) {
  vc.damping = {0, 0, 0};
  auto& battleObj = scene.createObject("battle cam");
  battleObj.transform().localPosition = {0, 20, 50};
  auto& battle = battleObj.addComponent<pf::VirtualCamera>();
  battle.priority = 20;
  battle.fieldOfView = 40.0f;
  // Both virtual cameras are live here, so priority alone decides; the first one still holds its
  // default priority and field of view.
  run(1);
  EXPECT_EQ(brain.liveCamera(), &battle);
  EXPECT_EQ(camObj.transform().position(), glm::vec3(0, 20, 50));  // no follow: its own position
  EXPECT_EQ(camera.fieldOfView, 40.0f);
  battleObj.setActive(false);
  run(1);
  EXPECT_EQ(brain.liveCamera(), &vc);
  EXPECT_EQ(camObj.transform().position(), glm::vec3(0, 5, -16));
  EXPECT_EQ(camera.fieldOfView, 60.0f);
}

TEST_F(CameraRig, LookAtTurnsTheCameraToItsTarget) {
  vc.damping = {0, 0, 0};
  auto& boss = scene.createObject("boss");
  // The boss stands at the camera's own height, so the expected directions have no pitch. From (0,
  // 5, -16), the second place (36, 5, -16) lies straight along +x.
  boss.transform().localPosition = {0, 5, 20};
  vc.lookAt = boss.ref();
  run(1);
  EXPECT_NEAR(glm::length(camObj.transform().forward() - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  boss.transform().localPosition = {36, 5, -16};
  run(1);
  EXPECT_NEAR(glm::length(camObj.transform().forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(CameraRig, ViewLooksAlongPlusZFromBehind) {
  // No frame runs in this test: the brain would move the camera object to the virtual camera's
  // place and undo this position.
  camObj.transform().localPosition = {0, 5, -16};
  const glm::vec2 screen{540, 960};
  const glm::vec3 ahead = camera.worldToScreen({0, 5, 0}, screen);
  EXPECT_NEAR(ahead.x, 270.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 480.0f, 1e-3f);
  EXPECT_NEAR(ahead.z, 16.0f, 1e-4f);
  const glm::vec3 right = camera.worldToScreen({1, 6, 0}, screen);
  EXPECT_GT(right.x, 270.0f);  // +x is on the right of the screen
  EXPECT_GT(right.y, 480.0f);  // +y is up (pixel origin bottom-left)
  EXPECT_LT(camera.worldToScreen({0, 5, -30}, screen).z, 0.0f);  // behind the camera
  const glm::vec4 eye = camera.viewMatrix() * glm::vec4(0, 5, 0, 1);
  EXPECT_NEAR(eye.z, -16.0f, 1e-4f);  // GL eye space looks along -z

  const pf::Ray ray = camera.screenToWorldRay({270, 480}, screen);
  EXPECT_NEAR(glm::length(ray.direction - glm::vec3(0, 0, 1)), 0.0f, 1e-4f);
  // The ray begins on the near plane, not at the camera itself.
  EXPECT_NEAR(ray.origin.z, -16.0f + camera.nearClip, 1e-3f);
  // A ray through a pixel comes back to that pixel.
  const pf::Ray r2 = camera.screenToWorldRay({100, 700}, screen);
  const glm::vec3 back = camera.worldToScreen(r2.origin + r2.direction * 30.0f, screen);
  EXPECT_NEAR(back.x, 100.0f, 0.01f);
  EXPECT_NEAR(back.y, 700.0f, 0.01f);
}

TEST_F(CameraRig, PitchedCameraCentresAPointBelowAndAhead) {
  camObj.transform().localPosition = {0, 10, -16};
  camObj.transform().setLocalEulerAngles({45, 0, 0});  // positive pitch looks down
  // The point lies 10 below and 10 ahead of the camera, which is exactly the 45 degree line of
  // sight, so it lands in the middle of the screen.
  const glm::vec3 p = camera.worldToScreen({0, 0, -6}, {540, 960});
  EXPECT_NEAR(p.x, 270.0f, 1e-2f);
  EXPECT_NEAR(p.y, 480.0f, 1e-2f);
}

TEST_F(CameraRig, OrthographicSizeIsHalfTheViewHeight) {
  camera.projection = pf::Projection::Orthographic;
  camera.orthographicSize = 5.0f;
  const glm::vec2 screen{500, 1000};
  // The camera is at the origin, so y = 5 is the top edge. The screen is half as wide as it is
  // high, which makes the half width 2.5 and puts x = 2.5 on the right edge. The depths 10 and 50
  // make no difference.
  EXPECT_NEAR(camera.worldToScreen({0, 5, 10}, screen).y, 1000.0f, 1e-3f);
  EXPECT_NEAR(camera.worldToScreen({2.5f, 0, 50}, screen).x, 500.0f, 1e-3f);
  const pf::Ray r = camera.screenToWorldRay({0, 0}, screen);
  EXPECT_NEAR(glm::length(r.direction - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_NEAR(r.origin.x, -2.5f, 1e-4f);
}

TEST_F(CameraRig, DestroyedFollowTargetLeavesTheCameraWhereItIs) {
  vc.damping = {0, 0, 0};
  target.transform().localPosition = {0, 0, 30};
  run(1);
  // The virtual camera holds a reference that can tell when its object is gone; it then keeps its
  // last place, 30 - 16 = 14 on z, instead of falling back to the bare offset.
  scene.destroy(target);
  run(3);
  EXPECT_EQ(vc.transform().position(), glm::vec3(0, 5, 14));
}

}  // namespace
