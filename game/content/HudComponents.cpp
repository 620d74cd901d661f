// Declares the HUD's components to the template registry, so panels and their effects can be
// authored as templates.
#include "game/ButtonController.h"
#include "game/ItemToUI.h"
#include "game/KeyDisplay.h"
#include "game/LocalizedText.h"
#include "game/ParticlesRenderer.h"
#include "game/content/ContentComponents.h"
#include "platform/template/ComponentRegistry.h"

// Each add() gives the type name that templates write, and each field() ties a template key to the
// member it fills. The strings are the authored contract: a C++ member can be renamed if its
// string stays, but changing a string, even the spelling of "defaulttxt", breaks the templates
// that use it.
void registerHudComponents(pf::ComponentRegistry& registry) {
  registry.add<ButtonController>("ButtonController")
      .field("buttonType", &ButtonController::buttonType)
      .field("interactable", &ButtonController::interactable);
  registry.add<KeyDisplay>("KeyDisplay").field("key", &KeyDisplay::key).field("hideKey", &KeyDisplay::hideKey);
  registry.add<LocalizedText>("LocalizedText")
      .field("key", &LocalizedText::key)
      .field("stateCap", &LocalizedText::stateCap)
      .field("defaulttxt", &LocalizedText::defaulttxt)
      .field("suffix", &LocalizedText::suffix);
  // A component type left undeclared is skipped with a warning by the asset validator.
  registry.add<ItemToUI>("ItemToUI").field("posInUI", &ItemToUI::posInUI);
  registry.add<ParticlesRenderer>("ParticlesRenderer")
      .field("particleTexture", &ParticlesRenderer::particleTexture)
      .field("particleSprite", &ParticlesRenderer::particleSprite)
      .field("color", &ParticlesRenderer::color);
}
