#pragma once
// A stand-in scene for the window front end until the game scene is assembled: a straight
// track of modules along +z, a crowd of capsule characters clustered at the start, a few
// obstacles and neutral characters ahead, sun and sky. Screenshots and render tests draw it.
#include <glm/vec4.hpp>

#include <cstdint>

namespace pf {
class Scene;
}

namespace app {

struct DemoSceneDef {
  int members = 40;   // crowd size
  int modules = 10;   // track modules of kModuleLength each
  uint32_t seed = 1;  // jitter of the crowd cluster
  bool hud = true;    // level label, progress bar and start prompt
};

inline constexpr float kModuleLength = 25.0f;
inline constexpr float kTrackWidth = 9.0f;
// Colours the render tests look for in the picture.
inline constexpr glm::vec4 kDemoCrowdColor{0.16f, 0.47f, 1.0f, 1.0f};
inline constexpr glm::vec4 kDemoSkyTop{0.33f, 0.62f, 0.95f, 1.0f};

void buildDemoScene(pf::Scene& scene, const DemoSceneDef& def = {});

}  // namespace app
