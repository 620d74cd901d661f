/*
 * Brings the stored costume index into range, writes it back only if that changed it, and leaves
 * just that child of the anchor active.
 */
#include "crowd/BossCostumes.h"

#include "crowd/BattleRules.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "progression/PlayerPrefsUtil.h"

void BossCostumes::start() {
  pf::GameObject* anchor = scene().get(headAnchor);
  if (!anchor) {
    pf::log::warn("mylog: boss costumes: no head anchor");
    return;
  }
  const int count = static_cast<int>(anchor->childCount());
  const int stored = PlayerPrefsUtil::currentBossHeadSkin();
  const int index = battleRules::bossCostume(stored, count);
  if (index != stored) PlayerPrefsUtil::currentBossHeadSkin(index);
  for (int i = 0; i < count; ++i) anchor->child(static_cast<size_t>(i))->setActive(i == index);
  // With fewer than two children the index can be 1 with no such child; then none is active.
  shown = index < count ? index : -1;
}
