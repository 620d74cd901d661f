#pragma once
// Declares the crowd's components (characters, collisions, effects, obstacles, track triggers,
// sound player) to the template registry with their serialisable fields, so templates can
// name them; and the content checks of those components for the asset validator.
#include <string>
#include <vector>

namespace pf {
class ComponentRegistry;
class GameObject;
}  // namespace pf

void registerCrowdComponents(pf::ComponentRegistry& registry);
// The end battle's share (BattleComponents.cpp), called from registerCrowdComponents.
void registerBattleComponents(pf::ComponentRegistry& registry);

// Authoring faults of the hazards under root (built inactive by the validator), one line
// each, naming the object path: obstacle phases of zero or less seconds, pendulums without
// their parts, rolling balls without a ball or markers; and, when `wired` (the template is a
// whole track module, so buttons sit where they are played), pressure buttons with no trap or
// a trapAnimatorIndex past their parent's children.
std::vector<std::string> hazardFaults(const pf::GameObject& root, bool wired);
