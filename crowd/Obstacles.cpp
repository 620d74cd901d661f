/*
 * Turns authored fields and tuning constants into endless tween cycles. An obstacle's start()
 * picks the first phase and calls begin(), which hands phase() to the PhaseCycle, checks it and
 * runs it. phase() is called again whenever a phase is made, so a field changed while running
 * shapes the next phase. Back-and-forth obstacles mostly use relative offsets that cancel over a
 * cycle; the spike pit, axe, pendulums and scaled obstacles use absolute targets.
 */
#include "crowd/Obstacles.h"

#include "game/Utilities.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

using pf::Ease;
using pf::RotateMode;
using pf::Space;
using U = Utilities;

namespace {

// dx is an offset because relative defaults to true; a caller that wants an absolute x must clear
// it, as the spike pit does.
ObstaclePhase moveX(Space space, float dx, float sec, Ease ease, float delay) {
  return {.property = PhaseProperty::Position, .space = space, .to = {dx, 0, 0}, .axes = pf::AxisX,
          .durationSec = sec, .ease = ease, .delaySec = delay};
}
ObstaclePhase moveY(Space space, float dy, float sec, Ease ease, float delay) {
  return {.property = PhaseProperty::Position, .space = space, .to = {0, dy, 0}, .axes = pf::AxisY,
          .durationSec = sec, .ease = ease, .delaySec = delay};
}
ObstaclePhase moveZ(Space space, float dz, float sec, Ease ease, float delay) {
  return {.property = PhaseProperty::Position, .space = space, .to = {0, 0, dz}, .axes = pf::AxisZ,
          .durationSec = sec, .ease = ease, .delaySec = delay};
}
// Euler change in degrees, added to the angles at the start of the phase.
ObstaclePhase turnBy(glm::vec3 deg, RotateMode mode, float sec, Ease ease, float delay) {
  return {.property = PhaseProperty::Rotation, .space = Space::World, .to = deg, .relative = true,
          .mode = mode, .durationSec = sec, .ease = ease, .delaySec = delay};
}
// Absolute local Euler angles, the shortest way.
ObstaclePhase turnTo(glm::vec3 deg, float sec, Ease ease, pf::ObjectRef part = {}) {
  // With the default empty part, the obstacle's own object turns.
  return {.property = PhaseProperty::Rotation, .space = Space::Local, .to = deg, .relative = false,
          .durationSec = sec, .ease = ease, .part = part};
}
// s is absolute, and its components outside `axes` have no effect.
ObstaclePhase scaleTo(glm::vec3 s, uint8_t axes, float sec, Ease ease, float delay) {
  return {.property = PhaseProperty::Scale, .to = s, .relative = false, .axes = axes, .durationSec = sec,
          .ease = ease, .delaySec = delay};
}

}  // namespace

std::string CyclingObstacle::authoringFault() const {
  if (!runs()) return {};
  // A throwaway cycle is tested, so asking for the fault leaves cycle_ untouched and works before
  // start().
  PhaseCycle probe;
  probe.count = phaseCount();
  probe.build = [this](int i) { return phase(i); };
  return probe.fault(*this);
}

std::string Obstacle19_DualRotatingPendulums::authoringFault() const {
  if (!canRotate) return {};
  // An empty part stands for the obstacle's own object, so without this test an unset pendulum
  // would swing the whole obstacle.
  if (!scene().get(rotatingPart1) || !scene().get(rotatingPart2)) return "a pendulum part is missing";
  return CyclingObstacle::authoringFault();
}

// Set loopTo, onPhaseStart and any field phase() reads before calling this: the first phase is
// made before it returns.
void CyclingObstacle::begin(int first) {
  cycle_.count = phaseCount();
  cycle_.build = [this](int i) { return phase(i); };
  if (!cycle_.check(*this, kind())) {
    refused_ = true;
    return;
  }
  cycle_.run(*this, first);
}

