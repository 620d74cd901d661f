#pragma once
// Utilities: the game's one table of fixed tuning values and scene vocabulary (tags, layer
// names, animation names, track geometry, crowd speeds, obstacle timings). Nothing here is
// computed or written at run time; behaviours read these names instead of repeating literals,
// so a speed or a tag changes in one place.
//
// Tag and layer texts must match the authored scene objects exactly: comparisons are
// case-sensitive and spaces count ("Obstacle Standard Collider" vs "NeutralStandardCollider").

class Utilities {
public:
  Utilities() = delete;

  // Scene tags and physics layers.
  static constexpr const char* NEUTRAL_CHARACTER_LAYER = "Neutral Character";
  static constexpr const char* ALLY_CHARACTER_LAYER = "Ally Character";
  static constexpr const char* GAME_MASTER_TAG = "GameController";
  static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
  static constexpr const char* ALLIES_CROWD_TAG = "AlliesCrowd";
  static constexpr const char* NEUTRAL_CHAR_TAG = "NeutralChar";
  static constexpr const char* NEUTRAL_STANDARD_COLLIDER_TAG = "NeutralStandardCollider";
  static constexpr const char* OBSTACLE_STANDARD_COLLIDER_TAG = "Obstacle Standard Collider";
  static constexpr const char* FRAGILE_OBSTACLE_STANDARD_COLLIDER = "Fragile Obstacle Standard Collider";
  static constexpr const char* RESCUING_AREA_COLLIDER_TAG = "Rescuing Area Collider";
  static constexpr const char* DESTROYABLE_OBSTACLE_TAG = "Destroyable Obstacle";
  static constexpr const char* TERRAIN_TAG = "Terrain";
  static constexpr const char* ENDGAME_TRIGGER_COLLIDER_TAG = "Endgame Trigger Collider";
  static constexpr const char* BATTLE_TRIGGER_COLLIDER_TAG = "Battle Trigger Collider";
  static constexpr const char* TRIGGER_BUTTON_TAG = "TriggerButton";
  static constexpr const char* BULLET_TAG = "Bullet";

  // Object names, resource paths and the seasonal event name.
  static constexpr const char* BOSS_ANIMATOR_PATH = "Animators/Boss";
  static constexpr const char* HERO_ANIMATOR_PATH = "Animators/Hero";
  static constexpr const char* HALLOWEEN_EVENT_STATUS = "Event Halloween";
  static constexpr const char* CHARACTER_MESH_NAME = "Mesh";
  static constexpr const char* GUN_NAME = "gun";
  static constexpr const char* GUN1_NAME = "gun1";

  // Animation triggers, states and speed factors.
  static constexpr const char* BUTTON_CLICKED_TRIGGER = "ButtonClicked";
  static constexpr const char* BUTTON_RELEASED_TRIGGER = "ButtonReleased";
  static constexpr const char* IDLE_ANIMATION_NAME = "Idle";
  static constexpr const char* RUN_ANIMATION_NAME = "Run";
  static constexpr const char* RUN_NEW_STYLE_ANIMATION_NAME = "Run_New_Style";
  static constexpr const char* RUN_AND_SHOOT_STRAIGHT_ANIMATION_NAME = "Run_And_Shoot_Straight";
  static constexpr const char* FLIP_ANIMATION_NAME = "Flip";
  static constexpr const char* DANCE_ANIMATION_NAME = "Dance";
  static constexpr const char* SHOW_OFF_ANIMATION_NAME = "ShowOff";
  static constexpr const char* SHOOT1_ANIMATION_NAME = "Shoot1";
  static constexpr const char* SHOOT2_ANIMATION_NAME = "Shoot2";
  static constexpr float ALLIES_NORMAL_RUNNING_ANIMATION_MULTIPLIER = 1.4f;
  static constexpr float ALLIES_BOOSTED_RUNNING_ANIMATION_MULTIPLIER = 2.0f;

  // Track geometry, world units.
  static constexpr float RUNNING_PATH_WIDTH = 16.0f;
  static constexpr float RUNNING_PATH_LENGTH = 25.0f;
  static constexpr float PATH_FENCE_WIDTH = 1.0f;
  static constexpr float NEUTRAL_ALLY_SIZE = 1.0f;
  // The turn family: far pivot = pivots offset + 17, radius = half the pivots offset. Stored as
  // the single-precision literals the authored turn modules were measured with.
  static constexpr float TURNING_PATH_PIVOTS_OFFSET = 16.63672f;
  static constexpr float TURNING_PATH_NEAR_PIVOT_OFFSET = 12.5f;
  static constexpr float TURNING_PATH_FAR_PIVOT_OFFSET = 33.63672f;
  static constexpr float TURNING_PATH_STANDARD_RADIUS = 8.31836f;
  static constexpr float LANDSCAPE_BACKGROUND_DISTANCE = 200.0f;

