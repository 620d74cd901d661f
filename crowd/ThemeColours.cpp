/*
 * Colours a splash instance from the scene's theme controller and starts its particles. Both paint
 * functions look up the controller, tint two particle children from parallel palettes and then
 * repaint the decal; they differ only in the palettes, index and material they pass. Whatever is
 * missing is skipped on its own, leaving that part as the template made it.
 */
#include "crowd/ThemeColours.h"

#include "game/GameMaster.h"
#include "game/ThemesController.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/vec4.hpp>

#include <vector>

namespace themeColours {

ThemesController* themes(const pf::Scene& scene) {
  if (GameMaster* gm = GameMaster::Instance)
    if (ThemesController* t = gm->themesController.get()) return t;
  // A level laid without the game (no master) usually has no controller at all: every death
  // effect would search the whole scene for nothing.
  if (ThemesController::liveCount() == 0) return nullptr;
  return scene.findComponent<ThemesController>();
}

namespace {

// With three colours, indices 0 to 2 succeed; -1 or 3 returns false and leaves out unwritten, so
// callers must test the result before using the colour.
bool pick(const std::vector<glm::vec4>& colours, int index, glm::vec4& out) {
  if (index < 0 || static_cast<size_t>(index) >= colours.size()) return false;
  out = colours[static_cast<size_t>(index)];
  return true;
}

void tintParticles(pf::GameObject& fx, size_t child, const std::vector<glm::vec4>& colours, int index) {
  glm::vec4 c;
  if (!pick(colours, index, c)) return;
  if (pf::GameObject* o = fx.child(child))
    if (auto* ps = o->getComponent<pf::ParticleSystem>()) ps->edit().startColor = c;
}

// Reaches two levels only: the decal's renderers and those of its first child. A null material
// changes neither.
void paintDecal(pf::GameObject& fx, pf::Material* material) {
  if (!material) return;
  pf::GameObject* decal = fx.child(0);
  if (!decal) return;
  for (auto* r : decal->getComponents<pf::MeshRenderer>()) r->material = material;
  if (pf::GameObject* inner = decal->child(0))
    for (auto* r : inner->getComponents<pf::MeshRenderer>()) r->material = material;
}

}  // namespace

void paintAllySplash(const pf::Scene& scene, pf::GameObject& fx) {
  ThemesController* t = themes(scene);
  if (!t) return;
  tintParticles(fx, 1, t->colorsAllyDeathFx, t->currentAllyColorFXIndex);
  // The smoke palette shares the splash's index, so the two lists must stay in the same order; if
  // this one is shorter, the smoke alone keeps its own colour.
  tintParticles(fx, 2, t->colorsAllyDeathFxSmoke, t->currentAllyColorFXIndex);
  paintDecal(fx, t->currentJellyMaterial);
}

void paintEnemySplash(const pf::Scene& scene, pf::GameObject& fx) {
  ThemesController* t = themes(scene);
  if (!t) return;
  tintParticles(fx, 1, t->colorsBossDeathFx, t->currentBossColorFXIndex);
  tintParticles(fx, 2, t->colorsBossDeathFxSmoke, t->currentBossColorFXIndex);
  paintDecal(fx, t->currentEnemyMaterial);
}

void playEffects(pf::GameObject& fx) {
  for (auto* ps : fx.getComponentsInChildren<pf::ParticleSystem>(true)) ps->play();
}

}  // namespace themeColours