// Moving panel: left and right alternate, or top and bottom.
void Obstacle1_MovingPanel::start() {
  // Phase 0 moves right or down, phase 1 left or up. A panel authored at the right or the bottom
  // therefore starts with phase 1, moving away from its end.
  begin(horizontalMove ? (movingFromLeft ? 0 : 1) : (movingFromTop ? 0 : 1));
}
ObstaclePhase Obstacle1_MovingPanel::phase(int i) const {
  const float sign = i == 0 ? 1.0f : -1.0f;
  if (horizontalMove)
    return moveX(Space::Local, sign * U::OBS1_MOVING_PANEL_HORIZONTAL_MOVEMENT_RANGE,
                 U::OBS1_MOVING_PANEL_HORIZONTAL_MOVING_TIME, Ease::InOutCubic,
                 U::OBS1_MOVING_PANEL_HORIZONTAL_STALL_TIME);
  // From the top it comes down first.
  return moveY(Space::Local, -sign * U::OBS1_MOVING_PANEL_VERTICAL_MOVEMENT_RANGE, verticalMovingTime,
               Ease::InOutCubic, U::OBS1_MOVING_PANEL_VERTICAL_STALL_TIME);
}

void Obstacle1_MovingLongBox::start() {
  if (moving) begin(0);
}
ObstaclePhase Obstacle1_MovingLongBox::phase(int i) const {
  return moveX(Space::Local, (i == 0 ? -1.0f : 1.0f) * U::OBS1_LONG_BOX_MOVEMENT_RANGE, movingTime,
               Ease::InOutSine, U::OBS1_LONG_BOX_STALL_TIME);
}

void Obstacle_XMovement::start() {
  if (moving) begin(0);
}
// The offset is along world x, so a turned parent does not change the direction. The stall comes
// before the move, including the first one.
ObstaclePhase Obstacle_XMovement::phase(int i) const {
  return moveX(Space::World, (i == 0 ? -1.0f : 1.0f) * movingRange, movingTime, Ease::InOutCubic, stallTime);
}

void Obstacle13_SpikePit::start() {
  // Must come before begin(), because phase 0 is built from this value.
  originalXPos = transform().localPosition.x;
  begin(0);
}
ObstaclePhase Obstacle13_SpikePit::phase(int i) const {
  // Absolute targets around the remembered origin.
  ObstaclePhase p = moveX(Space::Local, i == 0 ? originalXPos - U::OBS13_SPIKEPIT_MOVEMENT_RANGE : originalXPos,
                          movingTime, Ease::InOutSine, U::OBS13_SPIKEPIT_STALL_TIME);
  // The target already contains the origin. Left relative, an origin of 5 would be added again to
  // the current position.
  p.relative = false;
  return p;
}

void Obstacle5_Saw_Horizontal_Movement::start() {
  // Phase 0 goes towards +x, so a saw that starts on the left begins with it.
  if (moving) begin(moveFromLeft ? 0 : 1);
}
ObstaclePhase Obstacle5_Saw_Horizontal_Movement::phase(int i) const {
  return moveX(Space::Local, (i == 0 ? 1.0f : -1.0f) * movementRange, U::OBS5_SAW_MOVING_TIME, Ease::InOutQuad,
               U::OBS5_SAW_STALL_TIME);
}

