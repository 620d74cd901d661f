#pragma once
// Declares the crowd's components (characters, collisions, effects, sound player) to the
// template registry with their serialisable fields, so templates can name them.
namespace pf {
class ComponentRegistry;
}

void registerCrowdComponents(pf::ComponentRegistry& registry);
// The end battle's share (BattleComponents.cpp), called from registerCrowdComponents.
void registerBattleComponents(pf::ComponentRegistry& registry);
