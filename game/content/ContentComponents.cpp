#include "game/content/ContentComponents.h"

#include "crowd/CrowdComponents.h"
#include "game/EnviromentController.h"
#include "game/level/LevelComponents.h"
#include "platform/template/ComponentRegistry.h"

void registerGameComponents(pf::ComponentRegistry& registry) {
  // Track records, surface variants and the level controller's module lists.
  registerLevelComponents(registry);
  // Buttons, key slots, localised texts and UI particles of the panels.
  registerHudComponents(registry);
  // The scenery around the track.
  registry.add<EnviromentController>("EnviromentController")
      .field("enviromentType", &EnviromentController::enviromentType)
      .field("pieceTemplates", &EnviromentController::pieceTemplates);
}

void registerContentComponents(pf::ComponentRegistry& registry) {
  registerGameComponents(registry);
  registerCrowdComponents(registry);
  // Obstacles and pickups add their registration call here when they exist.
}

void registerContentComponents() { registerContentComponents(pf::componentRegistry()); }