void Obstacle2_MobileSphere::start() {
  // Every rise starts together with the stretch back to its round shape (a no-op on the
  // very first rise, when it is round already).
  cycle_.onPhaseStart = [this](int i) {
    // Only the rise needs the stretch. It is a separate scale tween beside the position tween and
    // takes a quarter of the jump time, so it is over early in the rise.
    if (i != 0) return;
    if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene()))
      tweens->scale(gameObject(), {.to = glm::vec3(1.0f),
                                   .durationSec = 0.25f * U::OBS2_MOBILE_SPHERE_JUMPING_TIME});
  };
  // A sphere placed in the air falls first, then squashes, and joins the usual order at the next
  // rise.
  begin(initOnAir ? 1 : 0);
}
ObstaclePhase Obstacle2_MobileSphere::phase(int i) const {
  switch (i) {
    case 0:
      return moveY(Space::World, U::OBS2_MOBILE_SPHERE_JUMPING_HEIGHT, U::OBS2_MOBILE_SPHERE_JUMPING_TIME,
                   Ease::OutCubic, 0.0f);
    case 1:
      return moveY(Space::World, -U::OBS2_MOBILE_SPHERE_JUMPING_HEIGHT, U::OBS2_MOBILE_SPHERE_JUMPING_TIME,
                   Ease::InCubic, 0.0f);
    default:
      // The squash is held only until phase 0 comes round again, whose start hook scales back to
      // 1.
      return scaleTo({U::OBS2_MOBILE_SPHERE_SHRINKING_X_SCALE, U::OBS2_MOBILE_SPHERE_SHRINKING_Y_SCALE, 1.0f},
                     pf::AxisAll, 0.25f * U::OBS2_MOBILE_SPHERE_JUMPING_TIME, pf::kDefaultEase, 0.0f);
  }
}

// The sizes are absolute, so the authored scale matters only as the starting point of the first
// phase.
ObstaclePhase Obstacle3_ImmobileSphere::phase(int i) const {
  return scaleTo(glm::vec3(i == 0 ? 1.5f : 0.6f), pf::AxisAll, U::OBS3_IMMOBILE_SPHERE_SCALING_TIME,
                 Ease::InOutElastic, 0.0f);
}

ObstaclePhase Obstacle4_Springs_Bounce::phase(int i) const {
  // Only x is driven; the ones for y and z are ignored under AxisX.
  if (i == 0)
    return scaleTo({1.5f, 1, 1}, pf::AxisX, U::OBS4_SPRINGS_BOUNCING_TIME, Ease::OutElastic, U::OBS4_SPRINGS_STALL_TIME);
  return scaleTo({0.5f, 1, 1}, pf::AxisX, U::OBS4_SPRINGS_SHRINKING_TIME, Ease::OutCubic, U::OBS4_SPRINGS_STALL_TIME);
}

// The raise takes as long as the slam (OBS8_RAISING_TIME is not used for it).
ObstaclePhase Obstacle8_SlamHammer::phase(int i) const {
  if (i == 0) return turnBy({0, 0, -45}, RotateMode::Fast, U::OBS8_SLAMMING_TIME, Ease::OutBounce, U::OBS8_STALL_TIME);
  return turnBy({0, 0, 45}, RotateMode::Fast, U::OBS8_SLAMMING_TIME, Ease::InCubic, U::OBS8_STALL_TIME);
}

void Obstacle9_Axe::start() {
  // Makes the order 0, 1, 2, 1, 2 and so on, so the first swing with its own duration is not
  // repeated.
  cycle_.loopTo = 1;
  begin(0);
}
ObstaclePhase Obstacle9_Axe::phase(int i) const {
  if (i == 0) return turnTo({0, 0, -75}, time, Ease::InOutSine);
  // From -75 to 75 is 150 degrees, under half a turn, so the shortest way passes through 0 and not
  // over the top.
  return turnTo({0, 0, i == 1 ? 75.0f : -75.0f}, U::OBS9_AXE_SLIDE_TIME, Ease::InOutSine);
}

void Obstacle11_SpikeWall_Stab::start() {
  begin(0);
  // The first retract has taken its target already: a right-hand wall then works on the far
  // side of it (between x - 2.7 and x - 5.4), as the authored walls expect.
  if (!refused() && !leftSide) movementRange = -movementRange;
}
ObstaclePhase Obstacle11_SpikeWall_Stab::phase(int i) const {
  // Traced for a right-hand wall at x with range 2.7: the first retract goes to x - 2.7, then the
  // range becomes -2.7, so the stab goes to x - 5.4 and the next retract back to x - 2.7. A
  // left-hand wall moves between x - 2.7 and x.
  if (i == 0) return moveX(Space::Local, -movementRange, U::OBS11_SHRINKING_TIME, Ease::OutCirc, 0.0f);
  return moveX(Space::Local, movementRange, U::OBS11_STABBING_TIME, Ease::OutBounce, U::OBS11_STALL_TIME);
}

