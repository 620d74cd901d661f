#pragma once
// The game scene, assembled in code the way the authored scene holds it: the frame services
// (physics, tweens, animation, particles, camera brain), one of each manager (game master with
// its themes, level controller, the crowd object with its controller and movement, camera rig,
// HUD, sound player, player stats), wired to each other. The level controller lays the current level on the
// scene's first frame and the crowd resets to its main character; the game opens in MENU.
//
// Both front ends use it: the window runner and the headless tests.
//
//   pf::HeadlessRunner runner;
//   auto game = buildGameScene(runner.scene(), {});
//   runner.runFrames(1);              // level laid, crowd reset, menu shown
//   game->gameMaster->ClickToStartGame();
//
// The returned parts own the services and must be destroyed before the scene (declare them
// after it); the scene objects belong to the scene.
#include <memory>
#include <string>
#include <vector>

namespace pf {
class Scene;
class PhysicsWorld;
class TweenSystem;
class UIEventSystem;
class AnimationSystem;
class ParticleSystemsUpdater;
class VirtualCamera;
class Camera;
class CameraBrain;
class GameObject;
}  // namespace pf
class GameMaster;
class LevelController;
class AlliesController;
class AlliesMovement;
class CameraController;
class UIController;
class AudioManager;
class ThemesController;
class PlayerStats;
class EnviromentController;

struct GameSceneOptions {
  // Lay the current level on the first frame (off: an empty scene for crowd-only tests).
  bool buildLevel = true;
  std::string levelControllerTemplate = "LevelController";
  std::string heroTemplate = "Characters/MainChar";
};

struct GameSceneParts {
  GameSceneParts();
  ~GameSceneParts();
  GameSceneParts(const GameSceneParts&) = delete;
  GameSceneParts& operator=(const GameSceneParts&) = delete;

  // Frame services, registered with the scene.
  std::unique_ptr<pf::PhysicsWorld> physics;
  std::unique_ptr<pf::TweenSystem> tweens;
  std::unique_ptr<pf::AnimationSystem> animation;
  std::unique_ptr<pf::ParticleSystemsUpdater> particles;
  std::unique_ptr<pf::UIEventSystem> uiEvents;

  // The managers (owned by the scene).
  GameMaster* gameMaster = nullptr;
  ThemesController* themes = nullptr;
  EnviromentController* environment = nullptr;  // null without a level
  LevelController* level = nullptr;  // null when no level was asked for
  AlliesController* crowd = nullptr;
  AlliesMovement* movement = nullptr;
  CameraController* cameraController = nullptr;
  pf::VirtualCamera* virtualCamera = nullptr;
  pf::Camera* camera = nullptr;
  pf::CameraBrain* brain = nullptr;
  UIController* ui = nullptr;
  AudioManager* audio = nullptr;
  PlayerStats* playerStats = nullptr;
  pf::GameObject* deadChars = nullptr;

  pf::Scene* scene = nullptr;
};

std::unique_ptr<GameSceneParts> buildGameScene(pf::Scene& scene, const GameSceneOptions& options = {});

// Joins `count` characters from the neutral template to the crowd as if each had been gathered,
// in rows of `columns` 0.6 apart behind the main character: a big crowd at once for screenshots,
// benchmarks and tests. Run after the scene's first frame (the crowd has its main character).
void gatherIntoCrowd(GameSceneParts& parts, int count, int columns = 11);

// Which physics layers meet in the game: crowd members never with each other, a neutral's
// colliders never with its own kind (its standard collider sits inside its gatherer), track
// enemies never with neutrals (they charge at and kill crowd members only).
void setGameLayerMatrix(pf::PhysicsWorld& world);

// Lays these track modules (resource paths) instead of the current level, the designers' test
// track; call after buildGameScene and before the first frame. Empty: the real level.
void useTestTrack(GameSceneParts& parts, const std::vector<std::string>& modules);

// Gives the crowd `members` in all (the main character and gathered neutral characters in a
// block behind it), as if they had been gathered: for designer tools and pictures. Call after
// the first frame (the crowd has reset to its main character).
void gatherCrowdOf(GameSceneParts& parts, int members);
