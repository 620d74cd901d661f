// The camera rig's target and shots: the target follows the crowd's centre member on the
// ground plane, resets to the origin, and the scripted shots glide to their framing.
#include "GameSceneFixture.h"

#include <gtest/gtest.h>

namespace {

// Euler angles come back in [0, 360); shots are given in (-180, 180].
float signedDeg(float a) { return a > 180.0f ? a - 360.0f : a; }

// Passing false for progress leaves the run distance out of it, so the call is judged by the
// target alone. The member's height is dropped: (2.5, 3, 40) gives (2.5, 0, 40), so a jump does
// not lift the camera.
TEST(CameraController, TargetFollowsTheCentreMemberOnTheGround) {
  GameScene g;
  g.runner.runFrames(1);
  pf::GameObject* target = g.obj(g.camera->followingTarget);
  g.crowd->CenterChar()->transform().setPosition({2.5f, 3.0f, 40.0f});  // mid-jump
  g.gm->OnAlliesMoving(false, false);
  EXPECT_EQ(target->transform().position(), glm::vec3(2.5f, 0.0f, 40.0f));

  // An empty crowd leaves the target where it is.
  g.crowd->CenterChar()->transform().setParent(nullptr);
  // The member list is rebuilt only after the character has left its parent, so the crowd no
  // longer counts it. The character then has to be found by name, since the crowd cannot hand it
  // out any more.
  g.crowd->UpdateCrowdMembers();
  g.runner.scene().destroy(*g.runner.scene().findObject("MainChar"));
  g.runner.runFrames(1);
  ASSERT_EQ(g.crowd->CenterChar(), nullptr);
  g.gm->OnAlliesMoving(false, false);
  EXPECT_EQ(target->transform().position(), glm::vec3(2.5f, 0.0f, 40.0f));
}

TEST(CameraController, ResetSnapsToTheOriginAndFollowsTheTarget) {
  GameScene g;
  g.runner.runFrames(1);
  g.vcam->gameObject().setActive(false);
  g.vcam->follow = {};
  // Camera object, follow reference and target all start away from their reset values, so each
  // check below can pass only if OnReset put that value back.
  g.obj(g.camera->followingTarget)->transform().setPosition({1, 2, 3});
  g.camera->OnReset();
  EXPECT_TRUE(g.vcam->gameObject().activeSelf());
  EXPECT_EQ(g.vcam->damping, glm::vec3(0.0f));
  EXPECT_EQ(g.vcam->follow, g.camera->followingTarget);
  EXPECT_EQ(g.obj(g.camera->followingTarget)->transform().position(), glm::vec3(0.0f));
}

TEST(CameraController, LerpFovReaches90AtOneSecondAndHolds) {
  GameScene g;
  g.runner.runFrames(1);
  g.camera->startSequence(g.camera->LerpFOV());
  g.runner.runFrames(29);
  // Half a second into a climb from 75 to 90 the view is 75 + 15 x 0.5 = 82.5. One frame adds
  // 0.25, so the tolerance allows the count to be one frame off.
  EXPECT_NEAR(g.vcam->fieldOfView, 82.5f, 0.3f);
  g.runner.runFrames(32);
  EXPECT_EQ(g.vcam->fieldOfView, 90.0f);
  // Counted at frame 61, while the sequence only holds its value. It is still alive at frame 111
  // and gone by frame 131, past the 120 frames of two seconds.
  const size_t running = g.runner.scene().runningSequenceCount();
  g.runner.runFrames(50);
  EXPECT_EQ(g.vcam->fieldOfView, 90.0f);
  g.runner.runFrames(20);  // ended after two seconds
  EXPECT_LT(g.runner.scene().runningSequenceCount(), running);
}

TEST(CameraController, ShotsGlideTargetAndCamera) {
  struct Case {
    const char* name;
    void (CameraController::*shot)();
    glm::vec3 target;  // from a target at (0, 0, 100)
    float pitch;
    float seconds;     // the longer of the move and the rotation
  };
  const Case cases[] = {
      {"battle", &CameraController::RecordBattleScene, {0, 10, 115}, 23.0f, 1.5f},
      {"win", &CameraController::RecordWinningScene, {0, -5, 92}, -10.0f, 4.0f},
      {"lose", &CameraController::RecordLoseScene, {0, -5, 112}, 10.0f, 2.0f},
      {"gate", &CameraController::ShottingGateScene, {0, 2, 129}, CameraController::GATE_SHOT_PITCH_DEG, 3.0f},
      {"bonus win", &CameraController::BonusWinningScene, {0, -5, 7}, 5.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each shot, so no glide from the row before still moves the target.
    GameScene g;
    g.runner.runFrames(1);
    pf::GameObject* target = g.obj(g.camera->followingTarget);
    target->transform().setPosition({0, 0, 100});
    (g.camera->*c.shot)();
    g.runner.runFrames(2);
    // Under way, not there yet.
    EXPECT_NE(target->transform().position(), c.target);
    // The battle row runs 1.5 x 60 + 2 = 92 more frames; the two spare ones absorb the start frame
    // and rounding.
    g.runner.runFrames(static_cast<int64_t>(c.seconds * 60.0f) + 2);
    const glm::vec3 p = target->transform().position();
    EXPECT_NEAR(p.x, c.target.x, 1e-3f);
    EXPECT_NEAR(p.y, c.target.y, 1e-3f);
    EXPECT_NEAR(p.z, c.target.z, 1e-3f);
    // The win shot's pitch of -10 reads back as 350, and signedDeg turns it into 350 - 360 = -10
    // before the comparison.
    EXPECT_NEAR(signedDeg(g.vcam->transform().eulerAngles().x), c.pitch, 1e-2f);
  }
}

TEST(CameraController, BonusWinningWidensTheViewWithTheMove) {
  GameScene g;
  g.runner.runFrames(1);
  g.camera->BonusWinningScene();
  g.runner.runFrames(1);
  // After one frame the view has left 75 but gained less than a degree, which rules out both a
  // late start and a jump to the final width.
  EXPECT_GT(g.vcam->fieldOfView, 75.0f);
  EXPECT_LT(g.vcam->fieldOfView, 76.0f);
}

TEST(CameraController, ForcedRotationAfterTheFrame) {
  GameScene g;
  g.runner.runFrames(1);
  g.camera->rotating = true;
  g.camera->rotation = {15.0f, 30.0f, 0.0f};
  // Zeroed just before the frame, so 15 and 30 can only come from the forced rotation applied
  // while that frame runs.
  g.vcam->transform().setEulerAngles({0, 0, 0});
  g.runner.runFrames(1);
  const glm::vec3 e = g.vcam->transform().eulerAngles();
  EXPECT_NEAR(e.x, 15.0f, 1e-3f);
  EXPECT_NEAR(e.y, 30.0f, 1e-3f);
}

}  // namespace
