#pragma once
// ThemesController: picks the colour palette of each attempt, one palette entry for the
// player's crowd and the next one (wrapping) for the enemies, so the two sides never share a
// colour when there are two or more entries. The death effects read the chosen indices.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec4.hpp>

#include <vector>

namespace pf {
struct Material;
}

class ThemesController : public pf::Component {
public:
  ThemesController() { ++liveCount_; }
  ~ThemesController() override { --liveCount_; }
  ThemesController(const ThemesController&) = delete;
  ThemesController& operator=(const ThemesController&) = delete;
  // How many exist in any scene: a search for one can be skipped when there are none.
  static int liveCount() { return liveCount_; }

  // Shared materials overwritten with the chosen entries; they live in the material library.
  pf::Material* currentJellyMaterial = nullptr;
  pf::Material* currentEnemyMaterial = nullptr;
  std::vector<glm::vec4> colorsBossDeathFx, colorsBossDeathFxSmoke;
  int currentBossColorFXIndex = 0;
  std::vector<glm::vec4> colorsAllyDeathFx, colorsAllyDeathFxSmoke;
  int currentAllyColorFXIndex = 0;
  // Parallel palettes: entry i of each list belongs to palette entry i.
  std::vector<pf::Material*> jellyColorMaterial;
  std::vector<pf::Material*> enemyColorMaterial;
  pf::ObjectRef obstacleDestructionFX;  // effect object for destroyed obstacles

  // Draws the crowd's entry from the shared random source and pairs the enemies with the
  // following one. With an empty crowd palette nothing changes.
  void ResetColorPalette();

  void start() override { ResetColorPalette(); }

private:
  static inline int liveCount_ = 0;  // main thread only, like the scenes
};