// The four moves trace a rectangle in the local y-z plane and end where they began, since both
// ranges are undone.
ObstaclePhase Obstacle16_RollingSpikeCylinder_Movement::phase(int i) const {
  switch (i) {
    case 0: return moveZ(Space::Local, -zRange, phaseTime, Ease::InOutSine, stallTime);
    case 1: return moveY(Space::Local, -yRange, phaseTime, Ease::InOutSine, stallTime);
    case 2: return moveZ(Space::Local, zRange, phaseTime, Ease::InOutSine, stallTime);
    default: return moveY(Space::Local, yRange, phaseTime, Ease::InOutSine, stallTime);
  }
}

void Obstacle19_DualRotatingPendulums::start() {
  if (!canRotate) return;
  // begin() checks only the phases, so the missing-part test has to be made here. canRotate is
  // tested first so that a pendulum meant to stand still logs nothing.
  if (const std::string why = authoringFault(); !why.empty()) {
    pf::log::warn("obstacle {} '{}': {}, the obstacle stays still", kind(), gameObject().name, why);
    return;
  }
  begin(0);
}
ObstaclePhase Obstacle19_DualRotatingPendulums::phase(int i) const {
  const float t = U::OBS19_DUAL_ROTATING_PENDULUMS_MOVING_TIME;
  // One part swings out and back to 0 while the other hangs still, then they swap; a full cycle
  // takes 4t.
  switch (i) {
    case 0: return turnTo({0, 0, -60}, t, Ease::OutCubic, rotatingPart1);
    case 1: return turnTo({0, 0, 0}, t, Ease::InCubic, rotatingPart1);
    case 2: return turnTo({0, 0, 60}, t, Ease::OutCubic, rotatingPart2);
    default: return turnTo({0, 0, 0}, t, Ease::InCubic, rotatingPart2);
  }
}

// Half a turn each way (beyond 360: the full signed angle), each with a small settle back.
ObstaclePhase Obstacle15_SpikeBarrier_Spin::phase(int i) const {
  const float move = U::OBS15_SPIKEBARRIER_MOVING_TIME;
  const float stall = U::OBS15_SPIKEBARRIER_STALL_TIME;
  switch (i) {
    // 182.5 - 2.5 gives a net 180 degrees, and phases 2 and 3 undo it. The shortest way to 182.5
    // would be 177.5 degrees in the opposite direction, hence FastBeyond360.
    case 0: return turnBy({0, 0, 182.5f}, RotateMode::FastBeyond360, move, Ease::InSine, stall);
    case 1: return turnBy({0, 0, -2.5f}, RotateMode::Fast, move / 6.0f, Ease::OutCubic, 0.0f);
    case 2: return turnBy({0, 0, -182.5f}, RotateMode::FastBeyond360, move, Ease::InSine, stall);
    default: return turnBy({0, 0, 2.5f}, RotateMode::Fast, move / 6.0f, Ease::OutCubic, 0.0f);
  }
}

ObstaclePhase Obstacle_SelfSpinner::phase(int) const {
  glm::vec3 deg(0.0f);
  const int axis = static_cast<int>(spinningAxis);
  // An axis value outside 0 to 2 falls back to y, which keeps the index inside the vector.
  deg[axis >= 0 && axis <= 2 ? axis : 1] = clockwise ? 360.0f : -360.0f;
  // A full turn ends at the angle it began with, so the shortest way would not move at all. Linear
  // easing keeps the speed constant where one round joins the next.
  return turnBy(deg, RotateMode::FastBeyond360, timePerRound, Ease::Linear, 0.0f);
}
