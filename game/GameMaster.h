#pragma once
// GameMaster: the game-flow controller of the game scene. It owns the game state, starts a
// run when the start panel is tapped, frames the follow camera for the screen's aspect ratio,
// drives the run-distance progress bar, ends the run when the crowd dies on the road (an
// interstitial, then the lose panel) and resets the scene between attempts. One per scene,
// reached through Instance.
#include "game/GameStates.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class UIController;
class AlliesController;
class AlliesMovement;
class CameraController;
class ThemesController;

// Follow-camera distance and pitch for one screen shape.
struct CameraFraming {
  float camZ;      // along the track axis, negative: behind the crowd
  float camAngle;  // pitch, degrees
};

class GameMaster : public pf::Component {
public:
  static inline GameMaster* Instance = nullptr;
  pf::Ref<UIController> uiController;
  pf::Ref<AlliesController> alliesController;
  pf::Ref<AlliesMovement> alliesMovement;
  pf::Ref<CameraController> cameraController;
  pf::Ref<ThemesController> themesController;
  pf::ObjectRef directionLight;  // the menu sets its rotation
  GAME_STATES gameStates = GAME_STATES::MENU;
  // Stays USUAL_BEHAVIOR: the straight track never asks for TURNING.
  INGAME_STATES ingameStates = INGAME_STATES::USUAL_BEHAVIOR;
  ENDGAME_STATES endgameStates = ENDGAME_STATES::NONE;
  float camZ = -16.0f;
  float camAngle = 26.0f;
  bool isTurnOnAudio = true;  // read by the sound player, written here and by the settings panel
  bool canOpenGift = false;   // a surprise gift may still be offered during this menu visit
  pf::ObjectRef bgMusic;      // active only while music is on
  float currentRunDistance = 0.0f;  // world units run in this attempt
  // The attempt ended by death on the road.
  bool isLosewhenRun = false;

  // Screen ratios outside the supported range are clamped, never rejected.
  static constexpr float MIN_SCREEN_RATIO = 1.778f;   // 16:9
  static constexpr float MAX_SCREEN_RATIO = 2.1643f;  // the tallest framed screen
  static constexpr const char* DIE_ON_ROAD_PLACEMENT = "DieOnRoad";

  // The framing of the run for a screen, in single precision: taller screens put the camera
  // further back and pitch it down more (16:9 gives -16 and 25 deg, the tallest -20 and 27).
  static CameraFraming cameraFramingFor(int screenWidth, int screenHeight);

  // Bound to the start panel's tap. Starts a run, unless the HUD is still waiting after a
  // reload or a run is already going.
  void ClickToStartGame();
  // The follow camera's waiting pose: 60 deg view, 10 deg pitch, offset (0, 5, camZ).
  void setCameraWaitPlay();
  // Called by the crowd movement each frame the crowd moves forward.
  void OnAlliesMoving(bool updateProgress, bool boosting);
  void UpdateProgressBar(bool boosting);
  // Fills the HUD progress bar from currentRunDistance and the track length.
  void ShowProgress();
  // Ends the attempt by death on the road.
  void OnGameOver();
  // Restores the scene for a new attempt; called when the level is reloaded.
  void OnReset();
  // The end battle's calls into the level bookkeeping: a won battle advances the level, a lost
  // one keeps it and its army for the replay.
  void OnBattleWon();
  void OnBattleLost();
  // Neutral characters laid on the current track (0 before a track exists).
  float neutralsOnTrack() const;

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  void applyMusicSetting();
  // The camera swings from the waiting pose to the running pose over one second.
  pf::Sequence followCameraPlay();
  pf::Sequence OpenGameOverPanel();
};