  // Crowd motion and timing.
  static constexpr float CROWD_STANDARD_MOVING_SPEED = 15.0f;  // units/s
  static constexpr float CROWD_BOOSTED_MOVING_SPEED = 35.2f;   // units/s
  static constexpr float BOOSTING_DURATION = 4.2f;             // s
  static constexpr float JUMPTING_GRAVITY_MAGNITUDE = 85.37f;  // units/s^2
  static constexpr float GUN_FIGHT_CHARGING_DURATION = 0.5f;   // s
  static constexpr float ENDGAME_AIMING_TIME = 0.3f;           // s

  // Obstacle timings (s) and ranges (units), one group per obstacle family.
  static constexpr float OBS1_MOVING_PANEL_HORIZONTAL_MOVEMENT_RANGE = 12.0f;
  static constexpr float OBS1_MOVING_PANEL_HORIZONTAL_MOVING_TIME = 3.0f;
  static constexpr float OBS1_MOVING_PANEL_HORIZONTAL_STALL_TIME = 0.3f;
  static constexpr float OBS1_MOVING_PANEL_VERTICAL_MOVEMENT_RANGE = 10.0f;
  static constexpr float OBS1_MOVING_PANEL_VERTICAL_STALL_TIME = 0.3f;
  static constexpr float OBS1_LONG_BOX_MOVEMENT_RANGE = 5.0f;
  static constexpr float OBS1_LONG_BOX_STALL_TIME = 0.5f;
  static constexpr float OBS2_MOBILE_SPHERE_JUMPING_HEIGHT = 12.0f;
  static constexpr float OBS2_MOBILE_SPHERE_JUMPING_TIME = 0.7f;
  static constexpr float OBS2_MOBILE_SPHERE_SHRINKING_Y_SCALE = 0.65f;
  static constexpr float OBS2_MOBILE_SPHERE_SHRINKING_X_SCALE = 1.15f;
  static constexpr float OBS3_IMMOBILE_SPHERE_SCALING_TIME = 1.5f;
  static constexpr float OBS4_SPRINGS_BOUNCING_TIME = 0.6f;
  static constexpr float OBS4_SPRINGS_SHRINKING_TIME = 1.25f;
  static constexpr float OBS4_SPRINGS_STALL_TIME = 0.1f;
  static constexpr float OBS5_SAW_MOVING_TIME = 2.5f;
  static constexpr float OBS5_SAW_STALL_TIME = 0.3f;
  static constexpr float OBS5_SAW_GO_AROUND_TIME = 5.0f;
  static constexpr float OBS5_SAW_MANUAL_MOVING_PHASE_TIME = 0.5f;
  // Times both the slam and the raise of the slam hammer; OBS8_RAISING_TIME is not used for it.
  static constexpr float OBS8_SLAMMING_TIME = 1.5f;
  static constexpr float OBS8_RAISING_TIME = 2.0f;
  static constexpr float OBS8_STALL_TIME = 0.5f;
  static constexpr float OBS9_AXE_SLIDE_TIME = 2.0f;
  static constexpr float OBS11_STABBING_TIME = 0.5f;
  static constexpr float OBS11_SHRINKING_TIME = 1.0f;
  static constexpr float OBS11_STALL_TIME = 1.0f;
  static constexpr float OBS12_STABBING_TIME = 0.6f;
  static constexpr float OBS12_SHRINKING_TIME = 1.0f;
  static constexpr float OBS12_STALL_TIME = 1.5f;  // delay before a stab
  static constexpr float OBS13_SPIKEPIT_MOVEMENT_RANGE = 7.5f;
  static constexpr float OBS13_SPIKEPIT_STALL_TIME = 0.5f;
  static constexpr float OBS15_SPIKEBARRIER_MOVING_TIME = 2.0f;
  static constexpr float OBS15_SPIKEBARRIER_STALL_TIME = 0.5f;
  static constexpr float OBS18_ROTATING_SCYTHE_SLIDE_TIME = 1.0f;
  static constexpr float OBS18_ROTATING_SCYTHE_STALL_TIME = 1.2f;
  static constexpr float OBS19_DUAL_ROTATING_PENDULUMS_MOVING_TIME = 1.2f;

  // Half-width of the path the crowd may use, measured from the path's centre line: the path
  // half-width less half a fence and half a character, so the outermost member never overlaps
  // the fence. 7 units with the values above.
  static constexpr float crowdSidewaysLimit() {
    const float v = RUNNING_PATH_WIDTH * 0.5f - PATH_FENCE_WIDTH * 0.5f - NEUTRAL_ALLY_SIZE * 0.5f;
    return v < 0.0f ? -v : v;
  }
};
