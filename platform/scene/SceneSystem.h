#pragma once
// A service that the scene drives at a fixed point of the frame (physics, tweens, animation,
// particles). Services register with Scene::addSystem; the scene does not own them.
namespace pf {

class Scene;
class GameObject;

enum class SystemPhase {
  Input,       // once per frame, before update(): the UI routes the pointer (taps, drags)
  FixedStep,   // once per physics step, after the behaviours' fixedUpdate
  Animation,   // once per frame, after update() and before timed sequences
  Tweens,      // once per frame, after timed sequences
  Late,        // once per frame, after lateUpdate
};

class SceneSystem {
public:
  virtual ~SceneSystem() = default;
  virtual SystemPhase phase() const = 0;
  // dt is the scaled step (FixedStep) or the scaled frame time; unscaledDt the real frame time.
  virtual void step(Scene& scene, float dt, float unscaledDt) = 0;
  // The object is about to be freed (deferred destroy flush): drop anything that points at it.
  virtual void onObjectDestroyed(GameObject&) {}
};

}  // namespace pf
