#pragma once
// Declares the game's components to the template registry, so templates can name them.
// Called once at start-up (game, tests, tools) before the first template is instantiated;
// calling it again re-declares the same types.
namespace pf {
class ComponentRegistry;
}

// The game's own components (track records, ...), declared by game/ code.
void registerGameComponents(pf::ComponentRegistry& registry);
// The HUD's components (HudComponents.cpp).
void registerHudComponents(pf::ComponentRegistry& registry);
// Every component the content may name: the game's, then those of the other game libraries.
void registerContentComponents(pf::ComponentRegistry& registry);
// Same, on the process's registry.
void registerContentComponents();
