#pragma once
// Declares the level components (LevelController, ItemMapModel, RunningPath) to the template
// registry. Called with the other game registrations before the first template is built.
namespace pf {
class ComponentRegistry;
}

void registerLevelComponents(pf::ComponentRegistry& registry);
