/*
 * Recolours the two sides by copying palette entries into the shared materials, then records the
 * indices the death effects use.
 */
#include "game/ThemesController.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"

void ThemesController::ResetColorPalette() {
  // An empty palette would index past the end; keep the current colours instead.
  if (jellyColorMaterial.empty()) {
    pf::log::debug("checkplay: palette unchanged, no crowd palette");
    return;
  }
  const int a = pf::sharedRandom().rangeInt(0, static_cast<int>(jellyColorMaterial.size()));
  if (currentJellyMaterial && jellyColorMaterial[a])
    currentJellyMaterial->copyPropertiesFrom(*jellyColorMaterial[a]);
  currentAllyColorFXIndex = a;

  if (enemyColorMaterial.empty()) {
    pf::log::debug("checkplay: palette crowd={}, no enemy palette", a);
    return;
  }
  // With four enemy entries, crowd entry 3 gives 3 + 1 = 4, past the end, so the enemies take
  // entry 0.
  const int b = a + 1 < static_cast<int>(enemyColorMaterial.size()) ? a + 1 : 0;
  if (currentEnemyMaterial && enemyColorMaterial[b])
    currentEnemyMaterial->copyPropertiesFrom(*enemyColorMaterial[b]);
  // The index is recorded even when a null material meant nothing was copied.
  currentBossColorFXIndex = b;
  pf::log::debug("checkplay: palette crowd={} enemy={}", a, b);
}
