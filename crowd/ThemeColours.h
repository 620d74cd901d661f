#pragma once
// The themed colouring of splash effects. A splash template is laid out as: child 0 a decal
// (its renderers, and those of its own child 0, take the side's material), child 1 the splash
// particles, child 2 the smoke particles (each takes the side's colour at the palette index the
// theme controller chose for this attempt).
namespace pf {
class GameObject;
class Scene;
}  // namespace pf
class ThemesController;

namespace themeColours {
// The scene's theme controller (the game master's, else the first one found); null if none.
ThemesController* themes(const pf::Scene& scene);
// Crowd and neutral deaths: ally colours and the crowd's material.
void paintAllySplash(const pf::Scene& scene, pf::GameObject& fx);
// Enemy and boss impacts: boss colours and the enemies' material.
void paintEnemySplash(const pf::Scene& scene, pf::GameObject& fx);
// Plays every particle effect of the instance.
void playEffects(pf::GameObject& fx);
}  // namespace themeColours
